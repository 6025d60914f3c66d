#!/bin/sh
# Installs what TELMORA needs, builds it, creates a demonstration
# installation on first use and starts the main program.
#
# The installation lives in the emulated machine of ORV_ROOT (default: the
# user's XDG data folder, telmora/orv); its database comes from the demo
# generator (logins "sleblanc" and "igarnier", password "demo"; "admin",
# password "telmora").
set -e
cd "$(dirname "$0")/.."
sh scripts/setup.sh
sh scripts/build.sh
if [ -z "$ORV_ROOT" ]; then
  ORV_ROOT="${XDG_DATA_HOME:-$HOME/.local/share}/telmora/orv"
fi
export ORV_ROOT
mkdir -p "$ORV_ROOT"
if [ ! -e "$ORV_ROOT/C/Telmora/Data/telmora.zip" ] && [ ! -e "$ORV_ROOT/C/Telmora/Data/telmora.gdb" ]; then
  if [ -x build/database/tlm_demo ]; then
    work=$(mktemp -d)
    build/database/tlm_demo --out "$work/telmora.gdb"
    build/app/tlm_demo_install "$work/telmora.gdb" --ready
    rm -rf "$work"
  else
    build/app/tlm_demo_install build/database/telmora.gdb
  fi
fi
exec build/app/Telmora "$@"

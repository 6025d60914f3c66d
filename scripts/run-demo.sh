#!/bin/sh
# Installs what TELMORA needs, builds it, creates a demonstration
# installation on first use and starts the main program.
#
# The installation lives in the emulated machine of ORV_ROOT (default: the
# user's XDG data folder, telmora/orv). Logins of the demonstration:
# "admin" / "telmora" and the nurse "infirm" / "infirm".
set -e
cd "$(dirname "$0")/.."
sh scripts/setup.sh
sh scripts/build.sh
if [ -z "$ORV_ROOT" ]; then
  ORV_ROOT="${XDG_DATA_HOME:-$HOME/.local/share}/telmora/orv"
fi
export ORV_ROOT
mkdir -p "$ORV_ROOT"
build/app/tlm_demo_install build/database/telmora.gdb
exec build/app/Telmora "$@"

#!/bin/sh
# Installs every Debian package TELMORA needs to build, test and run.
set -e
PACKAGES="build-essential cmake ninja-build pkg-config git python3
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-charts-dev
  libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server firebird-dev
  libzip-dev zlib1g-dev zip unzip libxml2-dev
  fonts-liberation fonts-dejavu-core poppler-utils xvfb xauth libx11-dev ccache"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

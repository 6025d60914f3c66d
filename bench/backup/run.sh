#!/bin/sh
# A backup of the demo database (2,000 pupils, 15,000 visits) through the
# backup tool's path against bare gbak -b + zip; the ratio comes last.
# usage: bench/backup/run.sh [build-dir] [rounds]
set -e
BUILD=${1:-build}
ROUNDS=${2:-3}
[ -x "$BUILD/bench/backup/bench_backup" ] && [ -x "$BUILD/database/tlm_demo" ] || {
  echo "build first: cmake --build $BUILD --target bench_backup tlm_demo" >&2; exit 2; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/bench_backup.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
"$BUILD/database/tlm_demo" --out "$WORK/demo.gdb" --pupils 2000 --visits 15000 >/dev/null
QT_QPA_PLATFORM=offscreen "$BUILD/bench/backup/bench_backup" "$WORK/demo.gdb" "$ROUNDS"

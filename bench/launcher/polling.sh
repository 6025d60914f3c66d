#!/bin/sh
# Memory of ORV_Ctrl running a script that polls for a file in a tight WHILE
# loop with TRACE off, as installation scripts wait for another program.
#   bench/launcher/polling.sh [SECONDS] [BUILD_DIR]      (default 600 seconds)
# Baseline: the same loop stopped after 5 seconds, in the same run. Prints the
# peak resident memory of both, the disk taken by the compressed trace
# spool, the loops run, and last
# the ratio long run / baseline (1.0: flat memory).
set -e
SECONDS_TO_RUN=${1:-600}
HERE=$(cd "$(dirname "$0")" && pwd)
SRC=$(cd "$HERE/../.." && pwd)
BUILD=${2:-$SRC/build}
cmake --build "$BUILD" --target ORV_Ctrl >/dev/null
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/root/C/WINDOWS" "$WORK/root/C/TEMP" "$WORK/tmp"
cat >"$WORK/root/C/poll.zvl" <<'SCRIPT'
// Waits for C:\STOP.FLG
VAR N
N = 0
WHILE FileExists("C:\STOP.FLG") = "FALSE"
N = Add(N, 1)
ENDWHILE
SetINIString("C:\POLL.INI", "Tours", "N", IntToStr(N))
SCRIPT

# run SECONDS: polls for that long, then prints "peakKB spoolKB loops".
run() {
  rm -f "$WORK/root/C/STOP.FLG"
  ORV_ROOT="$WORK/root" TMPDIR="$WORK/tmp" QT_QPA_PLATFORM=offscreen \
    "$BUILD/tools/launcher/ORV_Ctrl" 'C:\poll.zvl' >/dev/null 2>&1 &
  pid=$!
  spool=0
  i=0
  while [ "$i" -lt "$1" ]; do
    sleep 1
    i=$((i + 1))
    # The spool may have no name: measure it through the process's descriptors.
    for fd in /proc/"$pid"/fd/*; do
      case "$(readlink "$fd")" in
        "$WORK/tmp/"*) s=$(($(stat -L -c %s "$fd") / 1024)); [ "$s" -gt "$spool" ] && spool=$s ;;
      esac
    done
  done
  peak=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
  touch "$WORK/root/C/STOP.FLG"
  wait "$pid"
  loops=$(sed -n 's/^N=//p' "$WORK/root/C/POLL.INI" | tr -d '\r')
  echo "$peak $spool ${loops:-0}"
}

set -- $(run 5)
base=$1
echo "baseline (5 s): peak resident $(($1 / 1024)) MB, trace spool $2 KB, $3 loops"
set -- $(run "$SECONDS_TO_RUN")
echo "run ($SECONDS_TO_RUN s): peak resident $(($1 / 1024)) MB, trace spool $2 KB, $3 loops"
awk -v a="$1" -v b="$base" 'BEGIN { printf "ratio run/baseline: %.2f\n", a / b }'

#!/bin/sh
# Unsecuring then securing a database-like file (200 MB by default): TSecure
# against unzip + zip -e doing the same work on the same file. Prints the
# wall-clock and CPU seconds of each round and the ratios of the best rounds
# (CPU is the fairer figure on a busy machine); the CPU ratio comes last.
# usage: bench/secure/run.sh [build-dir] [megabytes] [rounds]
set -e
BUILD=${1:-build}
MB=${2:-200}
ROUNDS=${3:-3}
HERE=$(cd "$(dirname "$0")" && pwd)
BIN="$BUILD/bench/secure/bench_secure"
PW='pumax#-6'
[ -x "$BIN" ] || { echo "build bench_secure first: cmake --build $BUILD --target bench_secure" >&2; exit 2; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/bench_secure.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/ours" "$WORK/ref"
"$BIN" generate "$WORK/source.gdb" "$MB"

# Secured starting states, made outside the timed part.
cp "$WORK/source.gdb" "$WORK/ref/telmora.gdb"
(cd "$WORK/ref" && zip -q -e -P "$PW" telmora.zip telmora.gdb && rm telmora.gdb)
cp "$WORK/ref/telmora.zip" "$WORK/ours/telmora.zip"
echo "database $(wc -c < "$WORK/source.gdb") bytes, container $(wc -c < "$WORK/ref/telmora.zip") bytes"

min() { awk -v a="$1" -v b="$2" 'BEGIN {print (b == "" || a < b) ? a : b}'; }
bw_o=""; bc_o=""; bw_r=""; bc_r=""
i=0
while [ $i -lt "$ROUNDS" ]; do
  i=$((i + 1))
  sync
  set -- $(python3 "$HERE/timeit.py" "$BIN" cycle "$WORK/ours")
  ow=$1; oc=$2
  sync
  set -- $(cd "$WORK/ref" && python3 "$HERE/timeit.py" sh -c \
    "unzip -q -P '$PW' telmora.zip && rm telmora.zip && zip -q -e -P '$PW' telmora.zip telmora.gdb && rm telmora.gdb")
  rw=$1; rc=$2
  echo "round $i: TSecure wall ${ow}s cpu ${oc}s | unzip + zip -e wall ${rw}s cpu ${rc}s"
  bw_o=$(min "$ow" "$bw_o"); bc_o=$(min "$oc" "$bc_o")
  bw_r=$(min "$rw" "$bw_r"); bc_r=$(min "$rc" "$bc_r")
done
awk -v a="$bw_o" -v b="$bw_r" -v c="$bc_o" -v d="$bc_r" \
  'BEGIN {printf "best: wall %.2fs vs %.2fs ratio %.2f | cpu %.2fs vs %.2fs ratio %.2f\n", a, b, a / b, c, d, c / d
          printf "ratio TSecure / (unzip + zip -e), cpu: %.2f (goal <= 1.2)\n", c / d}'

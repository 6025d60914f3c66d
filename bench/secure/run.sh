#!/bin/sh
# Unsecuring then securing a 200 MB database: TSecure against unzip + zip -e
# doing the same work on the same file.
# usage: bench/secure/run.sh [build-dir] [megabytes] [rounds]
set -e
BUILD=${1:-build}
MB=${2:-200}
ROUNDS=${3:-3}
BIN="$BUILD/bench/secure/bench_secure"
PW=pumax#-6
[ -x "$BIN" ] || { echo "build bench_secure first: cmake --build $BUILD --target bench_secure" >&2; exit 2; }
WORK=$(mktemp -d "${TMPDIR:-/tmp}/bench_secure.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/ours" "$WORK/ref"
"$BIN" generate "$WORK/source.gdb" "$MB"
now() { date +%s.%N; }

# Secured starting states, made outside the timed part.
cp "$WORK/source.gdb" "$WORK/ref/telmora.gdb"
(cd "$WORK/ref" && zip -q -e -P "$PW" telmora.zip telmora.gdb && rm telmora.gdb)
cp "$WORK/ref/telmora.zip" "$WORK/ours/telmora.zip"
ls -l "$WORK/source.gdb" "$WORK/ref/telmora.zip" | awk '{print $5, $9}'

best_o=""; best_r=""
i=0
while [ $i -lt "$ROUNDS" ]; do
  i=$((i + 1))
  sync
  ours=$("$BIN" cycle "$WORK/ours" | awk '/^total/ {print $2}')
  sync
  t0=$(now)
  (cd "$WORK/ref" && unzip -q -P "$PW" telmora.zip && rm telmora.zip \
     && zip -q -e -P "$PW" telmora.zip telmora.gdb && rm telmora.gdb)
  t1=$(now)
  ref=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.3f", b - a}')
  echo "round $i: TSecure ${ours}s  unzip+zip -e ${ref}s"
  best_o=$(awk -v a="$ours" -v b="$best_o" 'BEGIN {print (b == "" || a < b) ? a : b}')
  best_r=$(awk -v a="$ref" -v b="$best_r" 'BEGIN {print (b == "" || a < b) ? a : b}')
done
echo "best: TSecure ${best_o}s  unzip+zip -e ${best_r}s  ratio $(awk -v a="$best_o" -v b="$best_r" 'BEGIN {printf "%.2f", a / b}')"

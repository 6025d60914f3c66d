#!/bin/sh
# Generates the benchmark database (2,000 pupils, 15,000 visits) three times and
# prints wall-clock and CPU time of each run. Usage: run.sh <tlm_demo> <work folder>
set -e
demo="$1"
work="$2/demo_generation"
mkdir -p "$work"
for run in 1 2 3; do
  /usr/bin/time -f "run $run: %e s wall, %U s user, %S s system, %M KB max RSS" \
    "$demo" --out "$work/bench.gdb" --pupils 2000 --visits 15000 --force >/dev/null
done
echo "database kept in $work/bench.gdb (used by the other benchmarks)"

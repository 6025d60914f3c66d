#!/bin/sh
# Builds the launcher's libFuzzer target with clang and AddressSanitizer in its
# own build folder and runs it for a while (default 180 seconds).
#   bench/launcher/fuzz.sh [SECONDS] [BUILD_DIR]
# Seeds: the golden scripts of the tests and seeds/ beside this script. The
# corpus and any crash files stay in BUILD_DIR/launcher-fuzz.
set -e
SECONDS_TO_RUN=${1:-180}
HERE=$(cd "$(dirname "$0")" && pwd)
SRC=$(cd "$HERE/../.." && pwd)
BUILD=${2:-$SRC/build-fuzz}
cmake -S "$SRC" -B "$BUILD" -G Ninja -DTELMORA_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer" >/dev/null
cmake --build "$BUILD" -j2 --target launcher_fuzz
WORK="$BUILD/launcher-fuzz"
mkdir -p "$WORK/corpus" "$WORK/artifacts"
cp "$SRC"/tests/tools/launcher/golden/*.zvl "$WORK/corpus/" 2>/dev/null || true
cp "$HERE"/seeds/*.zvl "$WORK/corpus/" 2>/dev/null || true
cd "$WORK"
QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 \
  "$BUILD/bench/launcher/launcher_fuzz" -dict="$HERE/launcher.dict" -max_total_time="$SECONDS_TO_RUN" \
  -timeout=20 -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 \
  -artifact_prefix="$WORK/artifacts/" "$WORK/corpus"

#!/usr/bin/env bash
# A short fuzz run of the DXF reader, for the test suite: builds the fuzz target with clang in
# its own build folder and fuzzes for FUZZ_SECONDS (default 60), starting from the small
# files of the test corpus. Skips (exit 0 with a note) when clang is missing.
set -euo pipefail
src=$1
build=$2
seconds=${FUZZ_SECONDS:-60}
clangxx=$(command -v clang++-14 || command -v clang++ || true)
clangc=$(command -v clang-14 || command -v clang || true)
if [ -z "$clangxx" ] || [ -z "$clangc" ]; then
  echo "clang not found: fuzz run skipped"
  exit 0
fi
if [ ! -f "$build/build.ninja" ]; then
  # Sanitizer options of an outer ASan build must not leak into clang's own runs.
  env -u ASAN_OPTIONS -u UBSAN_OPTIONS cmake -S "$src" -B "$build" -G Ninja \
    -DCMAKE_CXX_COMPILER="$clangxx" -DCMAKE_C_COMPILER="$clangc" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DTESSARO_FUZZ=ON -DTESSARO_BUILD_TESTS=OFF -DTESSARO_BUILD_BENCH=OFF -DTESSARO_BUILD_GUI=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" >/dev/null
fi
env -u ASAN_OPTIONS -u UBSAN_OPTIONS cmake --build "$build" --target tessaro_dxf_read_fuzzer -j "${JOBS:-2}" >/dev/null
corpus="$build/corpus"
mkdir -p "$corpus"
# Seeds: the small drawings of the fixture corpus and the reader's own fixtures.
for f in "$src"/tests/fixtures/dxf-read/*.dxf "$src"/../shared/fixtures/dxf/*/*.dxf; do
  [ -f "$f" ] || continue
  [ "$(stat -c %s "$f")" -lt 60000 ] && cp -f "$f" "$corpus/" 2>/dev/null || true
done
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$build/fuzz/tessaro_dxf_read_fuzzer" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
  -timeout=10 -print_final_stats=1 "$corpus" 2>&1 | tail -n 25

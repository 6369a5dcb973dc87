#!/usr/bin/env bash
# Installs what is missing, builds Tessaro with AddressSanitizer + UBSan and runs every test.
# Tests that need a display run under a private Xvfb server; the fuzz run has a clang build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

JOBS=${JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}
# Compiler cache hits across clones in other folders: paths are hashed relative to here.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$JOBS"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

status=0
# Non-graphical tests.
ctest --test-dir build/asan -LE gui --output-on-failure -j "${CTEST_PARALLEL_LEVEL:-$JOBS}" --timeout 600 || status=1

# Graphical tests (OpenGL through Mesa's software renderer). Mesa's llvmpipe holds
# allocations for the life of the process, so leak reports are off here. They run one at a
# time: tests that move the pointer on the shared X display would disturb each other.
if ctest --test-dir build/asan -L gui -N | grep -q "Total Tests: [1-9]"; then
  ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb LIBGL_ALWAYS_SOFTWARE=1 \
    xvfb-run -a -s "-screen 0 1600x1000x24" \
    ctest --test-dir build/asan -L gui --output-on-failure -j 1 --timeout 600 || status=1
fi

# The fuzz run: the DXF reader under libFuzzer for a minute, in a build of its own made by
# clang, whose undefined-behaviour checks include float-to-integer overflow (GCC's default
# set does not).
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$JOBS"
ctest --test-dir build/fuzz --output-on-failure --timeout 600 || status=1
exit $status

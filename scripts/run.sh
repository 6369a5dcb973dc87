#!/usr/bin/env bash
# Installs what is missing, builds Tessaro (release) and starts it.
# Arguments are passed to the program (for example a drawing to open).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target tessaro

if [ $# -eq 0 ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # No display: show the batch mode on the sample script.
  exec build/release/src/app/tessaro --batch --script samples/sample.scr
fi
exec build/release/src/app/tessaro "$@"

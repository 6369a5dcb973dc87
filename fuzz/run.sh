#!/usr/bin/env bash
# Runs the DXF fuzz target for SECONDS: seeds from the fixtures and the regression inputs,
# the DXF dictionary, inputs of at most 4 KB. New inputs go to CORPUS (a scratch folder when
# none is given, so the test suite's run leaves nothing behind); a fault's input is written to
# ARTIFACTS (default: the current folder) and the run exits non-zero. Further arguments go to
# libFuzzer (-jobs=2 -workers=2, -max_total_time is already set).
#
#   bash fuzz/run.sh FUZZER SECONDS [CORPUS [ARTIFACTS [libFuzzer options...]]]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
fuzzer=${1:?usage: run.sh FUZZER SECONDS [CORPUS [ARTIFACTS [options...]]]}
seconds=${2:?usage: run.sh FUZZER SECONDS [CORPUS [ARTIFACTS [options...]]]}
corpus=${3:-}
artifacts=${4:-$PWD}
shift $(($# < 4 ? $# : 4))
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if [ -z "$corpus" ]; then corpus=$scratch/corpus; fi
mkdir -p "$corpus" "$artifacts"
bash "$here/seed-corpus.sh" "$scratch/seeds" >/dev/null
"$fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -dict="$here/dxf.dict" -print_final_stats=1 -artifact_prefix="${artifacts%/}/" "$@" \
  "$corpus" "$scratch/seeds"

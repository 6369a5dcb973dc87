#!/usr/bin/env bash
# Fills a seed folder for the DXF fuzz target: every drawing of the shared fixtures up to
# 64 KB (larger ones only slow the mutations down) and the inputs of earlier faults.
#
#   bash fuzz/seed-corpus.sh SEED_DIR [FIXTURES_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?usage: seed-corpus.sh SEED_DIR [FIXTURES_DIR]}
fixtures=${2:-$here/../../shared/fixtures/dxf}
mkdir -p "$out"
n=0
while IFS= read -r -d '' f; do
  # Fixtures in different folders may share a name: the name of the folder goes with it.
  rel=${f#"$fixtures"/}
  cp "$f" "$out/${rel//\//_}"
  n=$((n + 1))
done < <(find "$fixtures" -type f -iname '*.dxf' -size -65k -print0)
cp "$here"/regressions/* "$out"/
echo "$n fixtures and $(ls "$here"/regressions | wc -l) regression inputs in $out"

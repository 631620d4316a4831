#!/usr/bin/env bash
# Redraws docs/timeline.svg, the README's picture of a run, from a run of the timeline fixture
# built by the release preset; a test (timeline_picture) checks that the committed one is current.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target fixture_timeline
out=build/release/docs
cmake -DSUITE=build/release/bin/fixture_timeline -DOUT_DIR="$out" -P cmake/timeline_picture.cmake
mkdir -p docs
cp "$out/timeline.svg" docs/timeline.svg
echo "docs/timeline.svg redrawn"

#!/usr/bin/env bash
# Takes the screenshots of the acceptance act and of the page preview:
#   tests/reports/shoot_act.sh BUILD_DIR [OUT_DIR]
# The act of a generated car with enough works and parts for two pages is written to PDF and its
# pages turned into pictures with pdftoppm; the same act is shown in the page preview widget under
# Xvfb and grabbed.
# OUT_DIR defaults to docs/screenshots.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
out="${2:-$here/../../docs/screenshots}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# 12 cars of up to 40 works and 30 parts; car 3 takes two pages.
QT_QPA_PLATFORM=offscreen "$build/bin/act_scene" pdf "$work/act.pdf" 12 40 30 3
pdftoppm -png -r 70 "$work/act.pdf" "$work/act"
cp "$work/act-1.png" "$out/act-page1.png"
cp "$work/act-2.png" "$out/act-page2.png"
echo "$out/act-page1.png"
echo "$out/act-page2.png"

env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 800x600x24" \
  "$build/bin/act_scene" preview "$out/act-preview.png" 12 40 30 3
echo "$out/act-preview.png"

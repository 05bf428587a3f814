#!/usr/bin/env bash
# Takes the screenshots of the report preview, the statistics and the interactive SQL window under
# Xvfb:
#   tests/app_shell/shoot_report_windows.sh BUILD_DIR [OUT_DIR]
# OUT_DIR defaults to docs/screenshots.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
out="${2:-$here/../../docs/screenshots}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
for scene in preview stat isql; do
  env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$build/bin/report_windows_scene" "$scene" "$out/report-$scene.png"
  echo "$out/report-$scene.png"
done

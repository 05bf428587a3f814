#!/usr/bin/env bash
# Takes the screenshots of the import window, at rest and during a run, under Xvfb:
#   tests/importwin/shoot_import.sh BUILD_DIR [OUT_DIR]
# Needs xvfb-run and imagemagick's import. OUT_DIR defaults to docs/screenshots.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
out="${2:-$here/../../docs/screenshots}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

if [ -z "${DISPLAY:-}" ] || [ "${SHOOT_INSIDE:-}" != 1 ]; then
  exec env SHOOT_INSIDE=1 xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$out"
fi

unset QT_QPA_PLATFORM
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/AUTO/WORKS"
for scene in idle run; do
  fifo="$work/fifo-$scene"
  mkfifo "$fifo"
  rm -f "$work/AUTO/WORKS/"*
  "$build/bin/import_gallery" "$work/AUTO/WORKS" "$scene" >"$fifo" &
  pid=$!
  read -r word x y w h <"$fifo"
  [ "$word" = ready ] || { kill "$pid"; exit 1; }
  [ "$x" -ge 0 ] || { w=$((w + x)); x=0; }
  [ "$y" -ge 0 ] || { h=$((h + y)); y=0; }
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out/import-$scene.png"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$out/import-$scene.png"
done

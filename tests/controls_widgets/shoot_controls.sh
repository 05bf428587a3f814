#!/usr/bin/env bash
# Takes the screenshots of the base controls under Xvfb:
#   tests/controls_widgets/shoot_controls.sh BUILD_DIR [OUT_DIR]
# Needs xvfb-run and imagemagick's import. OUT_DIR defaults to docs/screenshots.
# SCENES="edits multiline" takes only the scenes named.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
out="${2:-$here/../../docs/screenshots}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

if [ -z "${DISPLAY:-}" ] || [ "${SHOOT_INSIDE:-}" != 1 ]; then
  exec env SHOOT_INSIDE=1 xvfb-run -a -s "-screen 0 800x600x24" "$0" "$build" "$out"
fi

unset QT_QPA_PLATFORM
for scene in ${SCENES:-work edits labels calendar multiline}; do
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  "$build/bin/controls_gallery" "$scene" >"$fifo" &
  pid=$!
  read -r word x y w h <"$fifo"
  rm -f "$fifo"
  [ "$word" = ready ] || { kill "$pid"; exit 1; }
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out/controls-$scene.png"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$out/controls-$scene.png"
done

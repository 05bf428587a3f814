#!/usr/bin/env bash
# Takes the screenshots of the shell's windows under Xvfb:
#   tests/app_shell/shoot_shell.sh BUILD_DIR [OUT_DIR]
# Needs xvfb-run and imagemagick's import. OUT_DIR defaults to docs/screenshots.
# SCENES="login about" takes only the scenes named.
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
for scene in ${SCENES:-splash login about share settings except main}; do
  fifo="$(mktemp -u)"
  mkfifo "$fifo"
  "$build/bin/shell_gallery" "$scene" >"$fifo" &
  pid=$!
  read -r word x y w h <"$fifo"
  rm -f "$fifo"
  [ "$word" = ready ] || { kill "$pid"; exit 1; }
  [ "$x" -ge 0 ] || { w=$((w + x)); x=0; }
  [ "$y" -ge 0 ] || { h=$((h + y)); y=0; }
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out/shell-$scene.png"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$out/shell-$scene.png"
done

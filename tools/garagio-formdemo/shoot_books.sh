#!/usr/bin/env bash
# Takes the screenshots of the journal's reference books under Xvfb:
#   tools/garagio-formdemo/shoot_books.sh BUILD_DIR [OUT_DIR]
# Makes a journal database with the init tool, fills it with garagio-gendata and lets
# garagio-formdemo show the books window (books-window.png) and the one-book window over the works
# book with its quick search at "Замена" (book-select.png). OUT_DIR defaults to docs/screenshots.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
out="${2:-$here/../../docs/screenshots}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

if [ -z "${DISPLAY:-}" ] || [ "${SHOOT_INSIDE:-}" != 1 ]; then
  exec env SHOOT_INSIDE=1 xvfb-run -a -s "-screen 0 1024x700x24" "$0" "$build" "$out"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/garagio-shoot-XXXXXX")"
trap 'rm -rf "$work"' EXIT
connect="uid=DBA;pwd=SQL;dbf=$work/journal.db"
"$build/bin/garagio-dbinit" "$work/journal.db" --schema "$here/../../app/garagio.sql" >/dev/null
"$build/bin/garagio-gendata" -c "$connect" --cars 300 --no-schema --sys-path "$build/bin" >/dev/null

unset QT_QPA_PLATFORM
# shoot NAME ARGS...: runs the demo until its window is up and captures it into NAME.png.
shoot() {
  local name="$1"
  shift
  local fifo="$work/fifo"
  mkfifo "$fifo"
  "$build/bin/garagio-formdemo" -c "$connect" --books "$@" >"$fifo" &
  local pid=$!
  local word x y w h
  read -r word x y w h <"$fifo"
  rm -f "$fifo"
  [ "$word" = ready ] || { kill "$pid"; exit 1; }
  [ "$x" -lt 0 ] && { w=$((w + x)); x=0; }
  [ "$y" -lt 0 ] && { h=$((h + y)); y=0; }
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out/$name.png"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$out/$name.png"
}
shoot books-window --scene books
shoot book-select --select "Замена" --scene book

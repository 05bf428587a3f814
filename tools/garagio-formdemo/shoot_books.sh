#!/usr/bin/env bash
# Takes the screenshots of the journal's reference books under Xvfb:
#   tools/garagio-formdemo/shoot_books.sh BUILD_DIR [OUT_DIR]
# Makes a journal database with the init tool, fills it with garagio-gendata and lets
# garagio-formdemo show the books window (books-window.png) and the one-book window over the works
# book with its quick search at "Замена" (book-select.png). OUT_DIR defaults to docs/screenshots.
set -euo pipefail
. "$(dirname "$0")/shoot_prelude.sh"
connect="uid=DBA;pwd=SQL;dbf=$work/journal.db"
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

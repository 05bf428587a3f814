#!/usr/bin/env bash
# Takes the screenshots of the forms framework under Xvfb:
#   tools/garagio-formdemo/shoot_framework.sh BUILD_DIR [OUT_DIR]
# Makes a journal database with the init tool and a generated history, then lets garagio-formdemo
# open each window by itself (for grid, sorted and filtered: shows the list itself). Needs xvfb-run and
# imagemagick's import. OUT_DIR defaults to docs/screenshots. SCENES="order menu" takes only the
# scenes named.
set -euo pipefail
. "$(dirname "$0")/shoot_prelude.sh"
"$build/bin/garagio-gendata" -c "uid=DBA;pwd=SQL;dbf=$work/journal.db" --no-schema --cars 40 >/dev/null

unset QT_QPA_PLATFORM
for scene in ${SCENES:-order edit insert menu columns grid sorted filter filtered hotlist}; do
  name="framework-$scene"
  [ "$scene" = hotlist ] && name=hotlist
  fifo="$work/fifo"
  mkfifo "$fifo"
  "$build/bin/garagio-formdemo" -c "uid=DBA;pwd=SQL;dbf=$work/journal.db" --scene "$scene" >"$fifo" &
  pid=$!
  read -r word x y w h <"$fifo"
  rm -f "$fifo"
  [ "$word" = ready ] || { kill "$pid"; exit 1; }
  [ "$x" -lt 0 ] && { w=$((w + x)); x=0; }
  [ "$y" -lt 0 ] && { h=$((h + y)); y=0; }
  import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out/$name.png"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$out/$name.png"
done

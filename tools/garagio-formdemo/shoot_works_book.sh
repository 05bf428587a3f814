#!/usr/bin/env bash
# Takes the screenshot of the works book in the engine's order of text under Xvfb:
#   tools/garagio-formdemo/shoot_works_book.sh BUILD_DIR [OUT_DIR]
# Makes a journal database with the init tool, puts works of mixed case, with "ё", digits, Latin
# and a nameless one into its works book, and lets garagio-formdemo show the book in its order
# (a missing name as two blanks). OUT_DIR defaults to docs/screenshots.
set -euo pipefail
. "$(dirname "$0")/shoot_prelude.sh"
connect="uid=DBA;pwd=SQL;dbf=$work/journal.db"
values=""
for work_name in "замена колодок" "Замена масла" "ЗАМЕНА ремня ГРМ" "Ёмкость омывателя: замена" \
  "Емкость тормозной жидкости" "диагностика ходовой" "Диагностика" "развал-схождение" "Развал" \
  "ёлочка дворника" "Елочка" "10 точек смазки" "2 свечи" "ABS: проверка" "abs датчик" "Шиномонтаж" \
  "шумоизоляция" "Яркость фар" "аккумулятор: зарядка" "Антикор"; do
  values+="${values:+, }('$work_name', 500)"
done
values+=", (NULL, 100)"
"$build/bin/saisql" -c "$connect" -e "INSERT INTO tblSprWorks (sWorkName, fWorkRubleCost) VALUES $values" >/dev/null

unset QT_QPA_PLATFORM
fifo="$work/fifo"
mkfifo "$fifo"
"$build/bin/garagio-formdemo" -c "$connect" --table tblSprWorks --keys IdRec --order "sWorkName '  '" \
  --scene list >"$fifo" &
pid=$!
read -r word x y w h <"$fifo"
rm -f "$fifo"
[ "$word" = ready ] || { kill "$pid"; exit 1; }
[ "$x" -lt 0 ] && { w=$((w + x)); x=0; }
[ "$y" -lt 0 ] && { h=$((h + y)); y=0; }
import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out/works-book-order.png"
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "$out/works-book-order.png"

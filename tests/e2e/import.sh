#!/usr/bin/env bash
# The old version's journal imported through the hidden import window of the installed program:
# a journal with records, the administrator's Ctrl+Shift+F12, "Очистить базу данных", the folder
# of four DBF files in code page 866 typed in, "Проверить" (nothing kept), then "Начать
# перекачку"; every row of the journal and the books read back through saisql, the database
# checked. Screenshots of the window before and after go to BUILD_DIR/e2e-artefacts/import/.
#   tests/e2e/import.sh BUILD_DIR DBF30_FIXTURE
# DBF30_FIXTURE is the tool that writes the DBF files (dbf30_fixture.cpp, where the records are).
source "$(dirname "$0")/lib.sh"
fixture="$2"

db="$D/Data/garagio.data"
# Row counts of the journal's four tables and its three books.
counts() {
  sql "SELECT (SELECT COUNT(*) FROM tblDates), (SELECT COUNT(*) FROM tblCars), (SELECT COUNT(*) FROM tblWorks),
              (SELECT COUNT(*) FROM tblDetails), (SELECT COUNT(*) FROM tblSprCarFirms),
              (SELECT COUNT(*) FROM tblSprWorks), (SELECT COUNT(*) FROM tblSprDetails)"
}
# Presses the keys $2... one by one in the window $1.
keys() {
  local w="$1"
  shift
  xdotool windowfocus --sync "$w"
  for k in "$@"; do xdotool key --clearmodifiers "$k"; done
}
# Answers the box titled $1 with Enter and waits until it is gone.
answer() {
  local box
  box="$(window "$1")" || fail "no box \"$1\""
  press "$box" Return
  gone "$1" || fail "the box \"$1\" stays"
}

mkdir "$D/dbf30"
"$fixture" "$D/dbf30"
"$D/Sybase/garagio-gendata" -c "uid=DBA;pwd=SQL;dbf=$db" --no-schema --cars 20 --seed 3 >/dev/null
sql "INSERT INTO tblSprWorks ( sWorkName ) VALUES ( 'Старая работа' )" >/dev/null
[ "$(counts | cut -d' ' -f1-2)" != "0 0" ] || fail "the journal to clear is empty"

printf '"UserName=DBA" "UserPwd=SQL" %s\r\n' "$(head -1 "$D/Garagio.addcmdline" | tr -d '\r')" >"$D/Garagio.addcmdline"
start_program
warning="$(window "Информация")" || fail "no warning about the well-known password"
press "$warning" Return
main="$(window "Гаражио")" || fail "no main window"
conv="$(press_until "$main" ctrl+shift+F12 "Перекачка данных")" || fail "Ctrl+Shift+F12 opens no import window"
shot before "$conv"

# Focus order: the folder, the three boxes, then the buttons Начать перекачку, Проверить,
# Очистить базу данных and Закрыть; Space presses the button that has the focus.
keys "$conv" Tab Tab Tab Tab Tab Tab space
answer "Вопрос"
answer "Информация"
[ "$(counts)" = "0|0|0|0|0|0|0" ] || fail "clearing left rows: $(counts)"

# The window gives the focus back to the folder after a run. The folder typed in; the check keeps
# nothing.
keys "$conv" ctrl+a
xdotool type --delay 20 "$D/dbf30"
keys "$conv" Tab Tab Tab Tab Tab space
report="$(window "Информация")" || fail "the check shows no report"
shot check-report "$report"
answer "Информация"
[ "$(counts)" = "0|0|0|0|0|0|0" ] || fail "the check kept rows: $(counts)"

# The import.
keys "$conv" Tab Tab Tab Tab space
answer "Вопрос"
window "Информация" >/dev/null || fail "the import does not end"
answer "Информация"
shot after "$conv"

expect() {
  local got
  got="$(sql "$1")"
  [ "$got" = "$2" ] || fail "$(printf '%s\n--- got:\n%s\n--- expected:\n%s' "$1" "$got" "$2")"
}
# The deleted day, car and part are left out, so are the car and the work without data, the part
# of a missing work and the part without data; the numbers stay those of the records read. Latin
# "H" and "p" became Cyrillic, a half kilometre went to the even number, costs below a tenth of a
# kopeck and empty texts are NULL.
expect "SELECT idRec, dDate FROM tblDates ORDER BY idRec" "1|11.03.2024
2|12.03.2024"
expect "SELECT idRec, IdDate, sCarNum, sCarFirm, sCarOwner, iCarRun, sCarNote FROM tblCars ORDER BY idRec" \
  "1|1|А123ВС77|Нива|NULL|120500|Стук в подвеске
2|2|р777ОО|Москвич|NULL|NULL|NULL"
expect "SELECT IdRec, IdCar, sWorkName, fWorkRubleCost, fWorkDollarCost FROM tblWorks ORDER BY IdRec" \
  "1|1|Замена масла|500|16.5
2|1|Настройка зажигания|NULL|NULL
3|2|Мойка|300|NULL"
expect "SELECT IdRec, IdCar, sDetailName, iDetailCount, fDetailRubleCostOne, fDetailDollarCostOne FROM tblDetails
        ORDER BY IdRec" "1|1|Фильтр масляный|1|250|8.25
2|2|Шампунь|1|150|NULL
5|1|Прокладка|1|80|NULL"
# The books were emptied with the journal and hold the names met, without prices.
expect "SELECT sCarFirm FROM tblSprCarFirms ORDER BY IdRec" "Нива
Москвич"
expect "SELECT sWorkName, fWorkRubleCost, fWorkDollarCost FROM tblSprWorks ORDER BY IdRec" "Замена масла|NULL|NULL
Настройка зажигания|NULL|NULL
Мойка|NULL|NULL"
expect "SELECT sDetailName FROM tblSprDetails ORDER BY IdRec" "Фильтр масляный
Шампунь
Прокладка"

# The window closes with Escape, the program ends cleanly and the database passes both checks.
keys "$conv" Escape
gone "Перекачка данных" || fail "Escape does not close the import window"
# The journal shows the imported days.
sleep 0.5
shot journal "$main"
ask="$(press_until "$main" alt+Cyrillic_ve "Вопрос")" || fail "closing does not ask"
press "$ask" Return
ended "$started" "the program"
sql "call sa_validate( NULL, NULL, 'full' )" | grep -q "Ошибок не обнаружено" || fail "the database does not validate"
"$D/Sybase/garagio-dbinit" --check "$db" --schema "$D/Sybase/garagio.sql" || fail "the database check failed"
echo ok

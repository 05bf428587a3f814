#!/usr/bin/env bash
# A workshop's day in the installed program, as a person does it, driven from outside with xdotool:
# the administrator's first login and its warning, the workshop's user and a new administrator's
# password set in "Логин пользователя", a day with a car (its make from the hot list), two works
# and a part picked from the books, the act saved as PDF from the preview, the day's statistics,
# the close question and the clean end, the backup of the next start and the window layout it
# restores. Every post is checked in the journal through saisql; the screens are kept as PNG files
# in $build/e2e-artefacts/workshop.
#   tests/e2e/workshop.sh BUILD_DIR
# E2E_DB=FILE starts on a copy of that journal (for example one filled by garagio-gendata, DBA
# password "SQL") instead of the new one; a day with today's date in it is removed first, with its
# cars, works and parts, so that the day the scenario adds is its own. E2E_PEAK=1 prints the peak
# memory of the program (the largest VmHWM of its runs, read just before each close).
source "$(dirname "$0")/lib.sh"

if [ -n "${E2E_DB:-}" ]; then
  rm -f "$D/Data/garagio.data" "$D/Data/garagio.data-wal" "$D/Data/garagio.data-shm"
  cp "$E2E_DB" "$D/Data/garagio.data"
fi

user=Mechanic
user_pwd='Zamok-7Kluch'
new_dba_pwd='Adm1n-Krepkij'
today="$(date +%Y-%m-%d)"
weekday=$(($(date +%w) + 1))

# Prints one value: the first column of the first row the statement answers.
value() { sql "$1" | head -1; }
expect() { # expect WHAT ACTUAL EXPECTED
  [ "$2" = "$3" ] || fail "$1: '$2', expected '$3'"
}

# The books as a workshop has them: the names the hot lists offer below, each the only one with its
# beginning (a filled journal's books hold other makes, works and parts).
sql "INSERT INTO tblSprCarFirms ( sCarFirm ) VALUES ( 'Запорожец ЗАЗ-968М' )" >/dev/null
sql "INSERT INTO tblSprWorks ( sWorkName, fWorkRubleCost, fWorkDollarCost ) VALUES ( 'Чистка дроссельной заслонки', 950, 31.5 )" >/dev/null
sql "INSERT INTO tblSprWorks ( sWorkName, fWorkRubleCost, fWorkDollarCost ) VALUES ( 'Техосмотр перед зимой', 1250.5, 41 )" >/dev/null
sql "INSERT INTO tblSprDetails ( sDetailName, fDetailRubleCostOne, fDetailDollarCostOne ) VALUES ( 'Патрубок радиатора', 480, 16 )" >/dev/null
day_ids="$(sql "SELECT idRec FROM tblDates WHERE dDate = '$today'")"
if [ -n "$day_ids" ]; then
  echo "the journal has a day $today already: it is removed with its cars, works and parts"
  for id in $day_ids; do
    sql "DELETE FROM tblWorks WHERE IdCar IN ( SELECT idRec FROM tblCars WHERE IdDate = $id )" >/dev/null
    sql "DELETE FROM tblDetails WHERE IdCar IN ( SELECT idRec FROM tblCars WHERE IdDate = $id )" >/dev/null
    sql "DELETE FROM tblCars WHERE IdDate = $id" >/dev/null
    sql "DELETE FROM tblDates WHERE idRec = $id" >/dev/null
  done
fi

peak=0
# Reads the program's peak memory so far (kB) into $peak when it is larger.
note_peak() {
  local hwm
  hwm="$(awk '/^VmHWM:/ { print $2 }' "/proc/$1/status" 2>/dev/null || true)"
  [ -n "$hwm" ] && [ "$hwm" -gt "$peak" ] && peak=$hwm
  return 0
}
# Closes the main window through the menu bar's "Выход" and answers the close question; the end must
# be clean and leave the marker.
close_program() {
  local ask
  note_peak "$2"
  ask="$(press_until "$1" alt+Cyrillic_ve "Вопрос")" || fail "closing does not ask"
  shot close-question
  press "$ask" Return
  ended "$2" "the program"
  [ -e "$D/Garagio.goodend" ] || fail "the clean end left no marker"
}
# Logs in through the login window with a name and password (both may be empty).
login() {
  local win
  win="$(window "Вход в программу")" || fail "no login window"
  xdotool windowfocus --sync "$win"
  [ -n "$1" ] && type_text "$1"
  xdotool key --clearmodifiers Return
  [ -n "$2" ] && type_text "$2"
  shot login
  xdotool key --clearmodifiers Return
}

# 1. The first start: no marker yet, so no backup; the administrator with the initial password.
[ ! -e "$D/Reserv" ] || fail "a backup folder before the first start"
start_program; run=$started
login "" ""
warning="$(window "Информация")" || fail "no warning about the well-known password"
shot warning
press "$warning" Return
main="$(window "Гаражио")" || fail "no main window"
shot main-administrator

# Runs a menu command of the main window by its keys and prints the id of the window it opens,
# titled $1. A menu that has not opened when the keys come (the program busy) is tried again.
menu() {
  local title="$1" id
  shift
  for _ in $(seq 5); do
    xdotool windowfocus --sync "$main"
    xdotool key --clearmodifiers --delay 200 "$@"
    id="$(window "$title" 50)" && { echo "$id"; return 0; }
    xdotool key --clearmodifiers Escape Escape
  done
  return 1
}

# 2. The workshop's user, then the administrator's own password, in "Настройки / Логин пользователя".
set_user() {
  local win done_
  win="$(menu "Логин пользователя" alt+Cyrillic_en Cyrillic_el)" || fail "no user window"
  xdotool windowfocus --sync "$win"
  [ -n "$1" ] && type_text "$1"
  xdotool key --clearmodifiers Return
  type_text "$2"
  xdotool key --clearmodifiers Return
  type_text "$2"
  shot "user-${1:-administrator}" "$win"
  xdotool key --clearmodifiers Return
  done_="$(window "Поздравления!")" || fail "the user was not set"
  press "$done_" Return
}
set_user "$user" "$user_pwd"
set_user "" "$new_dba_pwd"
dba_pwd="$new_dba_pwd"
expect "the workshop's user" "$(value "SELECT COUNT(*) FROM SYS.SYSUSERPERMS WHERE user_name = '$user'")" 1
close_program "$main" "$run"

# No password in clear anywhere in the installation (the database, its journal files, the settings).
for secret in "$user_pwd" "$new_dba_pwd"; do
  found="$(grep -r -l -a -F -- "$secret" "$D" || true)"
  [ -z "$found" ] || fail "the password $secret stands in clear in: $found"
done

# 3. The second start: the backup of the weekday; the workshop's user logs in, no warning.
start_program; run=$started
login "$user" "$user_pwd"
main="$(window "Гаражио")" || fail "the workshop's user does not get in"
[ "$(count "Информация")" = 0 ] || fail "the workshop's user was warned about the administrator's password"
[ -s "$D/Reserv/$weekday/garagio.data" ] || fail "no backup in Reserv/$weekday"
backup_time="$(stat -c %Y "$D/Reserv/$weekday/garagio.data")"
xdotool windowmove --sync "$main" 40 30 windowsize --sync "$main" 980 700
shot main-user

# 4. The day's work. Each edit window is posted with OK and the question answered Yes.
post() {
  local ask
  ask="$(press_until "$1" alt+o "Вопрос")" || fail "OK does not ask"
  press "$ask" Return
  for _ in $(seq 100); do [ "$(count "Добавление записи")" = 0 ] && return 0; sleep 0.1; done
  fail "the edit window stays open after the post"
}
# Opens the edit window of a new record in the grid Alt+$1 leads to and prints its id.
new_record() {
  press "$main" "alt+$1"
  press_until "$main" ctrl+Insert "Добавление записи"
}
visible() { xdotool search --onlyvisible --name '' 2>/dev/null | wc -l; }
# Types the beginning of a name into the cell editor and picks from the hot list that opens under
# it the one row the books have with that beginning: Down opens the list, Enter takes the row.
pick() {
  local before
  before="$(visible)"
  type_text "$1"
  for _ in $(seq 50); do [ "$(visible)" -gt "$before" ] && break; sleep 0.1; done
  [ "$(visible)" -gt "$before" ] || fail "no hot list for '$1'"
  shot "hotlist-$2"
  xdotool key --clearmodifiers Down Return
}

edit="$(new_record 1)" || fail "no edit window for a day"
post "$edit"
expect "the day" "$(value "SELECT COUNT(*) FROM tblDates WHERE dDate = '$today'")" 1
day="$(value "SELECT idRec FROM tblDates WHERE dDate = '$today'")"

# The car: its number, the make from the hot list, the owner, the mileage (Enter goes on to the
# next field; an owner or number already in a filled journal opens a list that Enter closes).
edit="$(new_record 2)" || fail "no edit window for a car"
type_text "В 777 ОР 78"
xdotool key --clearmodifiers Return
pick "Запо" make
xdotool key --clearmodifiers Return
type_text "Петров И. И."
xdotool key --clearmodifiers Return
type_text "123456"
shot new-car "$edit"
post "$edit"
expect "the car" "$(sql "SELECT sCarNum, sCarFirm, sCarOwner, iCarRun FROM tblCars WHERE IdDate = $day")" \
  "В 777 ОР 78|Запорожец ЗАЗ-968М|Петров И. И.|123456"
car="$(value "SELECT idRec FROM tblCars WHERE IdDate = $day")"

for w in "Чист" "Техо"; do
  edit="$(new_record 3)" || fail "no edit window for a work"
  pick "$w" work
  post "$edit"
done
expect "the works" "$(sql "SELECT sWorkName, fWorkRubleCost, fWorkDollarCost FROM tblWorks WHERE IdCar = $car ORDER BY IdRec")" \
  "$(printf 'Чистка дроссельной заслонки|950|31.5\nТехосмотр перед зимой|1250.5|41')"

edit="$(new_record 4)" || fail "no edit window for a part"
pick "Патр" part
shot new-part "$edit"
post "$edit"
expect "the part" "$(sql "SELECT sDetailName, iDetailCount, fDetailRubleCostOne, fDetailDollarCostOne FROM tblDetails WHERE IdCar = $car")" \
  "Патрубок радиатора|1|480|16"
shot main-day "$main"

# 5. The act of the car in the preview ("Отчеты", its fifth item), saved as PDF through the
# preview's menu "Управление" (its last item) and the file dialog.
preview="$(menu "Просмотр" alt+Cyrillic_o Down Down Down Return)" || fail "no act preview"
sleep 1
shot act-preview "$preview"
pdf="$artefacts/act.pdf"
rm -f "$pdf"
for _ in $(seq 5); do
  xdotool mousemove --window "$preview" 40 8 click 1
  sleep 0.3
  xdotool key --clearmodifiers Up Return
  save="$(window "Сохранить в PDF" 50)" && break
  xdotool key --clearmodifiers Escape
done
[ -n "${save:-}" ] || fail "no file dialog for the PDF"
shot pdf-dialog "$save"
xdotool key --clearmodifiers ctrl+a
type_text "$pdf"
xdotool key --clearmodifiers Return
for _ in $(seq 100); do [ -s "$pdf" ] && [ "$(count "Сохранить в PDF")" = 0 ] && break; sleep 0.1; done
[ -s "$pdf" ] || fail "the act was not saved as PDF"
act="$(pdftotext -layout "$pdf" - | tr -s ' ')"
for text in "АКТ ПРИЕМА-СДАЧИ" "Марка: Запорожец ЗАЗ-968М" "Номерной знак: В 777 ОР 78" "Пробег: 123456 км" \
            "1 Чистка дроссельной заслонки 950" "2 Техосмотр перед зимой 1250.5" "1 Патрубок радиатора 480 1 480.00" \
            "2680.50 руб." "(две тысячи шестьсот восемьдесят руб, пятьдесят коп.)"; do
  grep -qF -- "$text" <<<"$act" || fail "the act lacks '$text'"
done
press "$preview" Escape
for _ in $(seq 50); do [ "$(count "Просмотр")" = 0 ] && break; sleep 0.1; done

# 6. The day's statistics ("Отчеты", its second item). xdotool cannot read the figures: the journal
# gives them through saisql beside the screenshot, and they must be the day's work above.
stat="$(menu "Статистика" alt+Cyrillic_o Down Return)" || fail "no statistics of the day"
sleep 0.5
shot statistics "$stat"
expect "the day's works in the journal" \
  "$(value "SELECT COUNT( * ), SUM( fWorkRubleCost ) FROM tblWorks A, tblCars B WHERE A.IdCar = B.idRec AND B.IdDate = $day")" "2|2200.5"
press "$stat" Escape
for _ in $(seq 50); do [ "$(count "Статистика")" = 0 ] && break; sleep 0.1; done

# 7. The close question and the clean end; the third start restores the layout of the second (the
# window moved and resized there) and makes no second backup the same day.
geometry="$(xdotool getwindowgeometry "$main" | tail -2)"
close_program "$main" "$run"
start_program; run=$started
login "$user" "$user_pwd"
main="$(window "Гаражио")" || fail "no main window at the third start"
sleep 0.5
expect "the restored window" "$(xdotool getwindowgeometry "$main" | tail -2)" "$geometry"
[ "$(stat -c %Y "$D/Reserv/$weekday/garagio.data")" = "$backup_time" ] || fail "a second backup the same day"
# The backup is the journal as the second start found it: the books and the users, not the day.
cp "$D/Reserv/$weekday/garagio.data" "$D/backup.data"
expect "the backup's books" "$("$D/Sybase/saisql" -c "uid=DBA;pwd=$dba_pwd;dbf=$D/backup.data" \
  -e "SELECT COUNT(*) FROM tblSprWorks WHERE sWorkName = 'Техосмотр перед зимой'" | sed -n 3p | tr -d ' ')" 1
shot main-restored "$main"
close_program "$main" "$run"

[ "${E2E_PEAK:-}" = 1 ] && echo "peak memory: $((peak / 1024)) MB"
echo "ok"

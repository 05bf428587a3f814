#!/usr/bin/env bash
# The installed program killed while it posts a record, and started again: the journal keeps every
# record that was committed, the record being posted is wholly there or wholly absent, the
# database passes both checks, and the killed run leaves no clean-end marker, so the restart copies
# nothing into the day's backup slot (a clean end before the next start makes the copy again).
#   tests/e2e/crash.sh BUILD_DIR
# Each round is a fresh start of the program: a car is added through its edit window and found
# committed, then a second car is posted and the program killed with SIGKILL right after the key
# that confirms the post, or a few milliseconds later. In one round another connection holds the
# database's write lock, so that the post is certainly still waiting when the kill comes.
source "$(dirname "$0")/lib.sh"

db="$D/Data/garagio.data"
slot="$D/Reserv/$(($(date +%w) + 1))/garagio.data"
printf '"UserName=DBA" "UserPwd=SQL" %s\r\n' "$(head -1 "$D/Garagio.addcmdline" | tr -d '\r')" >"$D/Garagio.addcmdline"

# Starts the program and answers the well-known password's warning; the main window's id is in $main.
login() {
  start_program
  local warning
  warning="$(window "Информация")" || fail "no warning about the well-known password"
  press "$warning" Return
  main="$(window "Гаражио")" || fail "no main window"
}
# Closes the program through its menu; the end is clean.
close_program() {
  local ask
  ask="$(press_until "$1" alt+Cyrillic_ve "Вопрос")" || fail "closing does not ask"
  press "$ask" Return
  ended "$started" "the program"
  [ -e "$D/Garagio.goodend" ] || fail "the clean end left no marker"
}
# Opens the new car's edit window in the main window $1 and types the mileage $2 and the note $3.
new_car() {
  press "$1" alt+2
  press "$1" ctrl+Insert
  local edit
  edit="$(window "Добавление записи")" || fail "no edit window for a new car"
  xdotool windowfocus --sync "$edit"
  # The number, the make and the owner are left empty: the mileage and the note have no hot lists.
  for _ in 1 2 3; do xdotool key --clearmodifiers Tab; done
  xdotool type --delay 20 "$2"
  xdotool key --clearmodifiers Tab
  xdotool type --delay 20 "$3"
  echo "$edit"
}
# OK (Alt+O) in the edit window $1, then the key that answers "Внести изменения?" with Да: the
# post starts.
confirm() {
  local ask
  ask="$(press_until "$1" alt+o "Вопрос")" || fail "OK does not ask to save"
  press "$ask" Return
}
# The car with this mileage as "mileage|note", nothing when there is none.
car() { sql "SELECT iCarRun, sCarNote FROM tblCars WHERE iCarRun = $1"; }

# The day the cars go to, through the days grid: today's date as it comes.
login
press "$main" alt+1
press "$main" ctrl+Insert
edit="$(window "Добавление записи")" || fail "no edit window for a new day"
confirm "$edit"
gone "Добавление записи" || fail "the new day's window stays"
[ "$(sql "SELECT COUNT(*) FROM tblDates")" = 1 ] || fail "the day was not committed"
close_program "$main"

committed=()
round=0
# A delay after the confirming key, in seconds, or "lock".
for delay in 0 0.005 lock; do
  round=$((round + 1))
  kept=$((1000 + round)) flying=$((2000 + round))
  login
  # The clean end before this start made today's copy (the slot was dated earlier by the last round).
  [ -e "$slot" ] || fail "round $round: the start after a clean end made no backup"
  [ "$(stat -c %Y "$slot")" -ge "$(date -d 'today 00:00' +%s)" ] || fail "round $round: the backup is not today's"
  # The copy is a sound database (checked on a copy of it: the check opens the file).
  cp "$slot" "$D/slot-copy.data"
  "$D/Sybase/garagio-dbinit" --check "$D/slot-copy.data" --schema "$D/Sybase/garagio.sql" ||
    fail "round $round: the backup is not a sound database"
  rm -f "$D"/slot-copy.data*

  edit="$(new_car "$main" "$kept" "kept $round")"
  confirm "$edit"
  gone "Добавление записи" || fail "round $round: the car's window stays"
  [ "$(car "$kept")" = "$kept|kept $round" ] || fail "round $round: car $kept not committed: $(car "$kept")"
  committed+=("$kept|kept $round")

  edit="$(new_car "$main" "$flying" "flying $round")"
  if [ "$delay" = lock ]; then
    # Another connection takes the write lock and keeps it: the post waits for it.
    mkfifo "$D/holder.in"
    "$D/Sybase/saisql" -c "uid=DBA;pwd=SQL;dbf=$db" <"$D/holder.in" >"$D/holder.out" 2>&1 &
    holder=$!
    pids+=("$holder")
    exec 7>"$D/holder.in"
    printf "BEGIN TRANSACTION;\nINSERT INTO tblSprWorks ( sWorkName ) VALUES ( 'замок' );\nSELECT 'held' AS s;\n" >&7
    for _ in $(seq 300); do grep -q held "$D/holder.out" && break; sleep 0.1; done
    grep -q held "$D/holder.out" || fail "the other connection took no lock: $(cat "$D/holder.out")"
    confirm "$edit"
    # The question is answered and the edit window stays: the post waits for the lock.
    gone "Вопрос" || fail "round $round: the question stays"
    sleep 0.5
    [ "$(count "Добавление записи")" = 1 ] || fail "round $round: the post did not wait for the lock"
  else
    confirm "$edit"
    sleep "$delay"
  fi
  kill -KILL "$started"
  wait "$started" 2>/dev/null || true
  if [ "$delay" = lock ]; then
    printf "ROLLBACK;\n" >&7
    exec 7>&-
    wait "$holder" || fail "the other connection failed: $(cat "$D/holder.out")"
  fi
  [ ! -e "$D/Garagio.goodend" ] || fail "round $round: the killed run left the clean-end marker"

  # The slot dated yesterday: a start that copied would overwrite it.
  touch -d yesterday "$slot"
  before="$(stat -c %Y "$slot") $(md5sum <"$slot")"
  login
  [ "$(stat -c %Y "$slot") $(md5sum <"$slot")" = "$before" ] || fail "round $round: the start after the kill made a backup"

  for row in "${committed[@]}"; do
    [ "$(car "${row%%|*}")" = "$row" ] || fail "round $round: committed car ${row%%|*} lost: $(car "${row%%|*}")"
  done
  got="$(car "$flying")"
  case "$got" in
    "") outcome=absent ;;
    "$flying|flying $round") outcome=present; committed+=("$got") ;;
    *) fail "round $round: the car in flight is partly there: $got" ;;
  esac
  [ "$delay" != lock ] || [ "$outcome" = absent ] || fail "round $round: a post waiting for the lock was committed"
  echo "round $round (kill after $delay): the car in flight is $outcome"
  [ "$(sql "SELECT COUNT(*) FROM tblCars")" = "${#committed[@]}" ] ||
    fail "round $round: cars beside the committed ones"
  sql "call sa_validate( NULL, NULL, 'full' )" | grep -q "Ошибок не обнаружено" ||
    fail "round $round: the database does not validate"
  close_program "$main"
  "$D/Sybase/garagio-dbinit" --check "$db" --schema "$D/Sybase/garagio.sql" || fail "round $round: the check failed"
done
[ "$(sql "SELECT COUNT(*) FROM tblSprWorks")" = 0 ] || fail "the lock holder's row stayed"
echo "ok"

#!/usr/bin/env bash
# Takes the screenshots of the journal window as a user sees it: the program installed from a
# build into a temporary folder, its new journal filled by garagio-gendata, started under Xvfb and
# driven with xdotool; the screen is grabbed with imagemagick's import.
#   tests/journal/shoot_main_window.sh BUILD_DIR [OUT_DIR]
# OUT_DIR defaults to docs/screenshots. SCENES="main car-edit hotlist all-cars" takes only the scenes named;
# the guide's scenes are warning (the well-known password's warning at the start), user-admin,
# order, filter and new-name (the offer of a new make for the book; it adds a car, so it comes last).
set -euo pipefail
src="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "$1" && pwd)"
out="${2:-$src/docs/screenshots}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

if [ -z "${DISPLAY:-}" ] || [ "${SHOOT_INSIDE:-}" != 1 ]; then
  exec env SHOOT_INSIDE=1 xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$build" "$out"
fi
unset QT_QPA_PLATFORM

D="$(mktemp -d "${TMPDIR:-/tmp}/garagio-shoot-XXXXXX")"
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$D"
}
trap cleanup EXIT

cmake --install "$build" --prefix "$D" >/dev/null
"$D/garagioprep" "$D" >/dev/null
"$src/scripts/new-database.sh" "$D" >/dev/null
"$D/Sybase/garagio-gendata" -c "uid=DBA;pwd=SQL;dbf=$D/Data/garagio.data" --no-schema --cars 600 --seed 7 >/dev/null
printf '"UserName=DBA" "UserPwd=SQL" %s\r\n' "$(head -1 "$D/Garagio.addcmdline" | tr -d '\r')" >"$D/Garagio.addcmdline"
export XDG_RUNTIME_DIR="$D/run" XDG_CONFIG_HOME="$D/config"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"

window() {
  local id
  for _ in $(seq "${2:-300}"); do
    id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
press() { xdotool windowfocus --sync "$1"; xdotool key --clearmodifiers "$2"; }
# Grabs a window with its frame-less geometry into a file.
shoot() {
  local x y w h
  eval "$(xdotool getwindowgeometry --shell "$1" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/\1=/p')"
  sleep 1
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
  echo "$2"
}

(cd "$D" && exec ./Garagio) & pid=$!
scenes="${SCENES:-warning main car-edit hotlist all-cars user-admin order filter new-name}"
warning="$(window "Информация")"
case " $scenes " in *" warning "*) shoot "$warning" "$out/guide-password-warning.png" ;; esac
press "$warning" Return
main="$(window "Гаражио")"
xdotool windowmove --sync "$main" 0 0 windowsize --sync "$main" 1200 820
sleep 1
# A day with several cars, the second car current: all four grids hold rows.
press "$main" Up
press "$main" Up
press "$main" alt+2
press "$main" Down
sleep 1
for scene in $scenes; do
  case "$scene" in
    main) shoot "$main" "$out/main-window.png" ;;
    car-edit)
      press "$main" alt+2
      press "$main" ctrl+Return
      edit="$(window "Редактирование записи")"
      shoot "$edit" "$out/main-car-edit.png"
      press "$edit" Escape
      ;;
    hotlist)
      # A new work: Ctrl+Enter in the name cell opens the works' hot list under it.
      press "$main" alt+3
      press "$main" ctrl+Insert
      edit="$(window "Добавление записи")"
      press "$edit" ctrl+Return
      sleep 1
      eval "$(xdotool getwindowgeometry --shell "$edit" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/\1=/p')"
      import -window root -crop "$((WIDTH + 40))x$((HEIGHT + 260))+${X}+${Y}" +repage "$out/main-hotlist.png"
      echo "$out/main-hotlist.png"
      press "$edit" Escape
      press "$edit" Escape
      ;;
    all-cars)
      # The all-cars window filtered by a part of the number.
      press "$main" alt+5
      cars="$(window "Все автомобили")"
      xdotool windowmove --sync "$cars" 40 40 windowsize --sync "$cars" 1000 640
      sleep 1
      press "$cars" ctrl+n
      filter="$(window "Частичный фильтр")"
      xdotool windowfocus --sync "$filter"
      xdotool type --delay 50 "12"
      xdotool key --clearmodifiers Return
      sleep 1
      shoot "$cars" "$out/all-cars.png"
      press "$cars" ctrl+y
      press "$cars" Escape
      xdotool windowclose "$cars" 2>/dev/null || true
      ;;
    user-admin)
      # Настройки / Логин пользователя...: the menu opened by a click on its title.
      xdotool windowfocus --sync "$main"
      xdotool mousemove --window "$main" 273 9 click 1
      sleep 0.5
      xdotool key --clearmodifiers Down Down Return
      admin="$(window "Логин пользователя")"
      xdotool type --delay 50 "Мастер"
      shoot "$admin" "$out/guide-user-admin.png"
      press "$admin" Escape
      ;;
    order)
      # The cars' order dialog with the number chosen.
      press "$main" alt+2
      press "$main" ctrl+o
      order="$(window "Параметры сортировки")"
      shoot "$order" "$out/guide-order.png"
      press "$order" Escape
      ;;
    filter)
      # A filter by the current car's make (the field menu's "Фильтр по текущему"), then the dialog.
      press "$main" alt+2
      press "$main" Right
      press "$main" shift+F10
      sleep 0.5
      xdotool key --clearmodifiers Down Down Down Return
      sleep 1
      press "$main" ctrl+u
      filter="$(window "Параметры фильтрации")"
      shoot "$filter" "$out/guide-filter.png"
      press "$filter" Escape
      press "$main" ctrl+y
      ;;
    new-name)
      # A new car of a make the makes book lacks: after the record is written the program offers
      # to add the make to the book.
      press "$main" alt+2
      press "$main" ctrl+Insert
      edit="$(window "Добавление записи")"
      sleep 0.5
      xdotool type --delay 100 "A001AA"
      xdotool key --clearmodifiers Return
      xdotool type --delay 100 "Tesla"
      sleep 1
      # Owner, mileage and note to the OK button, which Enter then presses.
      for _ in 1 2 3 4 5; do xdotool key --clearmodifiers Return; sleep 0.4; done
      question="$(window "Вопрос")"
      press "$question" Return
      sleep 1
      question="$(window "Вопрос")"
      shoot "$question" "$out/guide-new-name.png"
      press "$question" Escape
      ;;
  esac
done

#!/usr/bin/env bash
# The installed program end to end: the install step into a fresh folder (cmake --install, the
# setup helper, the new database), then copies of the installed Garagio under Xvfb, driven from
# outside with xdotool and checked by their windows and files.
#   tests/app_program/program_e2e.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
src="$(cd "$(dirname "$0")/../.." && pwd)"

if [ -z "${DISPLAY:-}" ] || [ "${E2E_INSIDE:-}" != 1 ]; then
  # The first display number tried comes from the process number: runs started side by side (two
  # builds tested at once) would otherwise race for the same free number (xvfb-run reads its
  # options in order: -n before -a, so the search for a free number starts there). The server
  # must not reset when its last client leaves: the copies of the program start one after another,
  # and one that connects while the server resets finds no display.
  exec env E2E_INSIDE=1 xvfb-run -n $((100 + $$ % 400)) -a -s "-screen 0 1024x768x24 -noreset" "$0" "$@"
fi
unset QT_QPA_PLATFORM

D="$(mktemp -d "${TMPDIR:-/tmp}/garagio-e2e-XXXXXX")"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$D"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The installation.
cmake --install "$build" --prefix "$D" >/dev/null
"$D/garagioprep" "$D" >/dev/null
"$src/scripts/new-database.sh" "$D" >/dev/null
for f in Garagio libesqlgate70.so Sybase/libdblib7.so Data/garagio.data Garagio.addcmdline garagio.desktop garagio.svg \
         Licenses/SQLite.txt Licenses/Qt.txt Licenses/QtSvg.txt Licenses/libsodium.txt Licenses/glibc.txt \
         Licenses/libstdc++.txt Licenses/Liberation.txt Licenses/LGPL-3.txt Licenses/LGPL-2.1.txt Licenses/GPL-3.txt; do
  [ -e "$D/$f" ] || fail "the installation lacks $f"
done
grep -qx "Exec=\"$D/Garagio\"" "$D/garagio.desktop" || fail "the desktop entry does not start $D/Garagio"
readelf -d "$D/Garagio" | grep -q 'RUNPATH.*\[\$ORIGIN\]' || fail "Garagio has no RUNPATH \$ORIGIN"

# Under the sanitizers dlopen is called from the sanitizer's runtime, whose run path is not the
# program's: the installation folder is named to the loader (the plain build finds it by RUNPATH).
export LD_LIBRARY_PATH="$D${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export XDG_RUNTIME_DIR="$D/run" XDG_CONFIG_HOME="$D/config"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"

# Waits until a window with exactly this title exists and prints its id (at least 30 s, or as many
# tenths of a second as the second argument says).
window() {
  local id
  for _ in $(seq "${2:-300}"); do
    id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
count() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l; }
press() { xdotool windowfocus --sync "$1"; xdotool key --clearmodifiers "$2"; }
# Presses a key in a window until the window titled $3 comes up, and prints its id. xdotool types a
# letter the keyboard map lacks (a Cyrillic one in Xvfb's map) through a keycode it binds to the
# letter only for the moment of the press; a program that reads the changed map late sees a key
# without a letter and ignores it. Pressing again while the answer has not come is harmless: a
# press that lands after the answer came goes to a window the answer blocks.
press_until() {
  local id
  for _ in $(seq 10); do
    press "$1" "$2"
    id="$(window "$3" 50)" && { echo "$id"; return 0; }
  done
  return 1
}
# Waits until the process ends; fails unless it ended with exit code 0.
ended() {
  local rc=0
  for _ in $(seq 300); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1" || rc=$?
      [ "$rc" = 0 ] || fail "$2 ended with exit code $rc"
      return 0
    fi
    sleep 0.1
  done
  fail "$2 did not end"
}

# The first copy waits at its login.
(cd "$D" && exec ./Garagio) & first=$!; pids+=("$first")
login="$(window "Вход в программу")" || fail "the first copy shows no login"

# A second copy asks whether to start one more; No (the default) ends it without any window.
(cd "$D" && exec ./Garagio) & second=$!; pids+=("$second")
question="$(window "Внимание")" || fail "the second copy does not ask"
press "$question" Return
ended "$second" "the second copy"
[ "$(count "Вход в программу")" = 1 ] || fail "the second copy went on"

# Giving up the login ends the first copy: no marker, the settings written.
press "$login" Escape
ended "$first" "the first copy"
[ ! -e "$D/Garagio.goodend" ] || fail "a run that never connected left the clean-end marker"
head -1 "$D/Garagio.r" | grep -q KwtRegFile || fail "the settings store was not written"

# With the keys in the additional command line the program logs in by itself, warns about the
# well-known password and shows its main window; its end is clean.
printf '"UserName=DBA" "UserPwd=SQL" %s\r\n' "$(head -1 "$D/Garagio.addcmdline" | tr -d '\r')" >"$D/Garagio.addcmdline"
(cd "$D" && exec ./Garagio) & third=$!; pids+=("$third")
warning="$(window "Информация")" || fail "no warning about the well-known password"
press "$warning" Return
main="$(window "Гаражио")" || fail "no main window"
ask="$(press_until "$main" alt+Cyrillic_ve "Вопрос")" || fail "closing does not ask"
press "$ask" Return
ended "$third" "the program"
[ -e "$D/Garagio.goodend" ] || fail "the clean end left no marker"
echo "ok"

#!/usr/bin/env bash
# The installed program end to end: the install step into a fresh folder (cmake --install, the
# setup helper, the new database), then copies of the installed Garagio under Xvfb, driven from
# outside with xdotool and checked by their windows and files.
#   tests/app_program/program_e2e.sh BUILD_DIR
source "$(dirname "$0")/../e2e/lib.sh"

for f in Garagio libesqlgate70.so Sybase/libdblib7.so Data/garagio.data Garagio.addcmdline garagio.desktop garagio.svg \
         Licenses/SQLite.txt Licenses/Qt.txt Licenses/QtSvg.txt Licenses/libsodium.txt Licenses/glibc.txt \
         Licenses/libstdc++.txt Licenses/Liberation.txt Licenses/LGPL-3.txt Licenses/LGPL-2.1.txt Licenses/GPL-3.txt; do
  [ -e "$D/$f" ] || fail "the installation lacks $f"
done
grep -qx "Exec=\"$D/Garagio\"" "$D/garagio.desktop" || fail "the desktop entry does not start $D/Garagio"
readelf -d "$D/Garagio" | grep -q 'RUNPATH.*\[\$ORIGIN\]' || fail "Garagio has no RUNPATH \$ORIGIN"

# The first copy waits at its login.
start_program; first=$started
login="$(window "Вход в программу")" || fail "the first copy shows no login"

# A second copy asks whether to start one more; No (the default) ends it without any window.
start_program; second=$started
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
start_program; third=$started
warning="$(window "Информация")" || fail "no warning about the well-known password"
press "$warning" Return
main="$(window "Гаражио")" || fail "no main window"
ask="$(press_until "$main" alt+Cyrillic_ve "Вопрос")" || fail "closing does not ask"
press "$ask" Return
ended "$third" "the program"
[ -e "$D/Garagio.goodend" ] || fail "the clean end left no marker"
echo "ok"

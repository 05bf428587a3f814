# Sourced by the end-to-end scripts with the build folder as their first argument. Runs the calling
# script again inside its own Xvfb when it is not there yet, installs the program into a fresh
# temporary folder $D (cmake --install, the setup helper, the new database) and gives the steps a
# person takes: waiting for windows, pressing keys, typing, and looking at the screen and the
# database. Everything started is stopped and $D removed at exit (E2E_KEEP=1 keeps $D).
set -euo pipefail
build="$(cd "$1" && pwd)"
src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

if [ -z "${DISPLAY:-}" ] || [ "${E2E_INSIDE:-}" != 1 ]; then
  # The first display number tried comes from the process number: runs started side by side (two
  # builds tested at once) would otherwise race for the same free number (xvfb-run reads its
  # options in order: -n before -a, so the search for a free number starts there). The server
  # must not reset when its last client leaves: the copies of the program start one after another,
  # and one that connects while the server resets finds no display.
  exec env E2E_INSIDE=1 xvfb-run -n $((100 + $$ % 400)) -a -s "-screen 0 ${E2E_SCREEN:-1024x768}x24 -noreset" "$0" "$@"
fi
unset QT_QPA_PLATFORM

D="$(mktemp -d "${TMPDIR:-/tmp}/garagio-e2e-XXXXXX")"
pids=()
e2e_cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [ "${E2E_KEEP:-}" = 1 ] && echo "kept: $D" >&2 || rm -rf "$D"
}
trap e2e_cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The installation.
cmake --install "$build" --prefix "$D" >/dev/null
"$D/garagioprep" "$D" >/dev/null
"$src/scripts/new-database.sh" "$D" >/dev/null

# Under the sanitizers dlopen is called from the sanitizer's runtime, whose run path is not the
# program's: the installation folder is named to the loader (the plain build finds it by RUNPATH).
export LD_LIBRARY_PATH="$D${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export XDG_RUNTIME_DIR="$D/run" XDG_CONFIG_HOME="$D/config"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
chmod 700 "$XDG_RUNTIME_DIR"

# Starts the installed program in its folder; its process number is in $started.
start_program() {
  (cd "$D" && exec ./Garagio) &
  started=$!
  pids+=("$started")
}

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
# Waits until no window with this title is shown (30 s).
gone() {
  for _ in $(seq 300); do
    [ "$(count "$1")" = 0 ] && return 0
    sleep 0.1
  done
  return 1
}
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

# Cyrillic letters on spare keycodes of the X server's keyboard map, set before any copy of the
# program starts: xdotool then finds every letter in the map and never rebinds a keycode for the
# moment of a press, which a program reading the changed map late would lose.
e2e_cyrillic_keys() {
  local map="$D/keymap.xkb" extra="" i=0 k l
  local letters=(a be ve ghe de ie io zhe ze i shorti ka el em en o pe er es te u ef ha tse che sha shcha
                 hardsign yeru softsign e yu ya)
  xkbcomp -xkb "$DISPLAY" "$map" 2>/dev/null
  # The keycodes that no symbol uses, or only a multimedia key's (XF86...), which no script presses:
  # names (aliases resolved) to numbers, then the numbers that other symbols take.
  for k in $(awk '
      /^xkb_keycodes/ { s = "codes" } /^xkb_symbols/ { s = "symbols" } /^};/ { s = "" }
      s == "codes" && match($0, /^ *<[^>]+> *= *[0-9]+;/) { split($0, a, /[<> =;]+/); code[a[2]] = a[3] }
      s == "codes" && match($0, /^ *alias *<[^>]+> *= *<[^>]+>;/) { split($0, a, /[<> =;]+/); alias[a[3]] = a[4] }
      s == "symbols" && match($0, /key *<[^>]+>/) {
        n = substr($0, RSTART, RLENGTH); gsub(/key *<|>/, "", n); if (n in alias) n = alias[n]
        if (match($0, /\[[^]]*\]/)) { syms = substr($0, RSTART + 1, RLENGTH - 2); gsub(/XF86[A-Za-z0-9_]*|NoSymbol|[ ,]/, "", syms) }
        else syms = "x"
        if (syms != "") used[code[n]] = 1 }
      END { for (n in code) if (!(code[n] in used) && code[n] > 8) print code[n], n }' "$map" | sort -n | cut -d' ' -f2); do
    [ "$i" -lt ${#letters[@]} ] || break
    l="${letters[$i]}"
    extra+="    key <$k> { [ Cyrillic_$l, Cyrillic_${l^^} ] };"$'\n'
    i=$((i + 1))
  done
  [ "$i" = ${#letters[@]} ] || fail "the keyboard map has no room for the Cyrillic letters"
  awk -v extra="$extra" '/^xkb_symbols/ { s = 1 } s && /^};/ { printf "%s", extra; s = 0 } { print }' "$map" >"$map.new"
  xkbcomp -w 0 "$map.new" "$DISPLAY" 2>/dev/null
}
e2e_cyrillic_keys

# Types a text (Cyrillic too) into the window that has the focus.
type_text() { xdotool type --clearmodifiers --delay 40 -- "$1"; }

# The administrator's password as the journal has it now; a script that changes it sets this.
dba_pwd="${E2E_DBA_PWD:-SQL}"
# Runs a statement on the installed journal through the engine's own tool and prints the values it
# answers: one row a line, the columns parted by "|", blanks around each value dropped (nothing for
# a statement without a result). Fails when the tool does.
sql() {
  local out
  out="$("$D/Sybase/saisql" -c "uid=DBA;pwd=$dba_pwd;dbf=$D/Data/garagio.data" -e "$1")" || fail "saisql: $1"
  awk '/^\(строк: [0-9]+\)$/ { rows = 0 }
       rows { n = split($0, v, / \| /); line = ""
              for (i = 1; i <= n; i++) { gsub(/^ +| +$/, "", v[i]); line = line (i > 1 ? "|" : "") v[i] }
              print line }
       /^-+(\+-+)*$/ { rows = 1 }' <<<"$out"
}

# Saves the screen (or the window given as the second argument) as NN-NAME.png into the artefacts
# folder of the script, $build/e2e-artefacts/<script>, which is kept after the run.
artefacts="$build/e2e-artefacts/$(basename "$0" .sh)"
rm -rf "$artefacts"
mkdir -p "$artefacts"
shots=0
shot() {
  local file x y
  shots=$((shots + 1))
  file="$artefacts/$(printf '%02d' "$shots")-$1.png"
  if [ -n "${2:-}" ]; then
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$2" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$file"
  else
    import -window root "$file"
  fi
}

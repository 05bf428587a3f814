# Sourced by the shoot_*.sh scripts of this folder with their arguments BUILD_DIR [OUT_DIR]: sets
# `here`, `build` and `out` (default docs/screenshots), runs the calling script again inside Xvfb
# when it is not there yet, and makes an empty journal database $work/journal.db in a temporary
# folder `work` that is removed at exit.
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
out="${2:-$here/../../docs/screenshots}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

if [ -z "${DISPLAY:-}" ] || [ "${SHOOT_INSIDE:-}" != 1 ]; then
  exec env SHOOT_INSIDE=1 xvfb-run -a -s "-screen 0 1024x700x24" "$0" "$build" "$out"
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/garagio-shoot-XXXXXX")"
trap 'rm -rf "$work"' EXIT
"$build/bin/garagio-dbinit" "$work/journal.db" --schema "$here/../../app/garagio.sql" >/dev/null

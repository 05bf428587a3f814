#!/usr/bin/env bash
# Builds Garagio, installs it into a folder and starts it.
#   ./garagio.sh                  install into ${GARAGIO_HOME:-~/Garagio} and start the program
#   ./garagio.sh --install-only   install, but do not start the program
set -euo pipefail
cd "$(dirname "$0")"

start=1
[ "${1:-}" = "--install-only" ] && start=0

scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DGARAGIO_BUILD_TESTS=OFF -DGARAGIO_BUILD_BENCH=OFF >/dev/null
cmake --build build/release -j2

D=${GARAGIO_HOME:-$HOME/Garagio}
mkdir -p "$D"
D=$(cd "$D" && pwd)
cmake --install build/release --prefix "$D" >/dev/null
"$D/garagioprep" "$D"
scripts/new-database.sh "$D"
# The desktop's application menu finds the program through its entry.
apps=${XDG_DATA_HOME:-$HOME/.local/share}/applications
mkdir -p "$apps"
cp "$D/garagio.desktop" "$apps/garagio.desktop"
echo "Garagio установлен в $D"

[ $start -eq 1 ] || exit 0
cd "$D"
exec "$D/Garagio"

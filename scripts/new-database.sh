#!/usr/bin/env bash
# Creates the journal database of an installation folder when it has none yet.
# An existing database is never touched.
set -euo pipefail
D=$1
db="$D/Data/garagio.data"
[ -e "$db" ] && exit 0
mkdir -p "$D/Data"
if [ ! -x "$D/Sybase/garagio-dbinit" ]; then
  echo "Движок базы данных ещё не собран: база данных не создана."
  exit 0
fi
"$D/Sybase/garagio-dbinit" "$db"

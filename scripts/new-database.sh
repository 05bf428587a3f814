#!/usr/bin/env bash
# Creates the journal database of an installation folder when it has none yet: the engine's
# init tool makes the file with its catalogue and loads the journal schema through the engine.
# An existing database is never touched.
set -euo pipefail
D=$1
db="$D/Data/garagio.data"
[ -e "$db" ] && exit 0
mkdir -p "$D/Data"
if [ ! -x "$D/Sybase/garagio-dbinit" ] || [ ! -f "$D/Sybase/garagio.sql" ]; then
  echo "Движок базы данных ещё не собран: база данных не создана."
  exit 0
fi
"$D/Sybase/garagio-dbinit" "$db" --schema "$D/Sybase/garagio.sql"

#!/usr/bin/env bash
# Makes sure the installation folder holds a journal database the engine can open. Without one,
# the engine's init tool makes the file with its catalogue and loads the journal schema through
# the engine. A sound database is only brought to the schema's form where an older version made
# it otherwise (garagio-dbinit --upgrade: every row kept, a copy written beside it first). A file
# the engine cannot open is never kept in its place: it is moved aside with a message, and a new
# database is made only when the file holds no journal data (else the journal is to be restored
# from a backup copy).
set -euo pipefail
D=$1
db="$D/Data/garagio.data"
tool="$D/Sybase/garagio-dbinit"
schema="$D/Sybase/garagio.sql"
mkdir -p "$D/Data"
if [ ! -x "$tool" ] || [ ! -f "$schema" ]; then
  [ -e "$db" ] || echo "Движок базы данных ещё не собран: база данных не создана."
  exit 0
fi
if [ -e "$db" ] || [ -L "$db" ]; then
  status=0
  "$tool" --check "$db" --schema "$schema" || status=$?
  if [ $status -eq 0 ]; then
    # A sound database made by an older version: its tables and indexes brought to the schema
    # (after a copy beside it); one already in the schema's form is not touched.
    "$tool" --upgrade "$db" --schema "$schema"
    exit $?
  fi
  if [ $status -ne 3 ] && [ $status -ne 4 ]; then
    echo "Не удалось проверить базу данных $db (код $status): она оставлена как есть." >&2
    exit 1
  fi
  aside="$db.broken-$(date +%Y%m%d-%H%M%S)"
  for side in "" -wal -shm; do
    if [ -e "$db$side" ] || [ -L "$db$side" ]; then mv "$db$side" "$aside$side"; fi
  done
  if [ $status -eq 4 ]; then
    echo "База данных $db повреждена и может содержать данные журнала: файл перенесён в $aside." >&2
    echo "Новая база данных не создана. Восстановите журнал из резервной копии ($D/Reserv/1..7/garagio.data):" >&2
    echo "скопируйте её в $db и запустите установку ещё раз." >&2
    exit 1
  fi
  echo "Файл $db не был пригодной базой данных и не содержал данных журнала: он перенесён в $aside, создаётся новая база данных."
fi
"$tool" "$db" --schema "$schema"

#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests and benchmarks that need a database server.
#
#   scripts/pg-test-cluster.sh start [DIR]   makes a cluster in DIR (a new temporary folder when
#                                             not given), starts it on a local socket in DIR and
#                                             prints the line that points the tests at it:
#                                               export GARAGIO_TEST_SERVER='uid=...;pwd=...;links=tcpip{host=DIR;port=P}'
#   scripts/pg-test-cluster.sh stop DIR       stops it and removes DIR
#
# The server listens on no network address, only on its socket in DIR; its administrator
# (garagio_admin) logs in with a random password kept in DIR. PostgreSQL refuses to run as root:
# run as root, the script runs the server as the postgres user (or nobody).
set -euo pipefail

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "PostgreSQL не установлен (пакет postgresql): scripts/deps.sh установит его." >&2
  exit 1
fi

as_server() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u "$server_user" -- "$@"
  else
    "$@"
  fi
}

server_user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  if id postgres >/dev/null 2>&1; then server_user=postgres; else server_user=nobody; fi
fi

case "${1:-}" in
start)
  dir=${2:-}
  if [ -z "$dir" ]; then
    dir=$(mktemp -d "${TMPDIR:-/tmp}/garagio-pg-XXXXXX")
  fi
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  if [ "$(id -u)" -eq 0 ]; then chown "$server_user" "$dir"; fi
  chmod 700 "$dir"
  password=$(head -c 18 /dev/urandom | base64 | tr -d '/+=' | head -c 20)
  umask 077
  printf '%s\n' "$password" >"$dir/admin-password"
  if [ "$(id -u)" -eq 0 ]; then chown "$server_user" "$dir/admin-password"; fi
  as_server "$bindir/initdb" -D "$dir/data" -U garagio_admin --pwfile="$dir/admin-password" -E UTF8 \
    --locale=C --auth-local=scram-sha-256 --auth-host=reject >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
  # A port of its own, so that clusters of several checkouts never meet.
  port=$((20000 + RANDOM % 20000))
  # No durability is needed for a test cluster; small shared memory keeps several clusters side by
  # side on one machine.
  as_server "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 -o \
    "-k $dir -p $port -c listen_addresses= -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=100 -c shared_buffers=32MB" \
    start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
  echo "export GARAGIO_TEST_SERVER='uid=garagio_admin;pwd=$password;links=tcpip{host=$dir;port=$port}'"
  echo "export GARAGIO_TEST_SERVER_DIR='$dir'"
  ;;
stop)
  dir=${2:?"Использование: $0 stop ПАПКА"}
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_server "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null || true
  fi
  rm -rf "$dir"
  ;;
*)
  echo "Использование: $0 start [ПАПКА] | stop ПАПКА" >&2
  exit 2
  ;;
esac

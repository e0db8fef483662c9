#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the server tests, started and stopped by ctest fixtures.
#   postgres_fixture.sh start STATE_DIR   initdb in a new temporary folder, start on a free
#                                         loopback port, write the URL to STATE_DIR/url
#   postgres_fixture.sh restart STATE_DIR restart the cluster (fast: every connection is dropped)
#   postgres_fixture.sh stop STATE_DIR    stop the cluster and remove its folder
# As root the cluster runs as the postgres user (PostgreSQL refuses to run as root).
set -euo pipefail
action=${1:?start or stop}
state=${2:?state folder}
pgbin=${PGBIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)}
[ -x "$pgbin/initdb" ] || { echo "PostgreSQL não encontrado (PGBIN=$pgbin)" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

stop_cluster() {
  [ -f "$state/dir" ] || return 0
  local dir
  dir=$(cat "$state/dir")
  if [ -d "$dir/data" ]; then as_owner "$pgbin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true; fi
  rm -rf "$dir"
  rm -f "$state/dir" "$state/url"
}

case "$action" in
start)
  mkdir -p "$state"
  stop_cluster
  dir=$(mktemp -d /tmp/encomenda-pg.XXXXXX)
  echo "$dir" > "$state/dir"
  chmod 755 "$dir"
  if [ "$(id -u)" = 0 ]; then chown postgres: "$dir"; fi
  as_owner "$pgbin/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
  # A port another cluster holds makes the start fail: try the next few.
  base=$(( 20000 + ($$ % 20000) ))
  for port in $(seq "$base" $((base + 40))); do
    if as_owner "$pgbin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 20 \
         -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off -c max_connections=200" start >/dev/null 2>&1; then
      echo "postgresql://postgres@127.0.0.1:$port/postgres" > "$state/url"
      echo "PostgreSQL de teste em 127.0.0.1:$port ($dir)"
      exit 0
    fi
  done
  cat "$dir/server.log" >&2 || true
  echo "Não foi possível iniciar o PostgreSQL de teste." >&2
  exit 1
  ;;
restart)
  dir=$(cat "$state/dir")
  as_owner "$pgbin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -m fast -w -t 30 restart >/dev/null
  ;;
stop)
  stop_cluster
  ;;
*)
  echo "uso: $0 start|restart|stop STATE_DIR" >&2
  exit 2
  ;;
esac

#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the scale benchmarks, durable as in production (fsync on).
#   bench_postgres.sh start DIR   initdb in DIR, start on a free loopback port, print the URL
#   bench_postgres.sh stop DIR    stop the cluster and remove DIR
set -euo pipefail
action=${1:?start or stop}
dir=${2:?folder}
pgbin=${PGBIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n1)}
as_owner() { if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
case "$action" in
start)
  mkdir -p "$dir"
  chmod 755 "$dir"
  if [ "$(id -u)" = 0 ]; then chown postgres: "$dir"; fi
  as_owner "$pgbin/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1
  base=$(( 40000 + ($$ % 10000) ))
  for port in $(seq "$base" $((base + 40))); do
    if as_owner "$pgbin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 20 \
         -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c max_connections=100 -c shared_buffers=256MB" \
         start >/dev/null 2>&1; then
      echo "postgresql://postgres@127.0.0.1:$port/postgres"
      exit 0
    fi
  done
  exit 1
  ;;
stop)
  [ -d "$dir/data" ] && as_owner "$pgbin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
  ;;
esac

#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the ledger's tests on the club server.
#   postgresql-cluster.sh start STATE_DIR   initdb, then pg_ctl on a free port of 127.0.0.1
#   postgresql-cluster.sh stop STATE_DIR    stops it and removes its data
# STATE_DIR receives "port" and "password" for the tests (superuser "kegloria"). As root the
# server runs as the "postgres" user, with its data in a temporary folder of that user's own.
set -euo pipefail

action=$1
state=$2

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "PostgreSQL is not installed (Debian package postgresql)." >&2
  exit 1
fi

as_server() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

stop_cluster() {
  [ -f "$state/cluster" ] || return 0
  local cluster
  cluster=$(cat "$state/cluster")
  if [ -d "$cluster/data" ]; then
    as_server "$bindir/pg_ctl" -D "$cluster/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$cluster"
  rm -f "$state/cluster"
}

port_is_free() {
  ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

case "$action" in
start)
  mkdir -p "$state"
  stop_cluster
  cluster=$(mktemp -d /tmp/kegloria-postgresql.XXXXXX)
  echo "$cluster" >"$state/cluster"
  password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
  printf '%s\n' "$password" >"$cluster/pwfile"
  [ "$(id -u)" -eq 0 ] && chown -R postgres: "$cluster"
  chmod 700 "$cluster"
  as_server "$bindir/initdb" -D "$cluster/data" -U kegloria --pwfile="$cluster/pwfile" \
    --auth-local=trust --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 --no-sync >"$cluster/initdb.log" 2>&1 ||
    { cat "$cluster/initdb.log" >&2; exit 1; }
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    port=$((20000 + RANDOM % 20000))
    port_is_free "$port" || continue
    if as_server "$bindir/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 60 \
      -o "-p $port -k $cluster -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" \
      start >/dev/null; then
      printf '%s\n' "$port" >"$state/port"
      printf '%s\n' "$password" >"$state/password"
      chmod 600 "$state/password"
      echo "PostgreSQL for the tests on 127.0.0.1:$port"
      exit 0
    fi
    tail -n 5 "$cluster/server.log" >&2 || true
  done
  echo "PostgreSQL did not start." >&2
  exit 1
  ;;
stop)
  stop_cluster
  rm -f "$state/port" "$state/password"
  ;;
*)
  echo "usage: $0 start|stop STATE_DIR" >&2
  exit 2
  ;;
esac

#!/usr/bin/env bash
# with-postgres.sh TEST_PROGRAM [ARGS...]: runs a program against a PostgreSQL 15 cluster of its
# own, made in a temporary folder on a free loopback port and removed however the program ends.
# The program finds the cluster in FROSTWHEEL_TEST_DB (a postgresql:// URL of its maintenance
# database, on which each test makes a database of its own); the script exits with its status.
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 TEST_PROGRAM [ARGS...]" >&2
    exit 2
fi

PGBIN=${PGBIN:-/usr/lib/postgresql/15/bin}
for tool in initdb pg_ctl; do
    if [ ! -x "$PGBIN/$tool" ]; then
        echo "with-postgres.sh: $PGBIN/$tool is missing: install postgresql-15 (apt-get install postgresql-15)" >&2
        exit 1
    fi
done

# initdb and postgres refuse to run as root: the cluster is then the postgres user's.
as_pg() {
    if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# A short folder name: the socket's path must stay under about a hundred characters.
CLUSTER=$(mktemp -d /tmp/fwpg.XXXXXX)
chmod 755 "$CLUSTER"
[ "$(id -u)" = 0 ] && chown postgres: "$CLUSTER"

stop_cluster() {
    local status=$?
    if [ -f "$CLUSTER/data/postmaster.pid" ]; then
        as_pg "$PGBIN/pg_ctl" -D "$CLUSTER/data" -m immediate -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$CLUSTER"
    exit $status
}
trap stop_cluster EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

if ! as_pg "$PGBIN/initdb" -D "$CLUSTER/data" --auth=trust -U test --no-locale -E UTF8 --no-sync \
        >"$CLUSTER/initdb.log" 2>&1; then
    cat "$CLUSTER/initdb.log" >&2
    echo "with-postgres.sh: initdb failed" >&2
    exit 1
fi

# A port found free can be taken before the server binds it: try a few.
started=
for _ in 1 2 3 4 5; do
    PORT=$(free_port)
    if as_pg "$PGBIN/pg_ctl" -D "$CLUSTER/data" -w -t 30 -l "$CLUSTER/server.log" \
            -o "-p $PORT -k $CLUSTER -c listen_addresses=127.0.0.1 -c max_connections=300" start >/dev/null; then
        started=1
        break
    fi
done
if [ -z "$started" ]; then
    cat "$CLUSTER/server.log" >&2 || true
    echo "with-postgres.sh: the PostgreSQL server did not start" >&2
    exit 1
fi

export FROSTWHEEL_TEST_DB="postgresql://test@127.0.0.1:$PORT/postgres"
set +e
"$@"
status=$?
set -e
exit $status

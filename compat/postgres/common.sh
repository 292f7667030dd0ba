# shellcheck shell=bash disable=SC2034
# Shared settings of the compatibility-database scripts; sourced, not run.
# Work folder, port and socket folder can be overridden through the environment.

compat_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo_root=$(cd "$compat_dir/../.." && pwd)

PG_DIR=${LUMARA_PG_DIR:-$repo_root/.work/pg}
PG_PORT=${LUMARA_PG_PORT:-55432}
PG_DATABASE=lumara_demo

# Demo logins. They exist only in this private cluster, which listens on no TCP port, only on
# a socket in the socket folder that only the server account (and root) may open.
DEMO_USER=SCOTT
DEMO_PASSWORD=TIGER
DEMO_DBA_USER=LUMADBA
DEMO_DBA_PASSWORD=MANAGER

pg_bindir() {
    if [ -n "${LUMARA_PG_BIN:-}" ]; then echo "$LUMARA_PG_BIN"; return; fi
    local d
    for d in /usr/lib/postgresql/15/bin /usr/lib/postgresql/*/bin; do
        if [ -x "$d/pg_ctl" ]; then echo "$d"; return; fi
    done
    dirname "$(command -v pg_ctl)"
}
PG_BIN=$(pg_bindir)

# As root the server runs as the postgres system account, which is also the bootstrap superuser.
if [ "$(id -u)" -eq 0 ]; then
    PG_OS_USER=postgres
else
    PG_OS_USER=$(id -un)
fi

# The server account must reach its folder. A checkout that only root may enter (a private
# temporary folder, say) gets its cluster in a folder of its own under /var/tmp instead.
if [ "$(id -u)" -eq 0 ] && [ -z "${LUMARA_PG_DIR:-}" ] \
    && ! runuser -u "$PG_OS_USER" -- test -x "$repo_root"; then
    PG_DIR=/var/tmp/lumara-pg-$(printf '%s' "$repo_root" | md5sum | cut -c1-12)
fi
PG_SOCKET_DIR=${LUMARA_PG_SOCKET_DIR:-$PG_DIR}
PG_DATA=$PG_DIR/data
PG_LOG=$PG_DIR/server.log
PG_ODBC_DIR=$PG_DIR/odbc
# The client trace files of the demo (PDCLTPATH): explain and SQL catch read them.
PG_TRACE_DIR=$PG_DIR/trc

as_server_user() {
    if [ "$(id -u)" -eq 0 ]; then
        # From /, so the server account is never left in a folder it may not enter.
        (cd / && runuser -u "$PG_OS_USER" -- "$@")
    else
        "$@"
    fi
}

# psql as the bootstrap superuser over the socket (peer authentication).
admin_psql() {
    as_server_user "$PG_BIN/psql" -X -q -v ON_ERROR_STOP=1 -h "$PG_SOCKET_DIR" -p "$PG_PORT" \
        -U "$PG_OS_USER" "$@"
}

server_running() {
    [ -f "$PG_DATA/PG_VERSION" ] && as_server_user "$PG_BIN/pg_ctl" -D "$PG_DATA" status >/dev/null 2>&1
}

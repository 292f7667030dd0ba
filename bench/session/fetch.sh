#!/usr/bin/env bash
# Fetches 1,000,000 rows of three and of five columns through TluSQLQuery, and the same query
# on the same server through psql -At, the bare driver (no column bound; bound as TluSQLQuery
# binds, no value read), pyodbc and Qt's QODBC driver; prints times, ratios and peak memory.
# Build first: cmake --build <build> --target bench_session_fetch bench_session_raw_fetch
#              bench_session_qodbc
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=${LUMARA_BUILD_DIR:-$root/build}
runs=${RUNS:-3}
. bench/session/peers.sh
for b in "$fetch_bin" "$raw_bin"; do
    [ -x "$b" ] || { echo "fetch.sh: $b is not built" >&2; exit 1; }
done

compat/postgres/start
eval "$(compat/postgres/env)"
compat/postgres/bigtable
export PGUSER=$LUMARA_TEST_USER

for query in "SELECT ID, CODE, NAME FROM SCOTT.BIG_TABLE" "SELECT * FROM SCOTT.BIG_TABLE"; do
    run_peers "$query"
    echo
done

#!/usr/bin/env bash
# Fetches 1,000,000 rows of three columns through TluSQLQuery and through psql -At, the same
# query on the same server, and prints the time ratio (goal: at most 1.5).
# Build first: cmake --build <build> --target bench_session_fetch bench_session_raw_fetch
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=${LUMARA_BUILD_DIR:-$root/build}
bench=$build/bench/session/bench_session_fetch
raw=$build/bench/session/bench_session_raw_fetch
runs=${RUNS:-3}
for b in "$bench" "$raw"; do
    [ -x "$b" ] || { echo "fetch.sh: $b is not built" >&2; exit 1; }
done

compat/postgres/start
eval "$(compat/postgres/env)"
compat/postgres/bigtable

query="SELECT ID, CODE, NAME FROM SCOTT.BIG_TABLE"
export PGUSER=$LUMARA_TEST_USER

now() { date +%s.%N; }
best() { # command...: the fastest wall time of $runs runs, in seconds
    local b="" t0 t1 d
    for _ in $(seq "$runs"); do
        t0=$(now); "$@" >/dev/null; t1=$(now)
        d=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
        if [ -z "$b" ] || awk -v d="$d" -v b="$b" 'BEGIN { exit !(d < b) }'; then b=$d; fi
    done
    echo "$b"
}

rows=$("$bench" "$query" | sed -n 's/.*rows=\([0-9]*\).*/\1/p')
psql_rows=$(psql -X -At -c "$query" | wc -l)
[ "$rows" = "$psql_rows" ] || { echo "fetch.sh: row counts differ ($rows / $psql_rows)" >&2; exit 1; }

t_psql=$(best psql -X -At -c "$query")
t_lumara=$(best "$bench" "$query")
t_floor=$(best "$bench" --no-values "$query")
t_raw=$(best "$raw" "$query")
t_raw_nodeclare=$(best "$raw" "$query" "UseDeclareFetch=0")
printf 'rows:               %s\n' "$rows"
printf 'psql -At:           %.3f s\n' "$t_psql"
printf 'TluSQLQuery:        %.3f s\n' "$t_lumara"
printf 'driver alone:       %.3f s (rows fetched, no value read)\n' "$t_floor"
printf 'bare ODBC, unbound:  %.3f s (UseDeclareFetch=1, as configured)\n' "$t_raw"
printf 'bare ODBC, unbound:  %.3f s (UseDeclareFetch=0, for comparison)\n' "$t_raw_nodeclare"
awk -v l="$t_floor" -v p="$t_psql" 'BEGIN { printf "driver floor ratio: %.2f\n", l / p }'
awk -v l="$t_raw" -v p="$t_psql" 'BEGIN { printf "bare driver ratio:  %.2f\n", l / p }'
awk -v l="$t_lumara" -v p="$t_psql" 'BEGIN { printf "ratio (goal <= 1.5): %.2f\n", l / p }'

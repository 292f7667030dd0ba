#!/usr/bin/env bash
# 1,000,000 rows of three and of five columns into the result frame, against psql -At and
# the peers (the bare driver, TluSQLQuery, pyodbc and Qt's QODBC driver keeping every row) on
# the same query in the same run. Prints the time to the first rows (goal: under 100 ms and
# the same for a small result), the time to fetch every row and its ratio to psql (goal: at
# most 2.0), and the peak memory per row (goal: at most 120 bytes).
# Build first: cmake --build <build> --target bench_sqlexec_data bench_session_fetch
#              bench_session_raw_fetch bench_session_qodbc
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=${LUMARA_BUILD_DIR:-$root/build}
bench=$build/bench/sqlexec/bench_sqlexec_data
runs=${RUNS:-3}
. bench/session/peers.sh
for b in "$bench" "$fetch_bin" "$raw_bin"; do
    [ -x "$b" ] || { echo "data.sh: $b is not built" >&2; exit 1; }
done

compat/postgres/start
eval "$(compat/postgres/env)"
compat/postgres/bigtable
export PGUSER=$LUMARA_TEST_USER

small="SELECT * FROM SCOTT.DEPT"
field() { sed -n "s/.* $1=\([0-9.]*\).*/\1/p; s/^$1=\([0-9.]*\).*/\1/p" | head -1; }
less() { awk -v d="$1" -v b="$2" 'BEGIN { exit !(d < b) }'; }

for query in "SELECT ID, CODE, NAME FROM SCOTT.BIG_TABLE" "SELECT * FROM SCOTT.BIG_TABLE"; do
    best_all="" best_first="" out=""
    for _ in $(seq "$runs"); do
        line=$("$bench" "$query" 2>/dev/null)
        a=$(echo "$line" | field all_s)
        f=$(echo "$line" | field first_ms)
        if [ -z "$best_all" ] || less "$a" "$best_all"; then best_all=$a; out=$line; fi
        if [ -z "$best_first" ] || less "$f" "$best_first"; then best_first=$f; fi
    done
    small_first=$("$bench" "$small" 2>/dev/null | field first_ms)
    run_peers "$query" --keep
    rows=$(echo "$out" | field rows)
    [ "$rows" = "$peer_rows" ] || { echo "data.sh: row counts differ ($rows / $peer_rows)" >&2; exit 1; }
    report_line "result frame, every row" "$best_all" "" "$rows" "$t_psql"
    printf '  frame / psql (goal <= 2.0):                  %s\n' "$(ratio "$best_all" "$t_psql")"
    printf '  frame / TluSQLQuery:                         %s\n' "$(ratio "$best_all" "$t_lumara")"
    printf '  frame memory (goal <= 120):                  %s bytes per row\n' \
        "$(echo "$out" | field bytes_per_row)"
    printf '  first rows shown (goal < 100):               %.1f ms (DEPT: %.1f ms)\n' \
        "$best_first" "$small_first"
    echo
done

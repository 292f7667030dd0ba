#!/usr/bin/env bash
# SELECT * FROM the 1,000,000-row table into the result frame, against psql -At on the same
# query in the same run. Prints the time to the first rows (goal: under 100 ms and the same
# for a small result), the time to fetch every row and its ratio to psql (goal: at most 1.5),
# and the peak memory per row.
# Build first: cmake --build <build> --target bench_sqlexec_data [bench_session_fetch]
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=${LUMARA_BUILD_DIR:-$root/build}
bench=$build/bench/sqlexec/bench_sqlexec_data
runs=${RUNS:-3}
[ -x "$bench" ] || { echo "data.sh: $bench is not built" >&2; exit 1; }

compat/postgres/start
eval "$(compat/postgres/env)"
compat/postgres/bigtable

query="SELECT * FROM SCOTT.BIG_TABLE"
small="SELECT * FROM SCOTT.DEPT"
export PGUSER=$LUMARA_TEST_USER

now() { date +%s.%N; }
best_psql() {
    local b="" t0 t1 d
    for _ in $(seq "$runs"); do
        t0=$(now); psql -X -At -c "$query" >/dev/null; t1=$(now)
        d=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
        if [ -z "$b" ] || awk -v d="$d" -v b="$b" 'BEGIN { exit !(d < b) }'; then b=$d; fi
    done
    echo "$b"
}
field() { sed -n "s/.* $1=\([0-9.]*\).*/\1/p; s/^$1=\([0-9.]*\).*/\1/p" | head -1; }

best_all="" best_first="" out=""
for _ in $(seq "$runs"); do
    line=$("$bench" "$query")
    a=$(echo "$line" | field all_s)
    f=$(echo "$line" | field first_ms)
    if [ -z "$best_all" ] || awk -v d="$a" -v b="$best_all" 'BEGIN { exit !(d < b) }'; then best_all=$a; out=$line; fi
    if [ -z "$best_first" ] || awk -v d="$f" -v b="$best_first" 'BEGIN { exit !(d < b) }'; then best_first=$f; fi
done
small_first=$("$bench" "$small" | field first_ms)
t_psql=$(best_psql)
# The query layer alone (TluSQLQuery reading every value), when its benchmark is built: what the
# frame adds on top of it.
layer=$build/bench/session/bench_session_fetch
t_layer=""
if [ -x "$layer" ]; then
    for _ in $(seq "$runs"); do
        l=$("$layer" "$query" | sed -n 's/.*fetch_seconds=\([0-9.]*\).*/\1/p')
        if [ -z "$t_layer" ] || awk -v d="$l" -v b="$t_layer" 'BEGIN { exit !(d < b) }'; then t_layer=$l; fi
    done
fi
rows=$(echo "$out" | field rows)
psql_rows=$(psql -X -At -c "$query" | wc -l)
[ "$rows" = "$psql_rows" ] || { echo "data.sh: row counts differ ($rows / $psql_rows)" >&2; exit 1; }

printf 'rows:                          %s\n' "$rows"
printf 'first rows shown, big table:   %.1f ms (goal < 100)\n' "$best_first"
printf 'first rows shown, DEPT:        %.1f ms\n' "$small_first"
printf 'every row in the frame:        %.3f s\n' "$best_all"
printf 'psql -At:                      %.3f s\n' "$t_psql"
printf 'peak memory per row:           %s bytes\n' "$(echo "$out" | field bytes_per_row)"
awk -v l="$best_all" -v p="$t_psql" 'BEGIN { printf "fetch ratio (goal <= 1.5):     %.2f\n", l / p }'
awk -v b="$best_first" -v s="$small_first" 'BEGIN { printf "first-rows ratio big/small:    %.2f\n", b / s }'
if [ -n "$t_layer" ]; then
    printf 'query layer alone:             %.3f s\n' "$t_layer"
    awk -v l="$best_all" -v q="$t_layer" 'BEGIN { printf "frame / query layer:           %.2f\n", l / q }'
fi

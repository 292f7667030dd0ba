#!/usr/bin/env bash
# Lists 10,000 tables of one schema into the object list, and runs the same statement with
# psql -At on the same server; prints both times and the ratio (goal: at most 1.5).
# The object list's time covers the statement, filling the list and sorting it; psql's covers
# its whole run (connect, statement, printing). Build first: --target bench_objectlist
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=${LUMARA_BUILD_DIR:-$root/build}
bench=$build/bench/catalogue/bench_objectlist
runs=${RUNS:-3}
[ -x "$bench" ] || { echo "list.sh: $bench is not built" >&2; exit 1; }

compat/postgres/start
eval "$(compat/postgres/env)"
. compat/postgres/common.sh

compat/postgres/benchschema

out=$("$bench" "$LUMARA_TEST_DSN" "$LUMARA_TEST_DBA_USER" "$LUMARA_TEST_DBA_PASSWORD" BENCH "$runs")
statement=$(sed -n 's/^statement=//p' <<<"$out" | sed 's/ WITHOUT LOCK *$//')
rows=$(sed -n 's/^rows=//p' <<<"$out")
t_list=$(sed -n 's/^seconds=//p' <<<"$out")

now() { date +%s.%N; }
t_psql=""
for _ in $(seq "$runs"); do
  t0=$(now); psql_rows=$(psql -X -At -c "$statement" | wc -l); t1=$(now)
  d=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
  if [ -z "$t_psql" ] || awk -v d="$d" -v b="$t_psql" 'BEGIN { exit !(d < b) }'; then t_psql=$d; fi
done
[ "$rows" = "$psql_rows" ] || { echo "list.sh: row counts differ ($rows / $psql_rows)" >&2; exit 1; }

printf 'rows:                 %s\n' "$rows"
printf 'psql -At:             %.3f s\n' "$t_psql"
printf 'object list:          %.3f s\n' "$t_list"
awk -v l="$t_list" -v p="$t_psql" 'BEGIN { printf "ratio (goal <= 1.5):  %.2f\n", l / p }'

#!/usr/bin/env bash
# 100,000 rows into an 8-column table of the demo database: the test-data generator (rows in
# parameter arrays, committed every DataGenCommit = 50 rows as it runs), the same with one
# INSERT per row, and the server's own INSERT ... SELECT generate_series as the floor. Prints
# rows per second of each and the generator's time over the floor's (goal: at most 3.0).
# Build first: cmake --build <build> --target bench_tools_datagen
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=${LUMARA_BUILD_DIR:-$root/build}
bench=$build/bench/tools/bench_tools_datagen
rows=${ROWS:-100000}
runs=${RUNS:-3}
[ -x "$bench" ] || { echo "datagen.sh: $bench is not built" >&2; exit 1; }

compat/postgres/start >/dev/null
eval "$(compat/postgres/env)"

field() { sed -n "s/.* $1=\([0-9.]*\).*/\1/p" | head -1; }
best() { # mode: the fastest of the runs, as rows per second
    local mode=$1 top=0 line r
    for _ in $(seq "$runs"); do
        line=$("$bench" "$mode" "$rows")
        r=$(echo "$line" | field rows_per_s)
        if awk -v a="$r" -v b="$top" 'BEGIN { exit !(a > b) }'; then top=$r; fi
    done
    echo "$top"
}
series=$(best series)
array=$(best array)
single=$(best single)
printf 'rows: %s, 8 columns, commit every 50 rows (generator runs)\n' "$rows"
printf '  INSERT ... SELECT generate_series:   %10.0f rows/s\n' "$series"
printf '  generator, parameter arrays:         %10.0f rows/s\n' "$array"
printf '  generator, one INSERT per row:       %10.0f rows/s\n' "$single"
printf '  generator time / floor (goal <= 3.0): %.2f\n' "$(awk -v s="$series" -v a="$array" 'BEGIN { print s / a }')"
printf '  one INSERT per row / floor:           %.2f\n' "$(awk -v s="$series" -v a="$single" 'BEGIN { print s / a }')"

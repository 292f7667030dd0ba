#!/usr/bin/env bash
# 100,000 rows into an 8-column table of the demo database, in interleaved runs (RUNS, at
# least 5 for the goals): the test-data generator committing every DataGenCommit = 50 rows,
# the same rows as hand-written 50-row literal INSERTs each committed (the multi-row floor),
# the generator with DataGenCommit = 10000, the server's own INSERT ... SELECT generate_series
# (the floor of a run that commits at the end) and the generator one INSERT per row.
# Prints the medians of rows per second and of each run's time ratios; goals:
#   generator / multi-row floor <= 1.3, generator (commit 10000) / INSERT...SELECT floor <= 3.0.
# Build first: cmake --build <build> --target bench_tools_datagen
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=${LUMARA_BUILD_DIR:-$root/build}
bench=$build/bench/tools/bench_tools_datagen
rows=${ROWS:-100000}
runs=${RUNS:-5}
[ -x "$bench" ] || { echo "datagen.sh: $bench is not built" >&2; exit 1; }

compat/postgres/start >/dev/null
eval "$(compat/postgres/env)"
# Timed without the client trace, which explains each statement the session runs.
unset PDSQLTRACE PDCLTPATH PDUAPREPLVL

field() { sed -n "s/.* $1=\([0-9.]*\).*/\1/p" | head -1; }
rate() { # commit mode: rows per second of one run
    DATAGEN_COMMIT=$1 "$bench" "$2" "$rows" | field rows_per_s
}
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -a series multirow gen gen10k single ratio50 ratio10k
for i in $(seq "$runs"); do
    series[i]=$(rate 50 series)
    multirow[i]=$(rate 50 multirow)
    gen[i]=$(rate 50 generator)
    gen10k[i]=$(rate 10000 generator)
    single[i]=$(rate 50 single)
    ratio50[i]=$(awk -v f="${multirow[i]}" -v g="${gen[i]}" 'BEGIN { print f / g }')
    ratio10k[i]=$(awk -v f="${series[i]}" -v g="${gen10k[i]}" 'BEGIN { print f / g }')
    printf 'run %d: series %s, multirow %s, generator %s, generator (commit 10000) %s, single %s rows/s\n' \
        "$i" "${series[i]}" "${multirow[i]}" "${gen[i]}" "${gen10k[i]}" "${single[i]}"
done
med() { printf '%s\n' "$@" | median; }
printf 'rows: %s, 8 columns, %s interleaved runs, medians\n' "$rows" "$runs"
printf '  INSERT ... SELECT generate_series:        %10.0f rows/s\n' "$(med "${series[@]}")"
printf '  50-row literal INSERTs, each committed:   %10.0f rows/s\n' "$(med "${multirow[@]}")"
printf '  generator, commit every 50 rows:          %10.0f rows/s\n' "$(med "${gen[@]}")"
printf '  generator, commit every 10000 rows:       %10.0f rows/s\n' "$(med "${gen10k[@]}")"
printf '  generator, one INSERT per row (commit 50): %9.0f rows/s\n' "$(med "${single[@]}")"
printf 'generator / multi-row floor: %.2f\n' "$(med "${ratio50[@]}")"
printf 'generator (commit 10000) / INSERT...SELECT floor: %.2f\n' "$(med "${ratio10k[@]}")"

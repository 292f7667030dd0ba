#!/usr/bin/env bash
# One refresh of the live monitor on the demo database, timed on the user-interface thread:
# the whole refresh, its five listing commands, and the part after them (reading the listings
# and updating the four charts; goal: under 100 ms). The peer is the session, lock and RD area
# windows refreshing the same listings one after another.
# Build first: --target bench_monitor
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=${LUMARA_BUILD_DIR:-$root/build}
bench=$build/bench/admin/bench_monitor
runs=${RUNS:-3}
[ -x "$bench" ] || { echo "monitor.sh: $bench is not built" >&2; exit 1; }

compat/postgres/start
eval "$(compat/postgres/env)"

out=$("$bench" "$LUMARA_TEST_DSN" "$LUMARA_TEST_DBA_USER" "$LUMARA_TEST_DBA_PASSWORD" "$runs")
field() { sed -n "s/^$1=\([0-9.]*\).*/\1/p" <<<"$out"; }
refresh=$(field refresh_ms) commands=$(field commands_ms) charts=$(field charts_ms)
windows=$(field windows_ms)

printf 'monitor refresh:                   %9.1f ms\n' "$refresh"
printf '  listing commands:                %9.1f ms\n' "$commands"
printf '  listings into charts:            %9.1f ms (goal < 100 ms)\n' "$charts"
printf 'session, lock and RD area windows: %9.1f ms\n' "$windows"
awk -v r="$refresh" -v w="$windows" 'BEGIN { printf "ratio to the three windows:        %9.2f\n", r / w }'

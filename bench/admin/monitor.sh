#!/usr/bin/env bash
# One refresh of the live monitor on the demo database: its time on the user-interface thread
# (starting the helper program that runs the five listing commands, then the answer into the
# four charts; goal: under 100 ms) and its whole time until the charts show it. The peer is the
# session, lock and RD area windows refreshing the same listings, which they run on the
# user-interface thread.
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
gui=$(field gui_ms) whole=$(field whole_ms) windows=$(field windows_ms)
sed -n 's/^helper=/helper: /p' <<<"$out"

printf 'monitor refresh, interface thread: %9.1f ms (goal < 100 ms)\n' "$gui"
printf 'monitor refresh, until shown:      %9.1f ms\n' "$whole"
printf 'session, lock and RD area windows: %9.1f ms on the interface thread\n' "$windows"
awk -v r="$gui" -v w="$windows" 'BEGIN { printf "ratio, interface thread:           %9.4f\n", r / w }'

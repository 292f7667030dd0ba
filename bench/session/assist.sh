#!/usr/bin/env bash
# Code assist on a schema of 10,000 tables: the owner's objects and one table's columns, read by
# the dictionary statements and then from the session's name cache; prints both times and the
# ratio (goal: the cached request under 50 ms). Build first: --target bench_assist
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=${LUMARA_BUILD_DIR:-$root/build}
bench=$build/bench/session/bench_assist
[ -x "$bench" ] || { echo "assist.sh: $bench is not built" >&2; exit 1; }

compat/postgres/start
eval "$(compat/postgres/env)"
compat/postgres/benchschema

"$bench" "$LUMARA_TEST_DSN" "$LUMARA_TEST_DBA_USER" "$LUMARA_TEST_DBA_PASSWORD" BENCH "${RUNS:-3}"

#!/usr/bin/env bash
# What the binds cost psqlODBC on 1,000,000 rows of SCOTT.BIG_TABLE, in one run: psql -At, the
# bare driver with no column bound and bound as TluSQLQuery binds, then that bind with one
# class of columns bound as each other C type or left unbound. Prints the client CPU time
# each change adds or saves (or that the driver refuses it), the cheapest exact choice per
# class, and the lowest floor an exact bind policy can reach.
# Build first: cmake --build <build> --target bench_session_raw_fetch
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=${LUMARA_BUILD_DIR:-$root/build}
runs=${RUNS:-3}
. bench/session/peers.sh
[ -x "$raw_bin" ] || { echo "binds.sh: $raw_bin is not built" >&2; exit 1; }

compat/postgres/start >/dev/null
eval "$(compat/postgres/env)"
compat/postgres/bigtable
export PGUSER=$LUMARA_TEST_USER
query="SELECT * FROM SCOTT.BIG_TABLE"

# command...: the least client CPU time (user + system) of $runs runs, in seconds, or
# "refused" when the command fails. CPU time, not wall time: what a bind adds is the driver's
# own work in the client, and the client's CPU time is far less moved by the server's
# scheduling and the machine's other load than the wall time is.
best_cpu() {
    local b="" d out=/tmp/binds.$$.time
    for _ in $(seq "$runs"); do
        /usr/bin/time -o "$out" -f '%U %S' "$@" >/dev/null 2>&1 || { echo refused; return; }
        d=$(awk '{ printf "%.2f", $1 + $2 }' "$out")
        if [ -z "$b" ] || awk -v d="$d" -v b="$b" 'BEGIN { exit !(d < b) }'; then b=$d; fi
    done
    rm -f "$out"
    echo "$b"
}
all_none="text=none,int=none,dec=none,ts=none"
# class choice: TluSQLQuery's binds with that one class bound as choice instead.
swap() { echo "$policy_binds" | sed "s/$1=[a-z]*/$1=$2/"; }

t_psql=$(best psql -X -At -c "$query")
t_none=$(best "$raw_bin" --bind "$all_none" "$query")
t_policy=$(best "$raw_bin" --bind "$policy_binds" "$query")
c_policy=$(best_cpu "$raw_bin" --bind "$policy_binds" "$query")
x_psql() { awk -v a="$1" -v b="$t_psql" 'BEGIN { printf "%.2f", a / b }'; }
printf '%s  (best of %s)\n' "$query" "$runs"
printf '  %-44s %7.3f s\n' "psql -At" "$t_psql"
printf '  %-44s %7.3f s  %s x psql\n' "bare driver, no column bound" "$t_none" "$(x_psql "$t_none")"
printf '  %-44s %7.3f s  %s x psql  cpu %5.2f s\n' "bare driver, bound as TluSQLQuery binds" \
    "$t_policy" "$(x_psql "$t_policy")" "$c_policy"
echo "  one class bound otherwise (none: left unbound), client CPU against TluSQLQuery's binds:"
saved=0
for class_choices in "text:char wchar binary none" "int:native long char binary none" \
                     "dec:char wchar binary none" "ts:native char wchar binary none"; do
    class=${class_choices%%:*}
    ours=$(echo "$policy_binds" | sed "s/.*$class=\([a-z]*\).*/\1/")
    cheapest=$ours cheapest_delta=0
    for choice in ${class_choices#*:}; do
        [ "$choice" = "$ours" ] && continue
        c=$(best_cpu "$raw_bin" --bind "$(swap "$class" "$choice")" "$query")
        if [ "$c" = refused ]; then
            printf '    %-42s refused by the driver\n' "$class as $choice"
            continue
        fi
        delta=$(awk -v a="$c" -v b="$c_policy" 'BEGIN { printf "%.2f", a - b }')
        printf '    %-42s cpu %5.2f s  %+5.2f s\n' "$class as $choice" "$c" "$delta"
        # Leaving a class unbound is what it costs, not a choice: its values are not read.
        # A saving under 5 % of the whole is within the noise of best-of-runs CPU times.
        if [ "$choice" != none ] && awk -v a="$delta" -v b="$cheapest_delta" -v c="$c_policy" \
            'BEGIN { exit !(a < b && -a > 0.05 * c) }'; then
            cheapest=$choice cheapest_delta=$delta
        fi
    done
    printf '    -> %s: cheapest exact choice %s (%s now)\n' "$class" "$cheapest" "$ours"
    saved=$(awk -v s="$saved" -v d="$cheapest_delta" 'BEGIN { printf "%.2f", s + d }')
done
# The driver converts in the client while the server waits for its next fetch, so CPU time
# a bind saves is wall time saved.
floor=$(awk -v t="$t_policy" -v s="$saved" 'BEGIN { printf "%.3f", t + s }')
printf '  %-44s %7.3f s  %s x psql\n' "lowest floor of any exact bind policy" "$floor" \
    "$(x_psql "$floor")"

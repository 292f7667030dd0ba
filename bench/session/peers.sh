# Shared by fetch.sh and data.sh (sourced): runs a query through psql -At, the bare driver,
# TluSQLQuery and the peers pyodbc and Qt's QODBC on the same data source, and prints the
# times, their ratios and the peak memory per row. Needs build, runs and the database
# environment (compat/postgres/env) set by the caller.

session_bench=$build/bench/session
fetch_bin=$session_bench/bench_session_fetch
raw_bin=$session_bench/bench_session_raw_fetch
qodbc_bin=$session_bench/bench_session_qodbc
pyodbc_script=$root/bench/session/pyodbc_fetch.py
# The binds TluSQLQuery takes with psqlODBC in a UTF-8 locale (BindPolicyFor in odsql.cpp).
policy_binds="text=char,int=native,dec=char,ts=native"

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
peak_kb() { # command...: the peak resident memory of one run, in KiB
    /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1
}
# name seconds peak_kb rows psql_seconds: one line of the table
report_line() {
    awk -v n="$1" -v s="$2" -v k="$3" -v r="$4" -v p="$5" 'BEGIN {
        printf "  %-44s %7.3f s  %5.2f x psql", n, s, s / p
        if (k != "") printf "  %6.0f bytes/row peak", k * 1024 / r
        printf "\n" }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# query [keep]: every peer on the query; with keep the peers keep their rows (as a grid does).
run_peers() {
    local query=$1 keep=${2:-} rows psql_rows
    rows=$("$fetch_bin" "$query" | sed -n 's/.*rows=\([0-9]*\).*/\1/p')
    psql_rows=$(psql -X -At -c "$query" | wc -l)
    [ "$rows" = "$psql_rows" ] || { echo "row counts differ ($rows / $psql_rows)" >&2; return 1; }
    peer_rows=$rows
    t_psql=$(best psql -X -At -c "$query")
    t_raw=$(best "$raw_bin" "$query")
    t_bound=$(best "$raw_bin" --bind "$policy_binds" "$query")
    t_floor=$(best "$fetch_bin" --no-values "$query")
    t_lumara=$(best "$fetch_bin" "$query")
    t_pyodbc=$(best "$pyodbc_script" $keep "$query")
    t_qodbc=""
    [ -x "$qodbc_bin" ] && t_qodbc=$(best "$qodbc_bin" $keep "$query")
    printf '%s  (%s rows)\n' "$query" "$rows"
    report_line "psql -At" "$t_psql" "$(peak_kb psql -X -At -c "$query")" "$rows" "$t_psql"
    report_line "bare driver, no column bound" "$t_raw" "" "$rows" "$t_psql"
    report_line "bare driver, bound as TluSQLQuery binds" "$t_bound" "" "$rows" "$t_psql"
    report_line "TluSQLQuery, no value read" "$t_floor" "" "$rows" "$t_psql"
    report_line "TluSQLQuery, every value read" "$t_lumara" "$(peak_kb "$fetch_bin" "$query")" \
        "$rows" "$t_psql"
    report_line "pyodbc fetchmany(2000)${keep:+, rows kept}" "$t_pyodbc" \
        "$(peak_kb "$pyodbc_script" $keep "$query")" "$rows" "$t_psql"
    if [ -n "$t_qodbc" ]; then
        report_line "QODBC, forward only${keep:+, rows kept}" "$t_qodbc" \
            "$(peak_kb "$qodbc_bin" $keep "$query")" "$rows" "$t_psql"
    else
        echo "  QODBC: $qodbc_bin is not built (Qt6 Sql missing)"
    fi
    printf '  TluSQLQuery / bound driver (goal <= 1.10):   %s\n' "$(ratio "$t_lumara" "$t_bound")"
    printf '  pyodbc / TluSQLQuery (goal >= 3):            %s\n' "$(ratio "$t_pyodbc" "$t_lumara")"
    [ -n "$t_qodbc" ] &&
        printf '  QODBC / TluSQLQuery:                         %s\n' "$(ratio "$t_qodbc" "$t_lumara")"
    return 0
}

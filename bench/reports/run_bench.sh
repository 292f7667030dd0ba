#!/usr/bin/env bash
# Fills the shipped forms in one run with our report output and with openpyxl: the table
# definition report of a 500-column table and the object list report of 10,000 objects.
# Prints both times, the ratios and whether ours stays within the 2 s goal.
# usage: bench/reports/run_bench.sh [BUILD_DIR] [COLUMNS] [OBJECTS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
build="${1:-$root/build}"
columns="${2:-500}"
objects="${3:-10000}"
bench="$build/bench/reports/report_bench"
[ -x "$bench" ] || { echo "build the target report_bench in $build first" >&2; exit 1; }
python=/usr/bin/python3
"$python" -c "import openpyxl" 2>/dev/null || python=python3
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# Both files must hold the same values: count the cells with openpyxl's reader.
count() {
    "$python" - "$1" <<'PY'
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
print(sum(1 for row in wb.active.iter_rows(values_only=True) for v in row if v is not None))
PY
}

status=0
for kind in table list; do
    if [ $kind = table ]; then n=$columns form=tabledef.xlsx what="table definition, $columns columns"
    else n=$objects form=objlist.xlsx what="object list, $objects objects"; fi
    ours=$("$bench" $kind "$tmp/ours_$kind.xlsx" "$n")
    peer=$("$python" "$here/openpyxl_fill.py" $kind "$root/resources/xlsdef/$form" "$tmp/peer_$kind.xlsx" "$n")
    ours_cells=$(count "$tmp/ours_$kind.xlsx")
    peer_cells=$(count "$tmp/peer_$kind.xlsx")
    printf '%-36s lumara %6.3f s  openpyxl %6.3f s  ratio %5.1fx  cells %s / %s\n' \
        "$what:" "$ours" "$peer" "$(awk -v a="$ours" -v b="$peer" 'BEGIN { print b / (a > 0 ? a : 0.001) }')" \
        "$ours_cells" "$peer_cells"
    awk -v a="$ours" 'BEGIN { exit !(a <= 2.0) }' || { echo "  over the 2 s goal" >&2; status=1; }
    [ "$ours_cells" = "$peer_cells" ] || { echo "  cell counts differ" >&2; status=1; }
done
exit $status

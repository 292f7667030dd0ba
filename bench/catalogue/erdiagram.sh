#!/usr/bin/env bash
# The ER diagram of 200 tables (schema ERBENCH, made once in the compatibility database: eight
# columns each, 265 foreign keys) read from the dictionary, laid out with Graphviz and drawn
# whole; goal: layout and drawing together under 1 s. The peer is Graphviz's own dot program
# laying out the same graph and writing it as SVG (its whole run).
# Build first: --target bench_erdiagram
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=${LUMARA_BUILD_DIR:-$root/build}
bench=$build/bench/catalogue/bench_erdiagram
runs=${RUNS:-3}
[ -x "$bench" ] || { echo "erdiagram.sh: $bench is not built" >&2; exit 1; }
command -v dot >/dev/null || { echo "erdiagram.sh: Graphviz's dot is not installed (apt install graphviz)" >&2; exit 1; }

compat/postgres/start
eval "$(compat/postgres/env)"
. compat/postgres/common.sh

have=$(admin_psql -d "$PG_DATABASE" -tA -c "SELECT count(*) FROM pg_tables WHERE schemaname = 'erbench'")
if [ "$have" -lt 200 ]; then
  echo "erdiagram.sh: creating 200 tables in schema ERBENCH (once)"
  admin_psql -d "$PG_DATABASE" <<'SQL'
DO $$ BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'ERBENCH') THEN
    CREATE ROLE "ERBENCH" LOGIN;
  END IF;
END $$;
CREATE SCHEMA IF NOT EXISTS erbench AUTHORIZATION "ERBENCH";
SET ROLE "ERBENCH";
DO $$ BEGIN
  FOR i IN 1..200 LOOP
    EXECUTE format('CREATE TABLE IF NOT EXISTS erbench.e%s (id integer PRIMARY KEY, '
                   'parent_id integer, other_id integer, name varchar(40) NOT NULL, '
                   'note varchar(200), created date, amount decimal(10,2), flag char(1))',
                   lpad(i::text, 3, '0'));
    -- A tree of tables, and every third table pointing at the one before as well.
    IF i > 1 THEN
      EXECUTE format('ALTER TABLE erbench.e%s ADD CONSTRAINT fk_e%s_parent FOREIGN KEY '
                     '(parent_id) REFERENCES erbench.e%s (id)', lpad(i::text, 3, '0'),
                     lpad(i::text, 3, '0'), lpad((i / 2)::text, 3, '0'));
    END IF;
    IF i > 1 AND i % 3 = 0 THEN
      EXECUTE format('ALTER TABLE erbench.e%s ADD CONSTRAINT fk_e%s_other FOREIGN KEY '
                     '(other_id) REFERENCES erbench.e%s (id)', lpad(i::text, 3, '0'),
                     lpad(i::text, 3, '0'), lpad((i - 1)::text, 3, '0'));
    END IF;
  END LOOP;
END $$;
SQL
fi

dotfile=$(mktemp --suffix=.gv)
trap 'rm -f "$dotfile"' EXIT
out=$("$bench" "$LUMARA_TEST_DSN" "$LUMARA_TEST_DBA_USER" "$LUMARA_TEST_DBA_PASSWORD" ERBENCH "$dotfile" "$runs")
field() { sed -n "s/^$1=\([0-9.]*\).*/\1/p; s/.* $1=\([0-9.]*\).*/\1/p" <<<"$out" | head -1; }
load=$(field load_s) layout=$(field layout_s) draw=$(field draw_s)

now() { date +%s.%N; }
t_dot=""
for _ in $(seq "$runs"); do
  t0=$(now); dot -Tsvg "$dotfile" >/dev/null; t1=$(now)
  d=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')
  if [ -z "$t_dot" ] || awk -v d="$d" -v b="$t_dot" 'BEGIN { exit !(d < b) }'; then t_dot=$d; fi
done

sed -n 1p <<<"$out"
printf 'dictionary read:          %.3f s\n' "$load"
printf 'layout (Graphviz dot):    %.3f s\n' "$layout"
printf 'drawing:                  %.3f s\n' "$draw"
awk -v l="$layout" -v d="$draw" 'BEGIN { printf "layout + drawing:         %.3f s (goal < 1 s)\n", l + d }'
printf 'dot -Tsvg, same graph:    %.3f s\n' "$t_dot"
awk -v l="$layout" -v d="$draw" -v p="$t_dot" 'BEGIN { printf "ratio to dot -Tsvg:       %.2f\n", (l + d) / p }'

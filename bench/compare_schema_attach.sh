#!/usr/bin/env bash
# Attaching a PostgreSQL database of 1,000 tables with 10 columns each (a key, a unique column,
# nine other types): `vareru new` (LoadDB and saving the project) against SQLAlchemy's
# reflection of the same database (MetaData.reflect over psycopg2), in one run, with both times
# and their ratio. The target is vareru at least 5 times faster.
#   bench/compare_schema_attach.sh [path/to/vareru]
# Needs the test servers (scripts/start-test-servers) and python3-sqlalchemy,
# python3-psycopg2 (scripts/install-deps). The database vareru_bench1000 is made on the first
# run and kept. RUNS=n (default 1) takes the best of n runs of each.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench1000_tables.sh
source "$root/bench/bench1000_tables.sh"
bench1000_tool compare_schema_attach "${1:-}"
env_file=${VARERU_TEST_SERVERS:-/tmp/vareru-test-servers/servers.env}
[[ -f $env_file ]] || { echo "compare_schema_attach: start the test servers first (scripts/start-test-servers)" >&2; exit 2; }
# shellcheck disable=SC1090
source "$env_file"
python=/usr/bin/python3
$python -c 'import sqlalchemy, psycopg2' 2>/dev/null ||
  { echo "compare_schema_attach: python3-sqlalchemy and python3-psycopg2 are needed (scripts/install-deps)" >&2; exit 2; }
bench1000_pg compare_schema_attach

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/reflect.py" <<'PY'
import sys
from sqlalchemy import create_engine, MetaData
m = MetaData()
m.reflect(bind=create_engine(sys.argv[1]))
print(len(m.tables), sum(len(t.columns) for t in m.tables.values()))
PY

runs=${RUNS:-1}
best() {  # best COMMAND...: the best wall-clock time of $runs runs, in seconds
  local b="" start end
  for _ in $(seq "$runs"); do
    start=$EPOCHREALTIME
    "$@" > "$work/out.txt" 2> "$work/err.txt" || { cat "$work/err.txt" >&2; exit 1; }
    end=$EPOCHREALTIME
    b=$(awk -v s="$start" -v e="$end" -v b="$b" 'BEGIN { t = e - s; if (b == "" || t < b) b = t; print b }')
  done
  echo "$b"
}

cs="Driver={PostgreSQL Unicode};Server=$PG_HOST;Port=$PG_PORT;Database=$db;UID=$PG_USER;PWD=$PG_PASSWORD"
ours=$(best "$tool" new "$cs" -o "$work/bench.vpj")
grep -q '1000 tables, 0 views, 10000 fields' "$work/out.txt" || { echo "compare_schema_attach: vareru read:" >&2; head -3 "$work/out.txt" >&2; exit 1; }
theirs=$(best "$python" "$work/reflect.py" "postgresql+psycopg2://$PG_USER:$PG_PASSWORD@$PG_HOST:$PG_PORT/$db")
[[ $(cat "$work/out.txt") == "1000 10000" ]] || { echo "compare_schema_attach: SQLAlchemy read: $(cat "$work/out.txt")" >&2; exit 1; }
printf 'vareru new              : %8.2f s  (%s)\n' "$ours" "$tool"
printf 'SQLAlchemy reflect      : %8.2f s\n' "$theirs"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "vareru is %.1f times faster (target: at least 5)\n", b / a }'

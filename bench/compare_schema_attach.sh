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
tool=${1:-}
if [[ -z $tool ]]; then
  for candidate in "$root/build-release/app/vareru" "$root/build/app/vareru"; do
    [[ -x $candidate ]] && { tool=$candidate; break; }
  done
fi
[[ -n $tool && -x $tool ]] || { echo "compare_schema_attach: no vareru binary found; build one first" >&2; exit 2; }
env_file=${VARERU_TEST_SERVERS:-/tmp/vareru-test-servers/servers.env}
[[ -f $env_file ]] || { echo "compare_schema_attach: start the test servers first (scripts/start-test-servers)" >&2; exit 2; }
# shellcheck disable=SC1090
source "$env_file"
python=/usr/bin/python3
$python -c 'import sqlalchemy, psycopg2' 2>/dev/null ||
  { echo "compare_schema_attach: python3-sqlalchemy and python3-psycopg2 are needed (scripts/install-deps)" >&2; exit 2; }
pg_bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
export PGPASSWORD=$PG_PASSWORD
db=vareru_bench1000
psql_db() { "$pg_bin/psql" -X -q -h "$PG_HOST" -p "$PG_PORT" -U "$PG_USER" "$@"; }

if [[ $(psql_db -d postgres -tAc "SELECT count(*) FROM pg_database WHERE datname = '$db'") != 1 ]]; then
  echo "compare_schema_attach: creating $db (1,000 tables)..." >&2
  psql_db -d postgres -c "CREATE DATABASE $db"
  {
    echo "BEGIN;"
    for i in $(seq -w 1 1000); do
      echo "CREATE TABLE t$i (id serial PRIMARY KEY, name varchar(50) NOT NULL, code char(8) UNIQUE," \
           "qty integer, price numeric(10,2), ratio double precision, created timestamp, active boolean," \
           "notes text, ref_id bigint);"
    done
    echo "COMMIT;"
  } | psql_db -d "$db" -f - >/dev/null
fi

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

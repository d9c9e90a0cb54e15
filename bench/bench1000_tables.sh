# Sourced by the schema benchmarks (compare_schema_attach.sh, compare_sync_check.sh), which read
# 1,000 tables of 10 columns each (a key, a unique column, nine other types).

# bench1000_ddl: the SQL that makes the tables, as one transaction; PostgreSQL and SQLite both
# take it.
bench1000_ddl() {
  echo "BEGIN;"
  for i in $(seq -w 1 1000); do
    echo "CREATE TABLE t$i (id serial PRIMARY KEY, name varchar(50) NOT NULL, code char(8) UNIQUE," \
         "qty integer, price numeric(10,2), ratio double precision, created timestamp, active boolean," \
         "notes text, ref_id bigint);"
  done
  echo "COMMIT;"
}

# bench1000_tool SCRIPT [PATH]: sets tool to the vareru binary PATH, else to the one a build
# made (build-release first); stops SCRIPT when there is none.
bench1000_tool() {
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  tool=${2:-}
  if [[ -z $tool ]]; then
    for candidate in "$root/build-release/app/vareru" "$root/build/app/vareru"; do
      [[ -x $candidate ]] && { tool=$candidate; break; }
    done
  fi
  [[ -n $tool && -x $tool ]] || { echo "$1: no vareru binary found; build one first" >&2; exit 2; }
}

# bench1000_pg SCRIPT: sets db to vareru_bench1000 on the PostgreSQL test server (whose facts,
# PG_HOST and so on, are sourced), making it on the first run; it is kept for the next.
bench1000_pg() {
  local pg_bin
  pg_bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
  db=vareru_bench1000
  psql_db() { PGPASSWORD=$PG_PASSWORD "$pg_bin/psql" -X -q -h "$PG_HOST" -p "$PG_PORT" -U "$PG_USER" "$@"; }
  if [[ $(psql_db -d postgres -tAc "SELECT count(*) FROM pg_database WHERE datname = '$db'") != 1 ]]; then
    echo "$1: creating $db (1,000 tables)..." >&2
    psql_db -d postgres -c "CREATE DATABASE $db"
    bench1000_ddl | psql_db -d "$db" -f - >/dev/null
  fi
}

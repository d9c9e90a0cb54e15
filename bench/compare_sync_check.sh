#!/usr/bin/env bash
# Checking a project of 1,000 tables with 10 columns each against its unchanged database
# (`vareru sync --check`: load the project, read the schema again, compare) beside attaching
# the same database (`vareru new`: read the schema, save the project), in one run: SQLite, and
# PostgreSQL when the test servers run (scripts/start-test-servers; the database
# vareru_bench1000 is shared with compare_schema_attach.sh, made on the first run and kept).
# A check should cost about one schema read. Prints the best wall-clock and processor (user +
# system) seconds of RUNS runs (default 3) of each.
#   bench/compare_sync_check.sh [path/to/vareru]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench1000_tables.sh
source "$root/bench/bench1000_tables.sh"
bench1000_tool compare_sync_check "${1:-}"
command -v sqlite3 >/dev/null || { echo "compare_sync_check: sqlite3 is not installed (scripts/install-deps)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export VARERU_USER_REGISTRY=$work/user.reg VARERU_DOCUMENTS=$work/documents
runs=${RUNS:-3}

# best COMMAND...: "wall cpu", the best of $runs runs of each, in seconds; the command must exit
# 0 (a check that finds a difference exits 1 and stops the benchmark).
best() {
  local wall="" cpu="" start end t TIMEFORMAT='%U %S'
  for _ in $(seq "$runs"); do
    start=$EPOCHREALTIME
    t=$( { time "$@" > "$work/out.txt" 2> "$work/err.txt"; } 2>&1 ) || { cat "$work/out.txt" "$work/err.txt" >&2; exit 1; }
    end=$EPOCHREALTIME
    wall=$(awk -v s="$start" -v e="$end" -v b="$wall" 'BEGIN { t = e - s; if (b == "" || t < b) b = t; print b }')
    cpu=$(awk -v t="$t" -v b="$cpu" 'BEGIN { split(t, p, " "); s = p[1] + p[2]; if (b == "" || s < b) b = s; print b }')
  done
  echo "$wall $cpu"
}

# measure LABEL CONNECTION: attaches, checks the unchanged database, prints two lines.
measure() {
  local label=$1 conn=$2 attach check
  attach=$(best "$tool" new "$conn" -o "$work/bench.vpj")
  grep -q '1000 tables, 0 views, 10000 fields' "$work/out.txt" ||
    { echo "compare_sync_check: vareru read:" >&2; head -3 "$work/out.txt" >&2; exit 1; }
  check=$(best "$tool" sync "$work/bench.vpj" --check)
  grep -q 'The project matches its database.' "$work/out.txt" ||
    { echo "compare_sync_check: the check found:" >&2; head -5 "$work/out.txt" >&2; exit 1; }
  read -r aw ac <<< "$attach"
  read -r cw cc <<< "$check"
  printf '%-10s vareru new           : %6.2f s wall  %6.2f s cpu\n' "$label" "$aw" "$ac"
  printf '%-10s vareru sync --check  : %6.2f s wall  %6.2f s cpu  (%.2f x the attach)\n' "$label" "$cw" "$cc" \
    "$(awk -v a="$aw" -v c="$cw" 'BEGIN { print c / a }')"
}

bench1000_ddl | sqlite3 "$work/bench1000.db"
measure SQLite "$work/bench1000.db"

env_file=${VARERU_TEST_SERVERS:-/tmp/vareru-test-servers/servers.env}
if [[ -f $env_file ]]; then
  # shellcheck disable=SC1090
  source "$env_file"
  bench1000_pg compare_sync_check
  measure PostgreSQL "Driver={PostgreSQL Unicode};Server=$PG_HOST;Port=$PG_PORT;Database=$db;UID=$PG_USER;PWD=$PG_PASSWORD"
else
  echo "(PostgreSQL skipped: the test servers are not running)"
fi

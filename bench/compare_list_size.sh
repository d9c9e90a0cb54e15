#!/usr/bin/env bash
# The list page of a generated application over a table of 100 rows and over one of 1,000,000,
# in one run: SQLite, and PostgreSQL when the test server runs (scripts/start-test-servers). Each
# table is made into a project (vareru new), generated with the default package (vareru
# generate) and served (vareru serve); ab then asks each page 200 times, one client at a time,
# and the mean time per request is printed for the first page, a page in the middle, the last
# page, a quick search ("contains") and a search for one name through the search page's equals
# (an indexed column). A list fetches only the rows it shows and counts no further than it pages,
# so the first page should answer about as fast over both tables; a deep page pays the
# database's OFFSET, a search "contains" reads the whole table (no index serves LIKE '%x%'), and
# the equals search is answered by the index.
#   bench/compare_list_size.sh [path/to/vareru] [requests, default 200]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tool=${1:-}
requests=${2:-200}
if [[ -z $tool ]]; then
  for candidate in "$root/build-release/app/vareru" "$root/build/app/vareru"; do
    [[ -x $candidate ]] && { tool=$candidate; break; }
  done
fi
[[ -n $tool && -x $tool ]] || { echo "compare_list_size: no vareru binary found; build one first" >&2; exit 2; }
share=$(cd "$(dirname "$tool")/.." && pwd)/share/vareru
[[ -f $share/templates/default.zip ]] || { echo "compare_list_size: $share/templates/default.zip is missing; build first" >&2; exit 2; }
for p in ab sqlite3 curl; do
  command -v $p >/dev/null || { echo "compare_list_size: $p is not installed (scripts/install-deps)" >&2; exit 2; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export VARERU_USER_REGISTRY=$work/user.reg VARERU_DOCUMENTS=$work/documents VARERU_LIBRARY_DIR=$share
port=18760

# make_app NAME CONNECTION TABLE: a project over one table, generated into $work/NAME/site.
make_app() {
  local name=$1 conn=$2 table=$3
  mkdir -p "$work/$name"
  "$tool" new "$conn" -o "$work/$name/app.vpj" --name "$name" --tables "$table" --dest "$work/$name/site" \
    --template "$share/templates/default.zip" > "$work/$name/new.log" 2>&1 ||
    { cat "$work/$name/new.log" >&2; exit 1; }
  # The name column is searched with "equals" on the search page.
  printf '%s\r\n' 'Set p = CreateObject("vareru.DIZ")' 'p.Load WScript.Arguments(0)' 'Set t = p.db.Tables.Seq(1)' \
    't.TblSrchType = "BOTH"' 'Set f = t.Fields("name")' 'f.FldSearch = True : f.FldSrchOpr = "="' \
    'p.Save WScript.Arguments(0)' > "$work/$name/settings.vbs"
  "$tool" run "$work/$name/settings.vbs" "$work/$name/app.vpj" > "$work/$name/settings.log" 2>&1 ||
    { cat "$work/$name/settings.log" >&2; exit 1; }
  "$tool" generate "$work/$name/app.vpj" --overwrite all --template-changed update > "$work/$name/gen.log" 2>&1 ||
    { cat "$work/$name/gen.log" >&2; exit 1; }
}

# mean_ms URL: the mean milliseconds per request of $requests requests, one at a time.
mean_ms() {
  curl -s -o /dev/null "$1"  # the first request compiles the page
  ab -q -n "$requests" -c 1 "$1" 2>/dev/null | awk '/^Time per request:/ { print $4; exit }'
}

# measure LABEL NAME ROWS TABLE: serves $work/NAME/site and prints one line of figures.
measure() {
  local label=$1 name=$2 rows=$3 table=$4
  port=$((port + 1))
  "$tool" serve "$work/$name/site" --port "$port" --threads 2 > "$work/$name/serve.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/" && break; sleep 0.1; done
  local page=${table,,}_list.asp base="http://127.0.0.1:$port"
  local last=$(((rows + 19) / 20)) middle=$(((rows + 39) / 40))
  printf '%-10s %9s rows  first %7s ms  middle %7s ms  last %7s ms  contains %7s ms  equals %7s ms\n' \
    "$label" "$rows" "$(mean_ms "$base/$page")" "$(mean_ms "$base/$page?page=$middle")" \
    "$(mean_ms "$base/$page?page=$last")" "$(mean_ms "$base/$page?q=item+42")" "$(mean_ms "$base/$page?x_name=item+42")"
}

fill_sql() {  # TABLE ROWS: the statements that create and fill a table (SQLite and PostgreSQL)
  echo "CREATE TABLE $1 (id INTEGER PRIMARY KEY, name VARCHAR(60) NOT NULL, price NUMERIC(10,2), added DATE);"
  echo "CREATE INDEX ${1}_name ON $1 (name);"
}

echo "Building the SQLite tables..."
for spec in small:100 big:1000000; do
  name=${spec%%:*}; rows=${spec##*:}
  { fill_sql item "$rows"
    echo "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $rows)"
    echo "INSERT INTO item SELECT i, 'item ' || i, (i % 1000) / 10.0, date('2020-01-01', '+' || (i % 2000) || ' days') FROM n;"
  } | sqlite3 "$work/$name.db"
  make_app "sqlite-$name" "$work/$name.db" item
done
measure SQLite sqlite-small 100 item
measure SQLite sqlite-big 1000000 item

pg="Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=55432;Database=scratch;UID=vareru;PWD=vareru;"
if command -v psql >/dev/null && PGPASSWORD=vareru psql -h 127.0.0.1 -p 55432 -U vareru -d scratch -qc 'SELECT 1' >/dev/null 2>&1; then
  echo "Building the PostgreSQL tables..."
  for spec in small:100 big:1000000; do
    name=${spec%%:*}; rows=${spec##*:}
    { echo "DROP TABLE IF EXISTS bench_$name;"
      fill_sql "bench_$name" "$rows"
      echo "INSERT INTO bench_$name SELECT i, 'item ' || i, (i % 1000) / 10.0, DATE '2020-01-01' + (i % 2000) FROM generate_series(1, $rows) i;"
      echo "ANALYZE bench_$name;"
    } | PGPASSWORD=vareru psql -h 127.0.0.1 -p 55432 -U vareru -d scratch -q
    make_app "pg-$name" "$pg" "bench_$name"
  done
  measure PostgreSQL pg-small 100 bench_small
  measure PostgreSQL pg-big 1000000 bench_big
  PGPASSWORD=vareru psql -h 127.0.0.1 -p 55432 -U vareru -d scratch -qc 'DROP TABLE bench_small; DROP TABLE bench_big;'
else
  echo "PostgreSQL: the test server is not running (scripts/start-test-servers); skipped"
fi

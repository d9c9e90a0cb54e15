#!/usr/bin/env bash
# Serves the same page under `vareru serve` (ASP with ADO over SQLite) and under PHP 8's
# built-in server (PDO SQLite), in one run, and prints requests per second and latency with 1
# and 8 concurrent clients on loopback (wrk, bounded in time). The page lists 20 rows of the
# Chinook sample's Track table. Then it measures the memory an idle session costs: RSS growth of
# the server after 10,000 visitors each leave a session holding a short text.
#   bench/compare_php_serve.sh [path/to/vareru] [seconds per run, default 10]
# Use an optimised build for a meaningful figure (see bench/compare_lua.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tool=${1:-}
seconds=${2:-10}
if [[ -z $tool ]]; then
  for candidate in "$root/build-release/app/vareru" "$root/build/app/vareru"; do
    [[ -x $candidate ]] && { tool=$candidate; break; }
  done
fi
[[ -n $tool && -x $tool ]] || { echo "compare_php_serve: no vareru binary found; build one first" >&2; exit 2; }
for p in php wrk ab sqlite3; do
  command -v $p >/dev/null || { echo "compare_php_serve: $p is not installed (scripts/install-deps)" >&2; exit 2; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  # Each server runs in a process group of its own (php -S forks its workers): end the group.
  for pid in "${pids[@]}"; do kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
site=$work/site
mkdir -p "$site"
sqlite3 "$site/chinook.db" < "$root/data/chinook/Chinook_Sqlite.sql"

cat > "$site/list.asp" <<'ASP'
<%
Dim conn, rs
Set conn = Server.CreateObject("ADODB.Connection")
conn.Open "Provider=SQLite;Data Source=" & Server.MapPath("chinook.db")
Set rs = conn.Execute("SELECT TrackId, Name, Composer, UnitPrice FROM Track ORDER BY TrackId LIMIT 20")
%><!DOCTYPE html>
<html><head><title>Tracks</title></head><body><table>
<% Do Until rs.EOF %><tr><td><%= rs("TrackId") %></td><td><%= Server.HTMLEncode(rs("Name")) %></td><td><%= Server.HTMLEncode(rs("Composer") & "") %></td><td><%= rs("UnitPrice") %></td></tr>
<% rs.MoveNext
Loop
rs.Close
conn.Close %></table></body></html>
ASP
cat > "$site/list.php" <<'PHP'
<?php
$db = new PDO('sqlite:' . __DIR__ . '/chinook.db');
$rows = $db->query('SELECT TrackId, Name, Composer, UnitPrice FROM Track ORDER BY TrackId LIMIT 20');
?><!DOCTYPE html>
<html><head><title>Tracks</title></head><body><table>
<?php foreach ($rows as $r): ?><tr><td><?= $r['TrackId'] ?></td><td><?= htmlspecialchars($r['Name']) ?></td><td><?= htmlspecialchars((string)$r['Composer']) ?></td><td><?= $r['UnitPrice'] ?></td></tr>
<?php endforeach; ?></table></body></html>
PHP
cat > "$site/session.asp" <<'ASP'
<% Session("user") = "visitor" %>ok
ASP

cores=$(nproc)
setsid "$tool" serve "$site" --port 18431 --threads "$cores" >"$work/vareru.out" 2>/dev/null &
pids+=($!)
vareru_pid=$!
PHP_CLI_SERVER_WORKERS=$cores setsid php -S 127.0.0.1:18432 -t "$site" >/dev/null 2>&1 &
pids+=($!)
sleep 1.5
curl -sf http://127.0.0.1:18431/list.asp | grep -q '<td>1</td>' || { echo "compare_php_serve: the ASP page failed" >&2; exit 1; }
curl -sf http://127.0.0.1:18432/list.php | grep -q '<td>1</td>' || { echo "compare_php_serve: the PHP page failed" >&2; exit 1; }

run() {  # run URL CONNECTIONS -> "requests/s avg-latency p99-latency"
  local out
  out=$(wrk -t1 -c"$2" -d"${seconds}s" --latency "$1")
  local rps avg p99
  rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  avg=$(awk '/Latency/ && !/Distribution/ {print $2; exit}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  echo "$rps $avg $p99"
}

echo "A page listing 20 rows from SQLite; $cores cores; ${seconds}s per run"
printf '%-26s %12s %12s %12s\n' "server, clients" "requests/s" "avg latency" "p99 latency"
for c in 1 8; do
  read -r r a p < <(run http://127.0.0.1:18431/list.asp "$c")
  printf '%-26s %12s %12s %12s\n' "vareru serve, $c" "$r" "$a" "$p"
  read -r r a p < <(run http://127.0.0.1:18432/list.php "$c")
  printf '%-26s %12s %12s %12s\n' "php -S (PDO SQLite), $c" "$r" "$a" "$p"
done

rss() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }
ab -q -n 200 -c 4 http://127.0.0.1:18431/session.asp >/dev/null 2>&1
before=$(rss "$vareru_pid")
ab -q -n 10000 -c 4 http://127.0.0.1:18431/session.asp >/dev/null 2>&1
after=$(rss "$vareru_pid")
echo "Memory per idle session: $(( (after - before) * 1024 / 10000 )) bytes (RSS ${before} kB -> ${after} kB over 10,000 sessions)"

#!/usr/bin/env bash
# Builds a list page of ROWS rows (default 10000) under `vareru run` from the compiled
# template (what the generation run writes for a control) and the same loop in Lua 5.4, and
# prints the rows per second of both (processor time, best of three) and their ratio.
#   bench/compare_lua_page.sh [ROWS] [path/to/build]   (default: build-release, else build)
# Use an optimised build for a meaningful figure:
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release
#   ninja -C build-release vareru template_compile_bench
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rows=${1:-10000}
build=${2:-}
if [[ -z $build ]]; then
  for candidate in "$root/build-release" "$root/build"; do
    [[ -x $candidate/app/vareru && -x $candidate/bench/template_compile_bench ]] && { build=$candidate; break; }
  done
fi
[[ -n $build ]] || { echo "compare_lua_page: build vareru and template_compile_bench first" >&2; exit 2; }
command -v lua5.4 >/dev/null || { echo "compare_lua_page: lua5.4 is not installed (scripts/install-deps)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/template_compile_bench" --print-page "$rows" > "$work/page.vbs"
cat > "$work/page.lua" <<'LUA'
local rows = tonumber(arg[1])
local out, n = {}, 0
local function put(s) n = n + 1; out[n] = s end
put('<table class="list">\r\n')
for i = 1, rows do
  put('\r\n<tr class="')
  if i % 2 == 0 then put('even') else put('odd') end
  put('">\r\n  <td>') put(tostring(i)) put('</td><td>') put('Customer ' .. i) put('</td><td>')
  put(tostring(i * 3)) put('</td>\r\n</tr>\r\n')
end
put('\r\n</table>\r\n')
print(#table.concat(out))
LUA

# cpu_seconds COMMAND...: the best of three runs, in processor seconds.
source "$root/bench/best_of_three.sh"

vbs=$(cpu_seconds "$build/app/vareru" run "$work/page.vbs")
vbs_out=$(tr -d '\r' < "$work/out.txt")
lua=$(cpu_seconds lua5.4 "$work/page.lua" "$rows")
lua_out=$(cat "$work/out.txt")
[[ $vbs_out == "$lua_out" ]] || echo "compare_lua_page: page sizes differ: vareru $vbs_out, lua $lua_out" >&2
printf 'rows       : %d (page of %s bytes; processor time, program start included)\n' "$rows" "$vbs_out"
printf 'vareru run : %.3f s  %8.0f rows/s\n' "$vbs" "$(awk -v r="$rows" -v t="$vbs" 'BEGIN { print r / t }')"
printf 'lua5.4     : %.3f s  %8.0f rows/s\n' "$lua" "$(awk -v r="$rows" -v t="$lua" 'BEGIN { print r / t }')"
printf 'ratio      : %.1fx\n' "$(awk -v a="$vbs" -v b="$lua" 'BEGIN { print a / b }')"

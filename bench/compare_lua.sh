#!/usr/bin/env bash
# Runs the same loops (integer arithmetic, array elements) under `vareru run` and under lua5.4,
# side by side, and prints both times and their ratio. The target is a ratio of at most 10.
#   bench/compare_lua.sh [path/to/vareru]   (default: build-release/app/vareru, else build/app/vareru)
# Use an optimised build for a meaningful figure:
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release && ninja -C build-release vareru
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tool=${1:-}
if [[ -z $tool ]]; then
  for candidate in "$root/build-release/app/vareru" "$root/build/app/vareru"; do
    [[ -x $candidate ]] && { tool=$candidate; break; }
  done
fi
[[ -n $tool && -x $tool ]] || { echo "compare_lua: no vareru binary found; build one first" >&2; exit 2; }
command -v lua5.4 >/dev/null || { echo "compare_lua: lua5.4 is not installed (scripts/install-deps)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# seconds COMMAND...: the best of three runs, in seconds.
source "$root/bench/best_of_three.sh"

# compare NAME: times $work/NAME.vbs against $work/NAME.lua and checks they print the same.
compare() {
  local vbs vbs_out lua lua_out
  vbs=$(seconds "$tool" run "$work/$1.vbs")
  vbs_out=$(cat "$work/out.txt")
  lua=$(seconds lua5.4 "$work/$1.lua")
  lua_out=$(cat "$work/out.txt")
  [[ $vbs_out == "$lua_out" ]] || echo "compare_lua: $1: results differ: vareru $vbs_out, lua $lua_out" >&2
  printf '%-8s vareru run %.3f s   lua5.4 %.3f s   ratio %.1fx\n' "$1" "$vbs" "$lua" \
    "$(awk -v a="$vbs" -v b="$lua" 'BEGIN { print a / b }')"
}

# Integer arithmetic in a counted loop.
cat > "$work/loop.vbs" <<'VBS'
Dim i, s
s = 0
For i = 1 To 3000000 : s = s + i Mod 7 : Next
WScript.Echo s
VBS
cat > "$work/loop.lua" <<'LUA'
local s = 0
for i = 1, 3000000 do s = s + i % 7 end
print(s)
LUA

# Reading and writing array elements.
cat > "$work/array.vbs" <<'VBS'
Dim a(999), i, j, s
For i = 0 To 999 : a(i) = 0 : Next
For j = 1 To 3000 : For i = 0 To 999 : a(i) = a(i) + i Mod 7 : Next : Next
s = 0
For i = 0 To 999 : s = s + a(i) : Next
WScript.Echo s
VBS
cat > "$work/array.lua" <<'LUA'
local a = {}
for i = 0, 999 do a[i] = 0 end
for j = 1, 3000 do for i = 0, 999 do a[i] = a[i] + i % 7 end end
local s = 0
for i = 0, 999 do s = s + a[i] end
print(s)
LUA

echo "($tool; target: a ratio of at most 10x)"
compare loop
compare array

#!/usr/bin/env bash
# Runs the same integer loop under `vareru run` and under lua5.4, side by side, and prints both
# times and their ratio. The target is a ratio of at most 10.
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

# seconds COMMAND...: the best of three runs, in seconds.
source "$root/bench/best_of_three.sh"

vbs=$(seconds "$tool" run "$work/loop.vbs")
vbs_out=$(cat "$work/out.txt")
lua=$(seconds lua5.4 "$work/loop.lua")
lua_out=$(cat "$work/out.txt")
[[ $vbs_out == "$lua_out" ]] || echo "compare_lua: results differ: vareru $vbs_out, lua $lua_out" >&2
printf 'vareru run : %.3f s  (%s)\n' "$vbs" "$tool"
printf 'lua5.4     : %.3f s\n' "$lua"
printf 'ratio      : %.1fx (target: at most 10x)\n' "$(awk -v a="$vbs" -v b="$lua" 'BEGIN { print a / b }')"

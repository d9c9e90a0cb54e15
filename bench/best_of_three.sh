# Sourced by the comparison scripts: seconds COMMAND... runs the command three times with its
# output in $work/out.txt and prints the best time in seconds of processor time (user +
# system): on a shared machine the wall-clock time says more about the neighbours than about
# the program.
seconds() {
  local best="" t
  for _ in 1 2 3; do
    t=$( { TIMEFORMAT='%3U %3S'; time "$@" > "$work/out.txt" 2> "$work/err.txt"; } 2>&1 | awk '{ print $1 + $2 }')
    best=$(awk -v t="$t" -v b="$best" 'BEGIN { if (b == "" || t < b) b = t; print b }')
  done
  echo "$best"
}

# cpu_seconds COMMAND...: the same, counting the processor time the command used (user and
# system) rather than the wall clock, which other work on a busy machine stretches.
cpu_seconds() {
  local best="" t TIMEFORMAT='%U %S'
  for _ in 1 2 3; do
    t=$( { time "$@" > "$work/out.txt"; } 2>&1 )
    best=$(awk -v t="$t" -v b="$best" 'BEGIN { split(t, p, " "); s = p[1] + p[2]; if (b == "" || s < b) b = s; print b }')
  done
  echo "$best"
}

# Sourced by the comparison scripts: seconds COMMAND... runs the command three times with its
# output in $work/out.txt and prints the best wall-clock time in seconds.
seconds() {
  local best="" start end
  for _ in 1 2 3; do
    start=$EPOCHREALTIME
    "$@" > "$work/out.txt"
    end=$EPOCHREALTIME
    best=$(awk -v s="$start" -v e="$end" -v b="$best" 'BEGIN { t = e - s; if (b == "" || t < b) b = t; print b }')
  done
  echo "$best"
}

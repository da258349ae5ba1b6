# Sourced by the benchmark scripts: one row of the summary that scripts/bench prints at the end of its
# run. Nothing happens unless VORLAN_BENCH_SUMMARY names the file that collects the rows.
#
# bench_row <point> <ours s> <against> <theirs s> <goal>
#   against: what ours is measured against (a peer, a floor, or "target" for a fixed limit);
#   goal:    the largest ratio ours/theirs that meets it, with "<" for strictly below ("<1": faster than
#            the peer; "<=2": within twice the floor).
# A missing figure ("none") gives the row "no measurement" and a missed goal.
bench_row() {
  [ -n "${VORLAN_BENCH_SUMMARY:-}" ] || return 0
  local point=$1 ours=$2 against=$3 theirs=$4 goal=$5 ratio verdict
  if [ "$ours" = none ] || [ "$theirs" = none ] || [ -z "$ours" ] || [ -z "$theirs" ]; then
    ratio=none
    verdict="missed (no measurement)"
  else
    ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')
    if awk -v a="$ours" -v b="$theirs" -v g="$goal" 'BEGIN {
         r = a / b; strict = substr(g, 1, 2) != "<="; limit = substr(g, strict ? 2 : 3) + 0
         exit !(strict ? r < limit : r <= limit) }'; then
      verdict=met
    else
      verdict=missed
    fi
  fi
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$point" "$ours" "$against" "$theirs" "$ratio" "$goal" "$verdict" \
    >>"$VORLAN_BENCH_SUMMARY"
}

# bench_summary_table <file>: the rows as an aligned table, with how many goals were met.
bench_summary_table() {
  awk -F'\t' 'BEGIN {
      printf "%-48s %9s  %-26s %9s %7s %6s  %s\n", "point (seconds unless named)", "ours", "against", "theirs", "ratio", "goal", "verdict"
    }
    { printf "%-48s %9s  %-26s %9s %7s %6s  %s\n", $1, $2, $3, $4, $5, $6, $7; rows++; if ($7 == "met") met++ }
    END { printf "%d of %d goals met\n", met, rows }' "$1"
}

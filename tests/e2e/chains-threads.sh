#!/bin/sh
# vorlan-cli chains on one thread and on three: the same text. The drawing has 150 rings of 500
# vertices (formatted a batch at a time on every thread) and one of 70,000 between them (written
# straight out, as it goes).
set -eu
cli=$1
user=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk 'BEGIN {
  print "0\nSECTION\n2\nENTITIES"
  pi = atan2(0, -1)
  for (k = 0; k < 151; k++) {
    n = k == 75 ? 70000 : 500
    cx = (k % 15) * 140 + 70; cy = int(k / 15) * 140 + 70
    print "0\nLWPOLYLINE\n8\n0\n90\n" n "\n70\n1"
    for (i = 0; i < n; i++) {
      a = 2 * pi * i / n; r = 50 + 8 * sin(7 * a + k)
      printf "10\n%.4f\n20\n%.4f\n", cx + r * cos(a), cy + r * sin(a)
    }
  }
  print "0\nENDSEC\n0\nEOF"
}' >"$work/rings.dxf"
VORLAN_USER_PATH=$user VORLAN_THREADS=1 "$cli" chains "$work/rings.dxf" >"$work/one.json" 2>/dev/null
VORLAN_USER_PATH=$user VORLAN_THREADS=3 "$cli" chains "$work/rings.dxf" >"$work/three.json" 2>/dev/null
cmp "$work/one.json" "$work/three.json"
python3 -c 'import json, sys
chains = json.load(open(sys.argv[1]))["chains"]
print("chains %d, vertices %d" % (len(chains), sum(len(c["vertices"]) for c in chains)))' "$work/three.json"

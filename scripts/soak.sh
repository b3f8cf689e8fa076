#!/usr/bin/env bash
# A long run of seeded random play on the bundled content: frames per second, peak memory, errors logged and
# the live objects at every scene load and at the end.
#   scripts/soak.sh [frames] [seed]      (defaults: 200000 frames, seed 22)
set -euo pipefail
cd "$(dirname "$0")/.."

frames="${1:-200000}"
seed="${2:-22}"
case "$frames$seed" in
  *[!0-9]*|"") echo "usage: scripts/soak.sh [frames] [seed]   (whole numbers)" >&2; exit 2 ;;
esac

every=$(( frames / 20 > 0 ? frames / 20 : 1 ))  # twenty samples of the live objects over the run

bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j 4 --target korvane

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "soak: $frames frames, seed $seed, load average $(cut -d' ' -f1-3 /proc/loadavg)"
start=$(date +%s.%N)
status=0
/usr/bin/time -v -o "$work/time.txt" build/release/app/korvane run --content content --save-dir "$work/save" \
  --frames "$frames" --random-input "$seed" --live-every "$every" --quiet >"$work/out.txt" || status=$?
end=$(date +%s.%N)

errors=$(grep -c '^\[run\] error:' "$work/out.txt" || true)
rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/time.txt")
awk -v f="$frames" -v s="$start" -v e="$end" \
  'BEGIN { t = e - s; printf "soak: %.1f s, %.0f frames/s\n", t, (t > 0 ? f / t : 0) }'
echo "soak: peak memory ${rss:-?} KiB (maximum resident set size)"
echo "soak: errors logged: $errors"
# The live counts: at every scene load and every twentieth of the run (the first ten and the last twenty
# lines when there are more) and at the end.
grep '^\[run\] live:' "$work/out.txt" | awk '{ line[NR] = $0 } END {
  for (i = 1; i <= NR; ++i) if (i <= 10 || i > NR - 20) print "soak: " line[i]; else if (i == 11) print "soak: ..." }'
grep '^\[run\] error:' "$work/out.txt" | head -20 || true
if [ "$status" -ne 0 ]; then echo "soak: korvane exited $status" >&2; exit "$status"; fi
[ "$errors" -eq 0 ]

#!/usr/bin/env bash
# Long runs of seeded random play on the bundled content, one from a fresh install (missions) and one from a
# save with missions 0 to 2 won (the map, its popups and the dungeon): frames per second, peak memory, errors
# logged and the live objects at every scene load and at the end, for each.
#   scripts/soak.sh [frames] [seed]      (defaults: 200000 frames a run, seed 22)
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
failed=0
for leg in fresh map; do
  save="$work/$leg/save"
  mkdir -p "$save"
  if [ "$leg" = map ]; then
    for id in 0 1 2; do
      build/release/app/korvane save set "IsLevelCompleted$id" true --type bool --save-dir "$save" --content content >/dev/null
    done
    build/release/app/korvane save set LastOpenedLevelID 2 --type int --save-dir "$save" --content content >/dev/null
  fi
  echo "soak ($leg): $frames frames, seed $seed, load average $(cut -d' ' -f1-3 /proc/loadavg)"
  start=$(date +%s.%N)
  status=0
  /usr/bin/time -v -o "$work/$leg/time.txt" build/release/app/korvane run --content content --save-dir "$save" \
    --frames "$frames" --random-input "$seed" --live-every "$every" --quiet >"$work/$leg/out.txt" || status=$?
  end=$(date +%s.%N)

  out="$work/$leg/out.txt"
  errors=$(grep -c '^\[run\] error:' "$out" || true)
  rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$work/$leg/time.txt")
  awk -v f="$frames" -v s="$start" -v e="$end" -v l="$leg" \
    'BEGIN { t = e - s; printf "soak (%s): %.1f s, %.0f frames/s\n", l, t, (t > 0 ? f / t : 0) }'
  echo "soak ($leg): peak memory ${rss:-?} KiB (maximum resident set size)"
  echo "soak ($leg): scenes loaded: $(grep -o '^\[run\] scene loaded: [A-Za-z]* (Single)' "$out" | awk '{print $4}' | sort | uniq -c | tr -s ' ' | tr '\n' ',' | sed 's/,$//')"
  echo "soak ($leg): errors logged: $errors"
  # The live counts: at every scene load and every twentieth of the run (the first ten and the last twenty
  # lines when there are more) and at the end.
  grep '^\[run\] live:' "$out" | awk -v l="$leg" '{ line[NR] = $0 } END {
    for (i = 1; i <= NR; ++i) if (i <= 10 || i > NR - 20) print "soak (" l "): " line[i]; else if (i == 11) print "soak (" l "): ..." }'
  grep '^\[run\] error:' "$out" | head -20 || true
  if [ "$status" -ne 0 ]; then echo "soak ($leg): korvane exited $status" >&2; failed=1; fi
  if [ "$errors" -ne 0 ]; then failed=1; fi
done
[ "$failed" -eq 0 ]

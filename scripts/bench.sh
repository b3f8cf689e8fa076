#!/usr/bin/env bash
# Builds the release preset, runs every ratio benchmark in bench/ and prints one table of ratios against their
# goals, with the machine's load before and after (a ratio read on a busy machine says so).
#   scripts/bench.sh [--strict] [--only <binary-substring>] [harness flags, e.g. --ratio_pairs=21]
# --strict exits 1 when a median misses its goal. Any other flag goes to every benchmark binary.
set -euo pipefail
cd "$(dirname "$0")/.."

strict=0
only=""
pass=()
while (($#)); do
  case "$1" in
    --strict) strict=1 ;;
    --only) only="$2"; shift ;;
    *) pass+=("$1") ;;
  esac
  shift
done

cmake --preset release >/dev/null
targets=()
for src in bench/*_bench.cpp; do
  name="bench_$(basename "$src" .cpp)"
  [[ -n "$only" && "$name" != *"$only"* ]] && continue
  targets+=("$name")
done
cmake --build --preset release -j 4 --target "${targets[@]}"

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
lines=()
for name in "${targets[@]}"; do
  echo "== $name" >&2
  while IFS= read -r line; do
    [[ "$line" == RATIO\|* ]] && lines+=("$line")
    echo "$line" >&2
  done < <("build/release/bench/$name" --ratios_only "${pass[@]}")
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

echo
printf '%-48s %8s %15s %7s %12s %12s  %s\n' "ratio (ours / baseline)" "median" "min - max" "goal" "ours" "baseline" "verdict"
over=0
for line in "${lines[@]}"; do
  IFS='|' read -r _ name median low high goal pairs verdict ours baseline <<<"$line"
  [[ "$verdict" != ok ]] && over=1
  if [[ "$median" == - ]]; then
    printf '%-48s %8s %15s %6sx %12s %12s  %s\n' "$name" - - "$goal" - - "$verdict"
  else
    printf '%-48s %7.2fx %15s %6sx %12s %12s  %s\n' "$name" "$median" "$(printf '%.2f - %.2f' "$low" "$high")" \
      "$goal" "$ours" "$baseline" "$verdict"
  fi
done
echo "load average before: $load_before, after: $load_after ($(nproc) cores)"
if ((strict && over)); then exit 1; fi

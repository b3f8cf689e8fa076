#!/usr/bin/env bash
# Builds the release preset, runs every ratio benchmark in bench/ and prints one table of ratios against their
# goals, with the machine's load before and after (a ratio read on a busy machine says so).
#   scripts/bench.sh [--runs N] [--strict] [--only <binary-substring>] [harness flags, e.g. --ratio_pairs=21]
# Each binary runs N times (default 3): a ratio also moves with where a process's code and objects land in
# memory, so the table shows the median of the runs' medians and the spread over every pair of every run.
# --strict exits 1 when a median misses its goal. Any other flag goes to every benchmark binary.
set -euo pipefail
cd "$(dirname "$0")/.."

strict=0
runs=3
only=""
pass=()
while (($#)); do
  case "$1" in
    --strict) strict=1 ;;
    --runs) runs="$2"; shift ;;
    --only) only="$2"; shift ;;
    *) pass+=("$1") ;;
  esac
  shift
done

cmake --preset release >/dev/null
targets=()
for src in bench/*_bench.cpp; do
  grep -q 'KORVANE_BENCH_MAIN' "$src" || continue  # plain Google Benchmark programs have no ratios
  name="bench_$(basename "$src" .cpp)"
  [[ -n "$only" && "$name" != *"$only"* ]] && continue
  targets+=("$name")
done
cmake --build --preset release -j 4 --target "${targets[@]}"

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
lines=()
for name in "${targets[@]}"; do
  for ((run = 1; run <= runs; ++run)); do
    echo "== $name (run $run of $runs)" >&2
    while IFS= read -r line; do
      [[ "$line" == RATIO\|* ]] && lines+=("$line")
      echo "$line" >&2
    done < <("build/release/bench/$name" --ratios_only "${pass[@]}")
  done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

echo
printf '%s\n' "${lines[@]}" | awk -F'|' -v runs="$runs" '
  {
    name = $2
    if (!(name in goal)) { order[++count] = name; goal[name] = $6 }
    if ($3 == "-") { notRun[name] = 1; next }
    n[name]++; medians[name, n[name]] = $3
    if (!(name in low) || $4 < low[name]) low[name] = $4
    if (!(name in high) || $5 > high[name]) high[name] = $5
    ours[name] = $9; baseline[name] = $10
  }
  END {
    printf "%-56s %8s %15s %7s %12s %12s  %s\n", "ratio (ours / baseline)", "median", "min - max", "goal",
           "ours", "baseline", "verdict"
    over = 0
    for (i = 1; i <= count; ++i) {
      name = order[i]
      if (!(name in n)) { printf "%-56s %8s %15s %6.2fx %12s %12s  %s\n", name, "-", "-", goal[name], "-", "-", "NOT RUN"; over = 1; continue }
      k = n[name]
      for (a = 1; a <= k; ++a) v[a] = medians[name, a]
      for (a = 1; a <= k; ++a) for (b = a + 1; b <= k; ++b) if (v[b] < v[a]) { t = v[a]; v[a] = v[b]; v[b] = t }
      m = (k % 2) ? v[(k + 1) / 2] : (v[k / 2] + v[k / 2 + 1]) / 2
      verdict = (m <= goal[name]) ? "ok" : "OVER GOAL"
      if (m > goal[name]) over = 1
      printf "%-56s %7.2fx %15s %6.2fx %12s %12s  %s\n", name, m, sprintf("%.2f - %.2f", low[name], high[name]),
             goal[name], ours[name], baseline[name], verdict
    }
    printf "(median of %d runs; spread over all their pairs; ours/baseline: the last run'"'"'s time per iteration)\n", runs
    exit over
  }' && over=0 || over=1
echo "load average before: $load_before, after: $load_after ($(nproc) cores)"
if ((strict && over)); then exit 1; fi
exit 0

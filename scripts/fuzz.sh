#!/usr/bin/env bash
# Runs every fuzz harness for SECONDS each (default 60) under the fuzz preset (clang, libFuzzer, ASan, UBSan).
# Each harness mutates a scratch copy of its kept inputs (fuzz/corpus/<harness>); a crash is written to
# build/fuzz/crashes/<harness>/ and ends the script with a non-zero exit. Keep a crash that is fixed as a
# regression case: copy it into fuzz/corpus/<harness>/ with a name saying what it found.
#   scripts/fuzz.sh [SECONDS] [HARNESS...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true

bash scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${KORVANE_JOBS:-4}"

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  harnesses=(content_file field_reader save_file service_files text_cipher balance_tables input_script
             daytime_reply http_probe boot)
fi

failed=0
for h in "${harnesses[@]}"; do
  work="build/fuzz/corpus-work/$h"
  crashes="build/fuzz/crashes/$h"
  mkdir -p "$work" "$crashes"
  dict=()
  if [ "$h" != daytime_reply ] && [ "$h" != http_probe ] && [ "$h" != text_cipher ]; then
    dict=(-dict=fuzz/json.dict)  # JSON tokens: far more structure than byte mutation finds alone
  fi
  log="build/fuzz/$h.log"
  echo "fuzz: $h for ${seconds}s"
  if ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1" \
     KORVANE_FUZZ_HARNESS="$h" "build/fuzz/fuzz/korvane_fuzz" "$work" "fuzz/corpus/$h" "${dict[@]}" \
       -max_total_time="$seconds" -max_len=262144 -timeout=20 -rss_limit_mb=4096 -close_fd_mask=1 \
       -artifact_prefix="$crashes/" -print_final_stats=1 >"$log" 2>&1; then
    echo "fuzz: $h: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') executions, no crash"
  else
    echo "fuzz: $h: FAILED, see $log and $crashes/" >&2
    tail -n 30 "$log" >&2
    failed=1
  fi
done
exit $failed

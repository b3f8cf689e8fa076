#!/usr/bin/env bash
# Runs every fuzz harness for SECONDS each (default 60) under the fuzz preset (clang, libFuzzer, ASan, UBSan).
# Each harness mutates a scratch copy of its kept inputs (fuzz/corpus/<harness>); a crash is written to
# build/fuzz/crashes/<harness>/ and ends the script with a non-zero exit. Keep a crash that is fixed as a
# regression case: copy it into fuzz/corpus/<harness>/crash-<what it found>.
# KORVANE_FUZZ_SEED fixes the mutations' seed (CI sets it, so a run of the same code mutates the same way and a
# crash it finds is found again); unset, each run draws its own.
#   scripts/fuzz.sh [-j PARALLEL] [SECONDS] [HARNESS...]
set -euo pipefail
cd "$(dirname "$0")/.."

parallel=1
if [ "${1:-}" = "-j" ]; then parallel="$2"; shift 2; fi
seconds="${1:-60}"
shift || true

bash scripts/setup.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${KORVANE_JOBS:-$(nproc)}"

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  harnesses=(content_file field_reader save_file service_files text_cipher balance_tables input_script
             daytime_reply http_probe boot content_folder nav_build world_streamer tweens)
fi

fuzz_one() {
  local h="$1" work="build/fuzz/corpus-work/$1" crashes="build/fuzz/crashes/$1" log="build/fuzz/$1.log"
  mkdir -p "$work" "$crashes"
  local dict=() timeout=20
  # A build at the grid cap takes some 16 s under the sanitizers: bounded, not hung.
  if [ "$h" = nav_build ]; then timeout=60; fi
  case "$h" in
    daytime_reply|http_probe|text_cipher|nav_build|world_streamer|tweens) ;;
    *) dict=(-dict=fuzz/json.dict) ;;  # JSON tokens: far more structure than byte mutation finds alone
  esac
  if KORVANE_FUZZ_HARNESS="$h" ASAN_OPTIONS="detect_leaks=0:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1" \
     build/fuzz/fuzz/korvane_fuzz "$work" "fuzz/corpus/$h" "${dict[@]}" \
       -max_total_time="$seconds" -seed="${KORVANE_FUZZ_SEED:-0}" -max_len=262144 -timeout="$timeout" \
       -rss_limit_mb=4096 -close_fd_mask=1 -artifact_prefix="$crashes/" -print_final_stats=1 >"$log" 2>&1; then
    echo "fuzz: $h: $(grep -m1 'stat::number_of_executed_units' "$log" | grep -o '[0-9]*$') executions in ${seconds}s, no crash"
  else
    echo "fuzz: $h: FAILED, see $log and $crashes/" >&2
    tail -n 30 "$log" >&2
    return 1
  fi
}

echo "fuzz: ${#harnesses[@]} harnesses, ${seconds}s each, $parallel at a time"
failed=0
running=0
for h in "${harnesses[@]}"; do
  fuzz_one "$h" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit $failed

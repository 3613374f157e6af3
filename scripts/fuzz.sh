#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer in
# build-fuzz and runs each for the given number of seconds. A crash, a failed check or a
# sanitizer report ends the script with a non-zero status; the input that caused it is kept
# in build-fuzz/artifacts/.   usage: scripts/fuzz.sh [seconds-per-target]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build_dir=build-fuzz
targets=(profile_loader_fuzzer form_rules_fuzzer)

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]}" --parallel "$(nproc)"

mkdir -p "$build_dir/artifacts"
# Each target runs on a core of its own, side by side: the same fuzzing time each, in half the
# wall time on two cores.
run_target() {
  local target=$1
  local corpus=$build_dir/corpus/$target
  mkdir -p "$corpus"
  # The first directory collects new inputs; the committed seeds are only read.
  # -len_control=0: long documents from the start, not only after many short ones.
  # libFuzzer reports every new input; keep that in a file and show it only on a failure.
  "$build_dir/fuzz/$target" -max_total_time="$seconds" -len_control=0 \
    -dict=fuzz/profiles.dict -artifact_prefix="$build_dir/artifacts/$target-" \
    -print_final_stats=1 "$corpus" "fuzz/seeds/$target" >"$build_dir/$target.log" 2>&1
}

pids=()
for target in "${targets[@]}"; do
  echo "== $target: ${seconds}s"
  run_target "$target" &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  log=$build_dir/$target.log
  if ! wait "${pids[$i]}"; then
    tail -n 60 "$log"
    echo "$target failed; the input is in $build_dir/artifacts/" >&2
    failed=1
    continue
  fi
  echo "== $target:"
  grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$log"
done
exit "$failed"

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer + UndefinedBehaviorSanitizer
# and runs each for a short while from its seeds in fuzz/corpus/. New inputs go to a temporary
# folder, so the seeds stay as they are; a crash leaves its input in the build folder.
# Usage: bash scripts/fuzz.sh [BUILD_DIR] [SECONDS for fuzz_capture] [SECONDS for each other]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-fuzz}
capture_seconds=${2:-30}
other_seconds=${3:-5}
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ \
  -DVELMORA_WERROR=ON -DVELMORA_SANITIZE=address,undefined -DVELMORA_CORE_ONLY=ON \
  -DVELMORA_BUILD_FUZZ=ON -DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF
targets=(fuzz_capture fuzz_settings_file fuzz_hex_decode fuzz_base64 fuzz_compare fuzz_html_tokenizer
  fuzz_www_authenticate fuzz_remote_file)
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for target in "${targets[@]}"; do
  seconds=$other_seconds
  [ "$target" = fuzz_capture ] && seconds=$capture_seconds
  mkdir -p "$scratch/$target"
  seeds=()
  for folder in "$here/fuzz/corpus/$target" "$here/fuzz/corpus/${target#fuzz_}"; do
    [ -d "$folder" ] && seeds+=("$folder")
  done
  echo "== $target for ${seconds}s"
  (cd "$build" && "./fuzz/$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
    -print_final_stats=1 "$scratch/$target" "${seeds[@]}" 2>&1 | tail -n 12)
done

#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan, UBSan) and runs each for SECONDS
# (default 20) on a copy of its committed corpus. Exits non-zero when any
# target finds a crash, a leak, undefined behaviour or a hang; the input that
# did it is left in build/fuzz/artifacts/.
#   tests/fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-20}
shift || true
build=build/fuzz
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g -O1"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DWENDLE_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j"${JOBS:-2}" --target fuzz_all >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
mkdir -p "$build/artifacts"
status=0
for t in "${targets[@]}"; do
  work="$build/corpus/$t"
  mkdir -p "$work"
  seeds=tests/fuzz/corpus/$t
  [ -d "$seeds" ] || seeds=""
  echo "== $t ($seeds, ${seconds}s)"
  # New inputs go to the work corpus; the committed seeds stay as they are.
  if ! UBSAN_OPTIONS=print_stacktrace=1 "$build/bin/$t" -max_total_time="$seconds" -timeout=10 \
      -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" \
      "$work" $seeds 2>"$build/$t.log"; then
    echo "!! $t: finding (see $build/$t.log and $build/artifacts/)"
    grep -E "ERROR|runtime error|SUMMARY" "$build/$t.log" | head -5 || true
    status=1
  fi
  grep -E "stat::number_of_executed_units|cov: " "$build/$t.log" | tail -2 || true
done
exit $status

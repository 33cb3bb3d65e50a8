#!/usr/bin/env bash
# Builds everything and runs every test suite, against both engine builds; then the Python
# package's tests (pytest, with Debian's interpreter unless PYTHON names another); the WebAssembly
# builds, the JavaScript package and the viewer (scripts/test-js.sh); then the C++
# suites under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), the thread tests
# under ThreadSanitizer (build-tsan/), and a short run of each fuzz target under libFuzzer and
# under AFL++ (scripts/fuzz.sh). TARN_FUZZ_SECONDS sets the length of each libFuzzer run (default
# 45; the AFL++ runs take a third of it; 0 skips them all).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
python=${PYTHON:-/usr/bin/python3}
"$root/scripts/build.sh" -DPython3_EXECUTABLE="$python" -DTARN_BUILD_PYTHON=ON
ctest --test-dir "$root/build" --output-on-failure -j 2

echo "== Python package"
TARN_BUILD_DIR="$root/build" "$python" -m pytest -q -p no:cacheprovider "$root/python/tests"

echo "== WebAssembly builds, JavaScript package, viewer"
"$root/scripts/test-js.sh"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARN_SANITIZE=address,undefined -DTARN_BUILD_TOOLS=OFF -DTARN_BUILD_PYTHON=OFF >/dev/null
cmake --build "$root/build-asan" -j 2
# install_consumer builds a program without the sanitizers, which cannot load instrumented libraries.
ctest --test-dir "$root/build-asan" --output-on-failure -j 2 -E install_consumer

echo "== ThreadSanitizer"
cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTARN_SANITIZE=thread -DTARN_BUILD_TOOLS=OFF -DTARN_BUILD_PYTHON=OFF >/dev/null
cmake --build "$root/build-tsan" -j 2 --target reliability_tests_avx2 reliability_tests_scalar \
  host_tests
for backend in avx2 scalar; do
  "$root/build-tsan/tests/reliability_tests_$backend" --gtest_filter='Concurrency.*'
done
# Results destroyed on other threads than the ones that made them hand their memory across.
"$root/build-tsan/tests/host/host_tests" --gtest_filter='MemoryReuse.*'

seconds=${TARN_FUZZ_SECONDS:-45}
if ((seconds > 0)); then
  mkdir -p "$root/fuzz/corpus-work"
  # Each target under libFuzzer for the full time, then briefly under AFL++ (a third of it: its
  # build costs more than its run, and what it finds the libFuzzer runs start from next time).
  afl_seconds=$(((seconds + 2) / 3))
  for run in "libfuzzer parse $seconds" "libfuzzer differential $seconds" \
    "libfuzzer roundtrip $seconds" "afl parse $afl_seconds" "afl differential $afl_seconds"; do
    read -r engine target length <<<"$run"
    echo "== fuzz $target under $engine, $length s"
    log="$root/fuzz/corpus-work/$engine-$target.log"
    if ! "$root/scripts/fuzz.sh" --engine "$engine" "$target" "$length" >"$log" 2>&1; then
      tail -n 60 "$log"
      echo "fuzz $target under $engine failed; full log in $log"
      exit 1
    fi
    grep -E '^#[0-9]+[[:space:]]+DONE|^stat::' "$log"
  done
fi

#!/usr/bin/env bash
# Builds a fuzz target (clang, AddressSanitizer and UndefinedBehaviorSanitizer) and runs it for a
# given time under libFuzzer or AFL++, from the same sources and seeds.
#
#   scripts/fuzz.sh [--engine libfuzzer|afl] TARGET SECONDS [engine options...]
#
#   --engine   libfuzzer (default; built in build-fuzz/) or afl (AFL++'s afl-fuzz, the target
#              built with afl-clang-fast++ and the same sanitizers, in build-fuzz-afl/)
#   TARGET     parse         any bytes, any flags, small capacities (fuzz/parse_target.cpp)
#              differential  the vector and the scalar build give identical records
#              roundtrip     a random edit script, written and read back, gives the edited record
#   SECONDS    60 for a smoke run; 3600 or more for a long session
#
# Examples: scripts/fuzz.sh differential 3600
#           scripts/fuzz.sh parse 600 -jobs=2 -workers=2
#           scripts/fuzz.sh --engine afl parse 3600
#
# The committed seeds (fuzz/corpus) are only read; inputs found are kept in fuzz/corpus-work/TARGET
# (not committed), which both engines read and add to. A fault ends the run with status 1 and
# leaves its reproducer in fuzz/findings/; replay it with: build-fuzz/fuzz/fuzz_TARGET FILE (either
# engine's build reads a file given as argument), and copy it into fuzz/corpus so that the tests
# parse it from then on. Runs may be started together, with any targets and engines: each build
# directory is configured and built by one run at a time, and each AFL++ run has its own output.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
engine=libfuzzer
if [[ ${1:-} == --engine ]]; then
  engine=${2:-}
  shift 2 || true
fi
if [[ $# -lt 2 || ! $1 =~ ^(parse|differential|roundtrip)$ || ! $2 =~ ^[0-9]+$ ||
  ! $engine =~ ^(libfuzzer|afl)$ ]]; then
  sed -n '5,16p' "$0" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2

"$root/scripts/install-deps.sh"
if [[ $engine == afl ]]; then
  build="$root/build-fuzz-afl"
  compilers=(CC=afl-clang-fast CXX=afl-clang-fast++)
else
  build="$root/build-fuzz"
  compilers=(CC=clang CXX=clang++)
fi
# One configure and build at a time per build directory: two runs configuring the same tree at
# once break each other's CMake files. The lock is released when the build is done (or the run
# killed), before the fuzzing.
mkdir -p "$build"
(
  flock 9
  env "${compilers[@]}" cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_BUILD_FUZZ=ON \
    -DTARN_BUILD_TESTS=OFF -DTARN_BUILD_TOOLS=OFF -DTARN_BUILD_PYTHON=OFF >/dev/null
  cmake --build "$build" -j 2 --target "fuzz_$target"
) 9>"$build/.fuzz-build.lock"

work="$root/fuzz/corpus-work/$target"
findings="$root/fuzz/findings"
mkdir -p "$work" "$findings"

if [[ $engine == libfuzzer ]]; then
  exec "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -max_len=8192 \
    -dict="$root/fuzz/osu.dict" -artifact_prefix="$findings/" -print_final_stats=1 \
    "$@" "$work" "$root/fuzz/corpus"
fi

# AFL++ reads one seed directory and writes its own output tree: a fresh one per run, under
# fuzz/corpus-work, so that runs started together do not share it.
run=$(mktemp -d "$root/fuzz/corpus-work/afl-$target.XXXXXX")
# Removed at the end, and when the run is interrupted or killed (but with SIGKILL) once afl-fuzz
# has ended: removed under it, its last writes would fail.
afl=""
trap 'if [[ -n $afl ]]; then kill "$afl" 2>/dev/null; wait "$afl"; fi; rm -rf "$run"' EXIT
trap 'exit 130' INT TERM
mkdir "$run/seeds"
find "$root/fuzz/corpus" -maxdepth 1 -type f -exec cp -t "$run/seeds/" {} +
find "$work" -maxdepth 1 -type f -size -8193c -exec cp -t "$run/seeds/" {} +
# No screen, no CPU binding or frequency checks (shared machines, containers); a core pattern that
# pipes to a handler only delays crash reports.
export AFL_NO_UI=1 AFL_SKIP_CPUFREQ=1 AFL_NO_AFFINITY=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1
# The sanitizers report a fault by aborting, which AFL++ counts as a crash.
export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:symbolize=0
status=0
afl-fuzz -V "$seconds" -t 10000 -x "$root/fuzz/osu.dict" -i "$run/seeds" -o "$run/out" "$@" \
  -- "$build/fuzz/fuzz_$target" &
afl=$!
wait "$afl" || status=$?
afl=""
out="$run/out/default"
if [[ -f $out/fuzzer_stats ]]; then
  grep -E '^(execs_done|execs_per_sec|corpus_count|saved_crashes|saved_hangs) ' \
    "$out/fuzzer_stats" | sed 's/^/stat::afl_/'
fi
# What AFL++ found goes to the shared work corpus, for either engine's next run.
for file in "$out"/queue/id:*; do
  [[ -f $file ]] && cp "$file" "$work/afl-$(sha1sum "$file" | cut -c1-16)"
done
crashes=0
for file in "$out"/crashes/id:* "$out"/hangs/id:*; do
  [[ -f $file ]] || continue
  kind=$([[ $file == */hangs/* ]] && echo timeout || echo crash)
  cp "$file" "$findings/$kind-afl-$target-$(sha1sum "$file" | cut -c1-16)"
  crashes=$((crashes + 1))
done
if ((crashes)); then
  echo "afl: $crashes fault(s) found; reproducers in $findings/" >&2
  exit 1
fi
exit "$status"

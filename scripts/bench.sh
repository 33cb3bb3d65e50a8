#!/usr/bin/env bash
# Builds the benchmarks in build-bench/ (Release, tests off), writes the generated corpus and runs
# every input kind through the vector build, the scalar build, the plain baseline parser and the
# memchr floor in one run, then prints a table of MB/s and lines/s with the ratios.
#
#   scripts/bench.sh                 full run (about two to three minutes)
#   scripts/bench.sh --quick         smoke run on a small corpus (a few seconds)
#   scripts/bench.sh --prepare-only  build and write the corpus, run nothing
#   scripts/bench.sh --build-only    build, write nothing, run nothing (scripts/bench-scan.sh)
# Any other argument goes to the harness, e.g. --benchmark_filter='realistic|kind:'.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench

quick=0
prepare_only=0
build_only=0
harness_args=()
for arg in "$@"; do
  case $arg in
    --quick) quick=1 ;;
    --prepare-only) prepare_only=1 ;;
    --build-only) build_only=1 ;;
    *) harness_args+=("$arg") ;;
  esac
done

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTARN_BUILD_BENCH=ON -DTARN_BUILD_TESTS=OFF -DTARN_BUILD_TOOLS=OFF >/dev/null
if ! build_log=$(cmake --build "$build" -j 2 2>&1); then
  echo "$build_log" >&2
  exit 1
fi
if ((build_only)); then
  exit 0
fi

if ((quick)); then
  corpus=$build/corpus-quick
  generator_args=(--quick)
  timing_args=(--benchmark_min_time=0.02)
else
  corpus=$build/corpus
  generator_args=()
  timing_args=(--benchmark_min_time=0.5 --benchmark_repetitions=3
    --benchmark_display_aggregates_only=true)
fi

# The corpus is deterministic: write it again only when the generator changed.
generator=$build/bench/tarn_bench_corpus
if [[ ! -f $corpus/manifest.txt || $generator -nt $corpus/manifest.txt ]]; then
  "$generator" "$corpus" "${generator_args[@]}"
fi
if ((prepare_only)); then
  exit 0
fi

echo "engine commit: $(git -C "$root" log -1 --format='%h %s' 2>/dev/null || echo unknown)"
"$build/bench/tarn_bench" --corpus="$corpus" --benchmark_color=false "${timing_args[@]}" \
  "${harness_args[@]}"

#!/usr/bin/env bash
# What a user gets from `tarn scan` next to the engine alone, on a large generated library of
# maps (half realistic, half with the number shapes of older and converted maps), page cache warm.
# Not a test.
#
#   scripts/bench-scan.sh [MAPS]     (default 1400 maps, about 150 MiB, written once to
#                                     build-bench/library/ and again only when MAPS or the
#                                     generator change)
#
# Prints, in MB/s of input (1 MB = 10^6 bytes):
#   - the host benchmark on the same files, one thread (bench/host_throughput.cpp): the engine
#     alone on bytes in memory with its arrays kept, parse_borrowed, parse_file,
#     Parser::parse_file, reading alone and the floor it sets;
#   - `tarn scan -j 1` and `tarn scan -j 2`, whole command (start-up, directory walk, reading and
#     parsing), RUNS runs each (default 5), alternated with one more pass of the engine alone so
#     that all three are sampled under the same load: best, slowest..fastest, and for the scans
#     the processor time per run (user + system, the steadier figure on a busy machine);
#   - the ratios: scan -j 1 to the engine alone, scan -j 2 to scan -j 1, and the most two threads
#     could give from their processor times alone (2 x least -j 1 time / least -j 2 time): what
#     -j 2 reaches on two idle cores, when the other engineers' builds leave none.
# The tool loads the engine files of the benchmark build, so both figures time the same engine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
maps=${1:-1400}
runs=${RUNS:-5}
passes=${PASSES:-5}
bench_build=$root/build-bench

"$root/scripts/bench.sh" --build-only
if [[ ! -x $root/build/tools/tarn ]]; then "$root/scripts/build.sh"; fi
cmake --build "$root/build" --target tarn >/dev/null
tool=$root/build/tools/tarn
export TARN_ENGINE_DIR=$bench_build/src

library=$bench_build/library
generator=$bench_build/bench/tarn_bench_corpus
stamp=$library/.maps
if [[ ! -f $stamp || $(cat "$stamp") != "$maps" || $generator -nt $stamp ]]; then
  "$generator" --library "$library" "$maps"
  echo "$maps" >"$stamp"
fi
bytes=$(find "$library" -name '*.osu' -printf '%s\n' | awk '{ s += $1 } END { print s }')
cat "$library"/*.osu >/dev/null

echo "engine commit: $(git -C "$root" log -1 --format='%h %s' 2>/dev/null || echo unknown)"
host_report=$("$bench_build/bench/tarn_bench_host" --pipeline "$passes" "$library")
echo "$host_report"
engine_rate() { awk '$1 == "library" { print $4 }'; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo
"$tool" scan -j 1 --no-progress "$library" >"$work/first" 2>&1 || true  # warm-up, not counted
grep -E '^(files|engine):' "$work/first"
TIMEFORMAT='%R %U %S'
engine_rate <<<"$host_report" >"$work/engine"
for ((i = 0; i < runs; i++)); do
  "$bench_build/bench/tarn_bench_host" --pipeline 1 "$library" | engine_rate >>"$work/engine"
  for jobs in 1 2; do
    { time "$tool" scan -j "$jobs" --no-progress "$library" >/dev/null 2>&1 || true; } \
      2>>"$work/times-$jobs"
  done
done

# One line per thread count; leaves the best MB/s in $work/best-N and the least processor time in
# $work/cpu-N.
summarise() {
  awk -v bytes="$bytes" -v jobs="$1" -v best_file="$work/best-$1" -v cpu_file="$work/cpu-$1" '
    { rate = bytes / 1e6 / $1; cpu = $2 + $3
      if (NR == 1 || rate > best) best = rate
      if (NR == 1 || rate < worst) worst = rate
      if (NR == 1 || cpu < least_cpu) least_cpu = cpu
      if (NR == 1 || cpu > most_cpu) most_cpu = cpu }
    END { printf "tarn scan -j %d  %6.0f MB/s best (%4.0f..%4.0f over %d runs), processor %.3f..%.3f s per run\n",
            jobs, best, worst, best, NR, least_cpu, most_cpu
          printf "%.1f\n", best > best_file
          printf "%.3f\n", least_cpu > cpu_file }' "$work/times-$1"
}
printf "%d files, %.1f MB\n" "$(find "$library" -name '*.osu' | wc -l)" "$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')"
engine_mbs=$(sort -n "$work/engine" | tail -n 1)
printf "engine alone     %6.0f MB/s best (%4.0f..%4.0f over %d runs; one thread, bytes in memory)\n" \
  "$engine_mbs" "$(sort -n "$work/engine" | head -n 1)" "$engine_mbs" "$(wc -l <"$work/engine")"
summarise 1
summarise 2
awk -v engine="$engine_mbs" -v one="$(cat "$work/best-1")" -v two="$(cat "$work/best-2")" \
  -v cpu1="$(cat "$work/cpu-1")" -v cpu2="$(cat "$work/cpu-2")" 'BEGIN {
  printf "scan -j 1 / engine alone: %.0f%%    scan -j 2 / scan -j 1: %.2fx", 100 * one / engine, two / one
  printf "    (at most %.2fx from processor time)\n", 2 * cpu1 / cpu2 }'

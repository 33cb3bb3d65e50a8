#!/usr/bin/env bash
# Instructions per input byte for the vector build (and, for comparison, the scalar build) over
# the realistic corpus, counted by valgrind's callgrind: deterministic, unlike timings.
# Only tarn_bench_parse_passes is collected, so reading the files and sizing the arrays are not
# counted. Prints the functions that dominate the vector build's count, and the kinds of its
# instructions (bench/instruction_mix.py; PYTHON picks the interpreter, default /usr/bin/python3).
#
#   scripts/callgrind.sh [input name] [passes]     defaults: realistic 1 (counts do not vary between passes)
#   QUICK=1 scripts/callgrind.sh                    use the small corpus of bench.sh --quick
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-bench
input=${1:-realistic}
passes=${2:-1}

if [[ ${QUICK:-0} == 1 ]]; then
  "$root/scripts/bench.sh" --prepare-only --quick
  corpus=$build/corpus-quick
else
  "$root/scripts/bench.sh" --prepare-only
  corpus=$build/corpus
fi

out=$build/callgrind
mkdir -p "$out"
for backend in avx2 scalar; do
  profile=$out/callgrind.$backend.out
  driver_output=$(valgrind --tool=callgrind --dump-instr=yes --toggle-collect=tarn_bench_parse_passes \
    --callgrind-out-file="$profile" \
    "$build/bench/tarn_bench_callgrind" "$build/src/libtarn_engine_$backend.so" "$corpus" \
    "$input" "$passes" 2>/dev/null)
  bytes=$(sed -n 's/.* bytes=\([0-9]*\).*/\1/p' <<<"$driver_output")
  lines=$(sed -n 's/.* lines=\([0-9]*\).*/\1/p' <<<"$driver_output")
  if [[ $backend == avx2 ]]; then vector_bytes=$((bytes * passes)); fi
  instructions=$(sed -n 's/^\(summary\|totals\): *\([0-9]*\).*/\2/p' "$profile" | tail -1)
  awk -v b="$backend" -v i="$instructions" -v n="$bytes" -v l="$lines" -v p="$passes" \
    -v name="$input" 'BEGIN {
      printf "%-6s %s: %.0f instructions over %d pass(es) of %.0f bytes, %.0f lines: %.3f instructions/byte, %.1f instructions/line\n",
        b, name, i, p, n, l, i / (n * p), i / (l * p) }'
done

echo
echo "Where the vector build's instructions go (self cost, top 15):"
callgrind_annotate --inclusive=no --auto=no "$out/callgrind.avx2.out" 2>/dev/null |
  awk '/PROGRAM TOTALS/ { print; next } /file:function/ { listing = 1; next }
       listing && NF && !/^-+$/ && shown < 15 { sub(/ \[[^]]*\]$/, ""); sub(/\?\?\?:/, ""); print; ++shown }'

echo
echo "The kinds of the vector build's instructions: the byte classification lies within the vector"
echo "share; the rest is the work on its masks and on the numbers, the stores and the control flow:"
"${PYTHON:-/usr/bin/python3}" "$root/bench/instruction_mix.py" "$out/callgrind.avx2.out" \
  "$build/src/libtarn_engine_avx2.so" "$vector_bytes"

# The floor under a reader that first classifies [HitObjects] into bitmaps, 64 bytes at a time:
# each stage of bench/structure_floor.cpp, on the same sections, beside the engine's own count.
floor_profile=$out/callgrind.structure-floor.out
floor_output=$(valgrind --tool=callgrind --callgrind-out-file="$floor_profile" \
  "$build/bench/tarn_bench_structure_floor" "$corpus" "$input" 2>/dev/null)
section_bytes=$(sed -n 's/.* hit_object_bytes=\([0-9]*\).*/\1/p' <<<"$floor_output")
inclusive() {
  callgrind_annotate --inclusive=yes "$1" 2>/dev/null |
    awk -v name="$2" '$0 ~ name { gsub(",", "", $1); print $1; exit }'
}
echo
echo "[HitObjects] of $input ($section_bytes bytes), instructions per byte of the section:"
engine_section=$(inclusive "$out/callgrind.avx2.out" ":tarn::parse_hit_objects_section")
awk -v i="$engine_section" -v n="$section_bytes" -v p="$passes" \
  'BEGIN { printf "  the vector build, whole reading                          %6.3f\n", i / (n * p) }'
for stage in classify_blocks index_lines index_structure; do
  count=$(inclusive "$floor_profile" ":$stage ")
  awk -v s="$stage" -v i="$count" -v n="$section_bytes" \
    'BEGIN { printf "  structure-bitmap first stage alone, %-20s %6.3f\n", s, i / n }'
done

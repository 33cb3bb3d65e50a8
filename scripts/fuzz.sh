#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs one of them for a given time.
#
#   scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
#
#   TARGET   parse         any bytes, any flags, small capacities (fuzz/parse_target.cpp)
#            differential  the vector and the scalar build give identical records
#            roundtrip     a random edit script, written and read back, gives the edited record
#   SECONDS  60 for a smoke run; 3600 or more for a long session
#
# Examples: scripts/fuzz.sh differential 3600
#           scripts/fuzz.sh parse 600 -jobs=2 -workers=2
#
# The committed seeds (fuzz/corpus) are only read; inputs found are kept in fuzz/corpus-work/TARGET
# (not committed) and reused by the next run. A fault stops the run and leaves its reproducer in
# fuzz/findings/; replay it with: build-fuzz/fuzz/fuzz_TARGET fuzz/findings/FILE
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ $# -lt 2 || ! $1 =~ ^(parse|differential|roundtrip)$ || ! $2 =~ ^[0-9]+$ ]]; then
  sed -n '5,12p' "$0" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2

"$root/scripts/install-deps.sh"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARN_BUILD_FUZZ=ON \
  -DTARN_BUILD_TESTS=OFF -DTARN_BUILD_TOOLS=OFF >/dev/null
cmake --build "$root/build-fuzz" -j 2 --target "fuzz_$target"

work="$root/fuzz/corpus-work/$target"
mkdir -p "$work" "$root/fuzz/findings"
"$root/build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -max_len=8192 \
  -dict="$root/fuzz/osu.dict" -artifact_prefix="$root/fuzz/findings/" -print_final_stats=1 \
  "$@" "$work" "$root/fuzz/corpus"

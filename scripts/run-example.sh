#!/usr/bin/env bash
# Builds the engine and prints what it reads from the bundled example beatmap.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
beatmap=${1:-$root/examples/beatmaps/example.osu}
"$root/build/examples/tarn_print_beatmap" "$root/build/src/libtarn_engine_avx2.so" "$beatmap"

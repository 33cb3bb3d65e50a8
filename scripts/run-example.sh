#!/usr/bin/env bash
# Builds the engine and the tarn tool, then prints the bundled example beatmap's record as JSON.
# Usage: run-example.sh [FILE.osu]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
beatmap=${1:-$root/examples/beatmaps/example.osu}
"$root/build/tools/tarn" dump "$beatmap"

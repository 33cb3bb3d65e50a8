#!/usr/bin/env bash
# Builds everything and runs every test suite, against both engine builds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
ctest --test-dir "$root/build" --output-on-failure -j 2

#!/usr/bin/env bash
# The WebAssembly builds, the JavaScript package and the viewer: builds the two modules once
# (scripts/build-wasm.sh), then runs the package's tests (node --test; their comparisons with
# `tarn dump` use build/tools/tarn, or TARN_TOOL) and the viewer's test in Debian's chromium.
# Each part is skipped, with a line saying so, where its tools are not installed.
# TARN_JS_FUZZ_SECONDS sets the length of the differential fuzz run (default 15).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export TARN_TOOL=${TARN_TOOL:-$root/build/tools/tarn}

if ! command -v node >/dev/null || ! command -v em++ >/dev/null; then
  echo "SKIPPED: WebAssembly and JavaScript tests (node or Debian's emscripten is not installed)"
  exit 0
fi
start=$SECONDS
"$root/scripts/build-wasm.sh"
echo "wasm modules ready in $((SECONDS - start)) s"

(cd "$root/js" && node --test test/*.test.mjs)

chromium=${TARN_CHROMIUM:-/usr/bin/chromium}
if [[ ! -x $chromium ]] || ! command -v npm >/dev/null; then
  echo "SKIPPED: viewer test (Debian's chromium or npm is not installed)"
  exit 0
fi
# playwright-core only: it drives the system browser and downloads none.
(cd "$root/web" && npm ci --no-audit --no-fund --silent)
(cd "$root/web" && TARN_CHROMIUM=$chromium node --test test/*.test.mjs)
echo "WebAssembly, package and viewer tests took $((SECONDS - start)) s"

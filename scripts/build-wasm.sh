#!/usr/bin/env bash
# Builds the two WebAssembly modules of the engine with Debian's emscripten, into build-wasm/
# (or $TARN_WASM_DIR):
#   tarn-bytes.wasm  the byte-loop build (TARN_AVX2=0), no vector instructions
#   tarn-simd.wasm   the same sources with the WebAssembly SIMD backend of src/simd (-msimd128)
# Each holds the engine, the host's pure computations (sizing, derived timing, slider geometry)
# and the export layer of src/wasm/. Standalone modules: the package's own loader
# (js/src/loader.js) runs them.
# Objects are rebuilt only when a source or header is newer than the module; a run prints where
# the modules are.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${TARN_WASM_DIR:-$root/build-wasm}
jobs=${TARN_WASM_JOBS:-2}

if ! command -v em++ >/dev/null; then
  echo "build-wasm: em++ not found (scripts/install-deps.sh installs Debian's emscripten)" >&2
  exit 2
fi
# Debian's emscripten runs its JavaScript tools with the system node, which does not look in the
# folder where Debian installs node modules (acorn).
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs:/usr/lib/nodejs

mkdir -p "$out/include"
# fast_float is header-only; only its folder is made visible (not the rest of /usr/include).
ln -sfn /usr/include/fast_float "$out/include/fast_float"

sources=(
  $(cd "$root" && ls src/simd/*.cpp src/engine/*.cpp src/text/*.cpp src/keyvalue/*.cpp \
    src/values/*.cpp src/timing/*.cpp src/hitobjects/*.cpp)
  src/host/survey.cpp src/host/derived.cpp src/host/default_record.cpp
  $(cd "$root" && ls src/host/geometry*.cpp)
  src/wasm/exports.cpp
)
exports=_tarn_wasm_alloc,_tarn_wasm_free,_tarn_wasm_schema,_tarn_wasm_parse,_tarn_wasm_release,_tarn_wasm_derive,_tarn_wasm_engine_only,_tarn_wasm_geometry

newest() { (cd "$root" && find "$@" -printf '%T@\n' | sort -n | tail -1); }
newest_header=$(newest src include -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.inc' \))
newest_input=$(newest src include scripts/build-wasm.sh -type f)

build() {
  local name=$1
  shift
  local flags=(-O3 -std=c++20 -DNDEBUG -Wall -Wextra -DTARN_AVX2=0 "$@"
    -I"$root/include" -I"$root/src" -isystem "$out/include" -include "$root/src/wasm/compat.h")
  local module=$out/$name.wasm objects=$out/obj-$name
  if [[ -f $module ]] && awk -v m="$(stat -c %Y "$module")" -v s="$newest_input" \
    'BEGIN { exit !(m >= s) }'; then
    echo "build-wasm: $module is up to date"
    return
  fi
  mkdir -p "$objects"
  # An object newer than its source and every header is kept (the flags are this script's).
  printf '%s\n' "${sources[@]}" | xargs -P "$jobs" -I{} bash -c \
    'o="$1/$(echo "$2" | tr / _).o"
     if [[ -f $o ]] && (( $(stat -c %Y "$o") >= ${4%.*} )) &&
        [[ $o -nt $3/$2 ]]; then exit 0; fi
     em++ "${@:5}" -c "$3/$2" -o "$o"' \
    bash "$objects" {} "$root" "$newest_header" "${flags[@]}"
  em++ "${flags[@]}" "$objects"/*.o -o "$module" --no-entry -sSTANDALONE_WASM \
    -sEXPORTED_FUNCTIONS="$exports" -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB \
    -sINITIAL_MEMORY=16MB -sTOTAL_STACK=1MB
  echo "build-wasm: built $module ($(stat -c %s "$module") bytes)"
}

build tarn-bytes
build tarn-simd -DTARN_SIMD128=1 -msimd128
# The package ships the modules in js/wasm/.
mkdir -p "$root/js/wasm"
cp "$out/tarn-bytes.wasm" "$out/tarn-simd.wasm" "$root/js/wasm/"

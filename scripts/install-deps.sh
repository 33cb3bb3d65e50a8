#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the tests and the tools need and this
# machine lacks. Safe to run repeatedly: it does nothing when everything is present.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang pkg-config
  libfast-float-dev libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev
  libclang-rt-14-dev valgrind afl++
  libasan8 libubsan1 libtsan2
  python3-dev python3-numpy python3-pybind11 python3-pytest python3-pandas
  python3-dask python3-distributed python3-matplotlib python3-venv python3-setuptools python3-wheel
  fonts-wqy-zenhei  # CJK glyphs for the plots' titles (matplotlib falls back to it)
)
# The WebAssembly builds, the JavaScript package and the viewer's browser test. Where they cannot
# be installed the rest still works, and scripts/test.sh says which of their tests it skipped.
web_packages=(emscripten node-acorn nodejs chromium)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

web_missing=()
for p in "${web_packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    web_missing+=("$p")
  fi
done
# npm comes with some builds of nodejs and as its own package with others.
if ! command -v npm >/dev/null; then web_missing+=(npm); fi
if ((${#web_missing[@]})); then
  echo "installing: ${web_missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  if ! { "${sudo_cmd[@]}" apt-get update -qq &&
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${web_missing[@]}"; }; then
    echo "install-deps: could not install ${web_missing[*]}; the WebAssembly and viewer tests will be skipped" >&2
  fi
fi

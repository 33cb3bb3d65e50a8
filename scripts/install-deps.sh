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

#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the examples need.
set -euo pipefail
packages=(
  cmake ninja-build g++ g++-multilib clang clang-format
  googletest libgtest-dev libbenchmark-dev
  libeigen3-dev libsuitesparse-dev libcli11-dev
  libmuparser-dev libopenmpi-dev openmpi-bin
  python3 python3-mpmath ngspice ghdl gnuplot-nox valgrind time
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# The 32-bit build links the expression library's i386 runtime (its headers are the 64-bit
# package's; the -dev packages of both architectures cannot be installed together).
if ! dpkg-query -W -f='${Status}' libmuparser2v5:i386 2>/dev/null | grep -q "install ok installed"; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  dpkg --print-foreign-architectures | grep -qx i386 || $SUDO dpkg --add-architecture i386
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends libmuparser2v5:i386
fi

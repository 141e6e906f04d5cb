#!/bin/sh
# Installs the Debian packages that building, testing and benchmarking qelt need.
set -eu
packages="cmake ninja-build g++ clang libclang-rt-14-dev clang-format pkg-config
  libsdl2-dev libpng-dev zlib1g-dev console-setup-linux
  libtomlplusplus-dev libssl-dev libcairo2-dev libplplot-dev plplot-driver-cairo libexpat1-dev
  nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev libboost-graph-dev
  xvfb xdotool poppler-utils chromium"
missing=""
for p in $packages; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "installing:$missing"
  apt-get update -qq || true
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
else
  echo "qelt needs these Debian packages:$missing"
  echo "run:  sudo apt-get install$missing"
  exit 1
fi

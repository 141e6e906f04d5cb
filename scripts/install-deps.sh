#!/bin/sh
# Installs the Debian packages that building, testing and benchmarking qelt need.
set -eu
packages="cmake ninja-build g++ clang libclang-rt-14-dev clang-format pkg-config
  libsdl2-dev libpng-dev zlib1g-dev console-setup-linux
  libtomlplusplus-dev libssl-dev libcairo2-dev libplplot-dev plplot-driver-cairo libexpat1-dev
  nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev libboost-graph-dev
  xvfb xdotool poppler-utils chromium"
# Only the test of qelt study --slurm needs these: it starts a one-node Slurm of its own, as root,
# and is skipped without them. Nothing else of the suite needs them, so they are installed where
# this script runs as root and merely named otherwise.
test_packages="slurm-wlm munge"
missing=""
for p in $packages; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
missing_for_tests=""
for p in $test_packages; do
  dpkg -s "$p" >/dev/null 2>&1 || missing_for_tests="$missing_for_tests $p"
done
[ -z "$missing$missing_for_tests" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then
  echo "installing:$missing$missing_for_tests"
  apt-get update -qq || true
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing $missing_for_tests
elif [ -n "$missing" ]; then
  echo "qelt needs these Debian packages:$missing"
  echo "run:  sudo apt-get install$missing$missing_for_tests"
  exit 1
else
  echo "note: the Slurm study test is skipped without:$missing_for_tests"
fi

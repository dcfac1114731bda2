#!/usr/bin/env bash
# Builds the Debian package (release build, preset "package") and prints the
# path of the .deb as the last line.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="${JOBS:-$(nproc)}"
cmake --preset package >/dev/null
cmake --build --preset package -j "$jobs"
out=build/package/package
rm -f "$out"/*.deb
(cd build/package && cpack -G DEB >/dev/null)
ls "$PWD/$out"/tessel_*.deb

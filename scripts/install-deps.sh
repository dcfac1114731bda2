#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and `make run` need.
# Idempotent and quiet when everything is present.
set -euo pipefail

packages=(
  g++ clang cmake ninja-build pkgconf ccache
  qt6-base-dev qt6-svg-dev qt6-image-formats-plugins
  libpugixml-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core
  snmp snmptrapd smitools python3-pysmi
  libsnmp-dev qt6-serialbus-dev
  dpkg-dev fakeroot file lintian desktop-file-utils appstream
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null

#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and `make run` need.
# Idempotent and quiet when everything is present.
set -euo pipefail

packages=(
  g++ clang lld cmake ninja-build pkgconf ccache
  qt6-base-dev qt6-svg-dev qt6-image-formats-plugins qt6-translations-l10n
  libpugixml-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth fonts-dejavu-core libxcb1-dev
  snmp snmptrapd smitools python3-pysmi
  libsnmp-dev qt6-serialbus-dev prometheus-snmp-exporter
  dpkg-dev fakeroot file lintian desktop-file-utils appstream
)
# npm fetches the base MIB modules below. Machines that carry Node.js from
# another source already have npm, and Debian's npm package conflicts with it.
if ! command -v npm >/dev/null; then
  packages+=(npm)
fi

# The base MIB modules for the MIB tests: the npm package net-snmp ships
# them under lib/mibs. Kept in build/npm (make clean removes it with the rest).
install_base_mibs() {
  local root prefix
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  prefix="$root/build/npm"
  [ -f "$prefix/node_modules/net-snmp/lib/mibs/SNMPv2-SMI.mib" ] && return 0
  command -v npm >/dev/null || return 0
  npm install --prefix "$prefix" --no-save --no-audit --no-fund --loglevel=error net-snmp@3.29.2 >/dev/null \
    || echo "npm could not fetch net-snmp: the MIB tests look for the base modules in ../shared/mibs"
}

# The monitoring export's test runs Debian's SNMP exporter itself, on a port of
# its own. The package also brings a system service (an init script and a
# systemd unit, on port 9116); this machine keeps none of it running or
# enabled. In a container without systemd the package's start is refused
# anyway (invoke-rc.d finds no runlevel, or policy-rc.d says no); on a machine
# with systemd or SysV init the service that its installation here started is
# stopped and disabled (a service set up later by hand is left alone).
quiet_exporter_service() {
  local unit=prometheus-snmp-exporter
  [ -x /usr/bin/prometheus-snmp-exporter ] || return 0
  if [ -d /run/systemd/system ] && command -v systemctl >/dev/null; then
    if systemctl --quiet is-enabled "$unit" 2>/dev/null || systemctl --quiet is-active "$unit" 2>/dev/null; then
      echo "Stopping and disabling the $unit service (the tests run the exporter themselves)"
      $SUDO systemctl disable --now "$unit" >/dev/null 2>&1 || true
    fi
  elif [ -x "/etc/init.d/$unit" ]; then
    if [ -f "/run/prometheus/$unit.pid" ]; then
      echo "Stopping the $unit service (the tests run the exporter themselves)"
      $SUDO "/etc/init.d/$unit" stop >/dev/null 2>&1 || true
    fi
    $SUDO update-rc.d "$unit" disable >/dev/null 2>&1 || true
  fi
}

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  install_base_mibs
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
install_base_mibs
case " ${missing[*]} " in
  *" prometheus-snmp-exporter "*) quiet_exporter_service ;;
esac

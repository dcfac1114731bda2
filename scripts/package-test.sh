#!/usr/bin/env bash
# Builds the Debian package and checks it: lintian on the package, the
# validators on its desktop entry and metainfo, then the unpacked programs:
# versions, help, a compile, and the window program's choice of folders.
#   scripts/package-test.sh [DEB]   checks DEB instead of building the package
set -euo pipefail
cd "$(dirname "$0")/.."

deb="${1:-}"
if [ -z "$deb" ]; then
  deb="$(bash scripts/package.sh | tail -n 1)"
fi
work="$(mktemp -d)"
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package-test: $*" >&2; exit 1; }

echo "package-test: $deb"
lintian --fail-on error "$deb" || fail "lintian reports errors"

root="$work/root"
dpkg-deb -x "$deb" "$root"
id=com.varnholt.tessel
for f in usr/bin/tessel usr/bin/tessel-cli usr/bin/tessel-sim \
         usr/share/tessel/LANGUAGE/English.lng usr/share/tessel/LANGUAGE/DefaultFlag.bmp \
         usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/$id.svg \
         usr/share/icons/hicolor/48x48/apps/$id.png usr/share/icons/hicolor/128x128/apps/$id.png \
         usr/share/icons/hicolor/256x256/apps/$id.png \
         usr/share/man/man1/tessel.1.gz usr/share/man/man1/tessel-cli.1.gz usr/share/man/man1/tessel-sim.1.gz \
         usr/share/doc/tessel/copyright usr/share/doc/tessel/changelog.gz; do
  [ -f "$root/$f" ] || fail "missing /$f"
done
[ -z "$(find "$root/usr/share/tessel" -name '*.tsv' -o -name src)" ] \
  || fail "the translation tables are installed (usr/share/tessel/LANGUAGE/src)"
for size in 48 128 256; do
  file "$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "PNG image data, $size x $size" \
    || fail "the ${size} px icon is not a $size x $size PNG"
done
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libqt6widgets6 libpugixml1v5 libsnmp40; do
  grep -q "$lib" <<<"$depends" || fail "Depends does not name $lib: $depends"
done
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo"

# The unpacked programs, with a home of their own.
export HOME="$work/home"
unset XDG_DATA_HOME DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"
cli="$root/usr/bin/tessel-cli"
[ "$("$cli" --version)" = "tessel-cli VX48203 1.002" ] || fail "tessel-cli --version"
"$cli" -h | grep -q "usage: tessel-cli compile" || fail "tessel-cli -h"
"$root/usr/bin/tessel" --help | grep -q -- "--home" || fail "tessel --help"
[ "$("$root/usr/bin/tessel" -v)" = "tessel 1.002" ] || fail "tessel -v"

project="$work/project"
mkdir -p "$project"
cat >"$project/SDO_Server_CANopen.xml" <<'XML'
<EtherNetIP_to_SDO_CANopen><SDO_Read><row Index="0x2000" SubIndex="1" NByte="2" Address_B1="10" Address_B2="11" Address_B3="" Address_B4="" Mnemonic="Speed"/></SDO_Read><SDO_Write/></EtherNetIP_to_SDO_CANopen>
XML
"$cli" compile "$project" >"$work/compile.out" || fail "tessel-cli compile"
grep -q "SDO server read: 1 of 512" "$work/compile.out" || fail "compile counts: $(cat "$work/compile.out")"
[ "$(stat -c %s "$project/bin/bank1.bin")" = 27136 ] || fail "bank1.bin size"
[ "$(stat -c %s "$project/bin/bank2.bin")" = 57344 ] || fail "bank2.bin size"
sim="$root/usr/bin/tessel-sim"
# Into a file first: grep -q stops reading early, and the long help would
# then end on a broken pipe.
"$sim" --help >"$work/sim-help.txt" || fail "tessel-sim --help failed"
grep -q -- "--traps" "$work/sim-help.txt" || fail "tessel-sim --help"
echo quit | "$sim" --snmp 127.0.0.1:0 --can none "$project" 2>/dev/null && fail "tessel-sim took port 0"

# The window program keeps its folders in the user's data folder, never
# beside the executable. It is stopped once they are there.
QT_QPA_PLATFORM=offscreen "$root/usr/bin/tessel" >"$work/tessel.log" 2>&1 &
app_pid=$!
data="$HOME/.local/share/tessel"
for _ in $(seq 1 300); do
  [ -d "$data/PROJECTS" ] && [ -d "$data/MASTER" ] && [ -d "$data/LANGUAGE" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "tessel ended early: $(cat "$work/tessel.log")"
  sleep 0.1
done
[ -d "$data/PROJECTS" ] || fail "no PROJECTS in $data"
kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=""
[ -z "$(find "$root/usr/bin" -mindepth 1 ! -name tessel ! -name tessel-cli ! -name tessel-sim)" ] || fail "files written beside the executable"
[ -z "$(ls -A "$data/LANGUAGE")" ] || fail "shipped languages copied into the user's folder"

echo "package-test: all checks passed"

#!/usr/bin/env bash
# The Debian package as a user gets it: made by cpack from this build tree,
# unpacked into a throw-away root (never into the machine's own /usr), its
# control data read, its programs run from that root, and the package, its
# menu entry and its metainfo checked by Debian's and freedesktop's own
# validators. Every tool it needs is installed by scripts/setup-debian.sh;
# a missing one fails the test rather than skipping a check.
# Usage: package_test.sh CPACK BUILD_DIR VERSION DESKTOP_ID
set -euo pipefail
cpack=$1 build=$2 version=$3 desktop_id=$4

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for tool in dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/setup-debian.sh"
done

work=$(mktemp -d)
window_pid=
cleanup() {
    if [[ -n $window_pid ]]; then kill "$window_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# Made from the very install rules `cmake --install` follows.
"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log" >&2; fail "cpack could not make the package"; }
deb="$work/out/tavrin_${version}_amd64.deb"
[[ -f $deb ]] || fail "cpack made no $(basename "$deb"): $(ls "$work/out")"

echo "--- dpkg-deb -I"
dpkg-deb -I "$deb"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == tavrin ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version), not $version"
[[ $(field Architecture) == amd64 ]] || fail "Architecture: $(field Architecture)"
[[ $(field Section) == utils ]] || fail "Section: $(field Section)"
# The dependencies come from the binaries: every library they link, with
# the least version their symbols need.
depends=$(field Depends)
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
    [[ ", $depends," =~ ", $package (>= "[^\)]+")," ]] \
        || fail "Depends has no versioned $package: $depends"
done

# Exactly these files, and no other (no test program, no header).
expected="./usr/bin/tavrin
./usr/libexec/tavrin/tavrin-window
./usr/share/applications/$desktop_id.desktop
./usr/share/bash-completion/completions/tavrin
./usr/share/doc/tavrin/changelog.gz
./usr/share/doc/tavrin/copyright
./usr/share/icons/hicolor/256x256/apps/tavrin.png
./usr/share/icons/hicolor/48x48/apps/tavrin.png
./usr/share/man/man1/tavrin.1.gz
./usr/share/metainfo/$desktop_id.metainfo.xml"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
[[ $files == "$expected" ]] || fail "the package holds:
$files
instead of:
$expected"

root="$work/root"
dpkg-deb -x "$deb" "$root"
tavrin="$root/usr/bin/tavrin"
desktop="$root/usr/share/applications/$desktop_id.desktop"
metainfo="$root/usr/share/metainfo/$desktop_id.metainfo.xml"

echo "--- the installed programs"
# Everything that shows a version shows the project's.
[[ $("$tavrin" --version) == "Tavrin File Splitter & Joiner. v$version" ]] \
    || fail "tavrin --version: $("$tavrin" --version)"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo's release is not $version"
# The licence, GPL 3 or later, as Debian and the software centre name it.
grep -qx 'License: GPL-3+' "$root/usr/share/doc/tavrin/copyright" || fail "the copyright file's licence"
grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "the metainfo's licence"
zcat "$root/usr/share/man/man1/tavrin.1.gz" | head -n1 | grep -qF "\"Tavrin $version\"" \
    || fail "the man page's version is not $version"

# A split and a join by the installed program give the file back.
data="$work/data"
mkdir -p "$data/pieces"
head -c 300000 /dev/urandom >"$data/original.bin"
"$tavrin" split -b 100K -q "$data/original.bin" "$data/pieces" >"$work/written"
mapfile -t written <"$work/written"
[[ ${#written[@]} -eq 4 && ${written[3]} == *.sha256 ]] ||
    fail "the split wrote: $(cat "$work/written")"
"$tavrin" join -q -o "$data/joined.bin" "${written[@]:0:3}" >/dev/null
cmp "$data/original.bin" "$data/joined.bin" || fail "the joined file differs from the original"
"$tavrin" check "${written[3]}" >/dev/null || fail "check does not find the pieces intact"

# bash completes the installed program's commands from the installed script.
completed=$(cd "$data" && bash --norc --noprofile -c '
    source "$1"
    COMP_WORDS=(tavrin sp) COMP_CWORD=1
    _tavrin
    printf "%s\n" "${COMPREPLY[@]}"' bash "$root/usr/share/bash-completion/completions/tavrin")
[[ $completed == split ]] || fail "bash completes \"tavrin sp\" to: $completed"

# The menu entry starts tavrin with the files; given a file, tavrin hands
# over to its window program under the unpacked root's libexec (the process
# keeps its id when it does). Polled, not timed: a bound so that a hang
# fails instead of blocking.
grep -qx 'Exec=tavrin %F' "$desktop" || fail "the menu entry does not run tavrin with the files"
QT_QPA_PLATFORM=offscreen "$tavrin" "$data/original.bin" >"$work/window.log" 2>&1 &
window_pid=$!
want=$(readlink -f "$root/usr/libexec/tavrin/tavrin-window")
for ((i = 0; i < 300; ++i)); do
    [[ $(readlink "/proc/$window_pid/exe" 2>/dev/null) == "$want" ]] && break
    kill -0 "$window_pid" 2>/dev/null \
        || fail "tavrin FILE ended instead of opening the window: $(cat "$work/window.log")"
    sleep 0.1
done
[[ $(readlink "/proc/$window_pid/exe") == "$want" ]] \
    || fail "tavrin FILE runs $(readlink "/proc/$window_pid/exe"), not $want"
kill "$window_pid"
wait "$window_pid" 2>/dev/null || true
window_pid=

echo "--- desktop-file-validate"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
echo "--- appstreamcli validate --no-net"
# Fails on warnings too.
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
echo "--- lintian"
# Its errors fail the test; its warnings are shown.
status=0
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || status=$?
grep -v 'running with root privileges' "$work/lintian.log" || true
((status == 0)) || fail "lintian reports errors"
echo "the package checks out"

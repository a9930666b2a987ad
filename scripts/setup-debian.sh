#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need,
# skipping the ones already there. Run as root (or with sudo available).
# With --windows, also what the Windows build and its tests under Wine need.
set -euo pipefail

packages=(
    g++ make cmake pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libgtest-dev
    libcli11-dev
    libssl-dev
    # The recovery tests check our recovery files against Debian's own client.
    par2
    # The join of other tools' sets is tested on 7-Zip's volumes.
    p7zip-full
    fontconfig fonts-dejavu-core fonts-liberation
    # The program icon, drawn by the build (res/draw_pictures.py).
    python3
    # The Debian package (cpack, dpkg-shlibdeps) and its test's checkers.
    dpkg-dev file lintian desktop-file-utils appstream
    # The window read through the accessibility bus (tests/a11y): an X display,
    # a window manager, the session and accessibility buses, keys, AT-SPI.
    xvfb openbox dbus-daemon at-spi2-core xdotool python3-pyatspi
)
if [[ ${1:-} == --windows ]]; then
    # cmake/mingw-w64-x86_64.cmake, and running its programs under Wine;
    # Qt for Windows built from Debian's source (scripts/build-qt-windows.sh);
    # the window started on a virtual display; the icon packed into a
    # Windows icon and the installer made (icoutils, nsis).
    packages+=(g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev ninja-build xvfb openbox xdotool
        icoutils nsis)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

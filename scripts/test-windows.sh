#!/usr/bin/env bash
# Cross-builds both programs and the tests for 64-bit Windows into
# build-windows/ and runs them as Windows programs under Wine: the file
# operations', the window's and the balloon's tests, the real window started
# on a virtual display, and a split and join round trip from the command
# line. Qt for Windows comes from the per-machine cache that
# scripts/build-qt-windows.sh fills (once: about 30 minutes). Exits non-zero
# when anything fails. Says how long it took.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-windows"
bash "$root/scripts/setup-debian.sh" --windows
qt=$(bash "$root/scripts/build-qt-windows.sh" | tail -n 1)
start=$SECONDS

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
built=$SECONDS

# Wine keeps its C: drive and settings in a prefix of our own, made on first
# use; what it says while making one is kept out of the test output.
export WINEPREFIX="$build/wine" WINEDEBUG=-all
wine=$(command -v wine || command -v wine64 || echo /usr/lib/wine/wine64)
if [[ ! -f $WINEPREFIX/system.reg ]]; then
    "$wine" wineboot --init >"$build/wine-setup.log" 2>&1 || {
        cat "$build/wine-setup.log" >&2
        exit 1
    }
fi

cd "$build"
ctest --output-on-failure
echo "Windows part: $((built - start)) s to build, $((SECONDS - built)) s to test under Wine"

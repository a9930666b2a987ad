#!/usr/bin/env bash
# Builds Qt for 64-bit Windows (static, mingw-w64) from Debian's own qt6-base
# source package, once per machine, into a cache outside the checkout:
#   ${XDG_CACHE_HOME:-~/.cache}/tavrin/qt-<version>-mingw-w64-<key>
# The key covers everything the result depends on: the source package's
# version, the host Qt tools' version (they must match it exactly), the
# mingw-w64 compiler's version, our toolchain file and the configure line.
# When that folder holds its marker the script only prints its path. Otherwise
# it fetches the source through a source list private to this script (the
# machine's apt configuration is not touched), configures, builds (nice'd),
# installs into a temporary folder, moves it into place, writes the marker and
# deletes the build tree. The last line it prints is the Qt folder.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
toolchain="$root/cmake/mingw-w64-x86_64.cmake"

package_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null; }
source_version=$(package_version qt6-base-dev) # Debian builds both from one source
host_tools_version=$(package_version qt6-base-dev-tools)
mingw_version=$(package_version g++-mingw-w64-x86-64-posix)
if [[ -z $source_version || -z $host_tools_version || -z $mingw_version ]]; then
    echo "build-qt-windows: run scripts/setup-debian.sh --windows first" >&2
    exit 1
fi
if [[ $source_version != "$host_tools_version" ]]; then
    echo "build-qt-windows: qt6-base-dev $source_version and qt6-base-dev-tools" \
        "$host_tools_version differ; the host tools must match the source" >&2
    exit 1
fi
qt_version=${source_version%%+*}

configure_args=(
    -static -static-runtime -release -qt-host-path /usr -xplatform win32-g++
    -nomake examples -nomake tests -no-opengl -no-dbus -no-icu -no-zstd -no-libjpeg
    -qt-zlib -qt-pcre -qt-libpng -qt-freetype -qt-harfbuzz -qt-doubleconversion -qt-libmd4c
    -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-concurrent
    -no-feature-xml -no-feature-tabletevent -no-feature-direct2d -no-feature-directwrite3
)
key=$(
    {
        echo "source $source_version"
        echo "host-tools $host_tools_version"
        echo "mingw $mingw_version"
        cat "$toolchain"
        printf '%s\n' "${configure_args[@]}"
    } | sha256sum | cut -c1-12
)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/tavrin
prefix="$cache/qt-$qt_version-mingw-w64-$key"
marker="$prefix/.complete"

if [[ -f $marker ]]; then
    echo "$prefix"
    exit 0
fi

mkdir -p "$cache"
exec 9>"$cache/qt-$key.lock"
if ! flock -n 9; then
    echo "Another build of Qt for Windows is under way; waiting for it." >&2
    flock 9
fi
if [[ -f $marker ]]; then # the other build made it
    echo "$prefix"
    exit 0
fi

echo "Building Qt $qt_version for Windows once for this machine into $prefix." >&2
echo "This takes about 30 minutes on 2 cores (longer when the machine is busy)," >&2
echo "then every later build uses it. Log: $cache/qt-$key.log" >&2
start=$SECONDS
work="$cache/qt-$key.work"
log="$cache/qt-$key.log"
rm -rf "$prefix.partial"
if [[ -f $work/build/build.ninja && -f $work/configured ]]; then
    # An earlier build of the same key was stopped: Ninja goes on from there.
    echo "Going on with the build stopped earlier in $work." >&2
    cd "$work/build"
else
    rm -rf "$work"
    mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src"

    # Debian's source package, through a source list of our own: the same
    # archive and suites the machine uses for binaries, as deb-src.
    {
        for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
            [[ -f $f ]] && sed -n 's/^deb \(.*\)$/deb-src \1/p' "$f"
        done
        for f in /etc/apt/sources.list.d/*.sources; do
            [[ -f $f ]] && sed 's/^Types: *deb$/Types: deb-src/' "$f" && echo
        done
    } >"$work/apt/sources.list.in"
    # Only Debian's own archive carries the source.
    awk 'BEGIN { RS = ""; ORS = "\n\n" } /debian/' "$work/apt/sources.list.in" \
        | grep -v '^deb-src .*\(google\|nodesource\)' >"$work/apt/debian.sources" || true
    apt_opts=(
        -o Dir::Etc::SourceList=/dev/null
        -o Dir::Etc::SourceParts="$work/apt/parts"
        -o Dir::State::Lists="$work/apt/lists"
        -o Dir::Cache="$work/apt/cache"
        -o APT::Sandbox::User=root
    )
    mkdir -p "$work/apt/parts"
    if grep -q '^Types:' "$work/apt/debian.sources"; then
        cp "$work/apt/debian.sources" "$work/apt/parts/debian.sources"
    else
        cp "$work/apt/debian.sources" "$work/apt/parts/debian.list"
    fi
    : >"$log"
    echo "Fetching the qt6-base $source_version source package..." >&2
    apt-get "${apt_opts[@]}" update >>"$log" 2>&1
    (cd "$work/src" && apt-get "${apt_opts[@]}" source "qt6-base=$source_version" >>"$log" 2>&1)
    srcdir=$(find "$work/src" -maxdepth 1 -mindepth 1 -type d -name 'qt6-base-*' | head -n1)
    if [[ -z $srcdir ]]; then
        echo "build-qt-windows: the source package did not unpack; see $log" >&2
        exit 1
    fi

    echo "Configuring..." >&2
    mkdir -p "$work/build"
    cd "$work/build"
    nice -n 10 "$srcdir/configure" -prefix "$prefix.partial" "${configure_args[@]}" \
        -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >>"$log" 2>&1 || {
        tail -n 40 "$log" >&2
        exit 1
    }
    touch "$work/configured"
fi
echo "Building (about 30 minutes)..." >&2
nice -n 10 cmake --build . --parallel "$(nproc)" >>"$log" 2>&1 || {
    tail -n 40 "$log" >&2
    exit 1
}
nice -n 10 cmake --install . >>"$log" 2>&1 || {
    tail -n 40 "$log" >&2
    exit 1
}
cd "$cache"
rm -rf "$prefix"
mv "$prefix.partial" "$prefix"
# The install was configured for the .partial folder; Qt's CMake files find
# their own location, so the moved install works as it is.
date -u +%FT%TZ >"$marker"
rm -rf "$work"
echo "Qt for Windows built in $(((SECONDS - start) / 60)) minutes." >&2
echo "$prefix"

#!/usr/bin/env bash
# The real window program as a Windows program: tavrin.exe, given no command,
# starts tavrin-window.exe beside it, which opens its window with Windows'
# own platform plugin under Wine, on the X display it is given (a virtual
# one, through on_virtual_display.sh). Passes when a window with the
# program's caption appears.
# Usage: windows_window_start.sh WINE TAVRIN_EXE VERSION
set -euo pipefail
wine=$1
exe=$2
caption="Tavrin File Splitter & Joiner. v$3"

if ! command -v xdotool >/dev/null; then
    echo "SKIPPED: xdotool is missing (scripts/setup-debian.sh --windows installs it)"
    exit 77
fi
[[ -n ${DISPLAY:-} ]] || { echo "FAILED: no display (run through on_virtual_display.sh)" >&2; exit 1; }

work=$(mktemp -d)
cleanup() {
    # The window program runs in the Wine session of this prefix; end it there.
    "$wine" taskkill /f /im tavrin-window.exe >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

start=$SECONDS
"$wine" "$exe" >"$work/tavrin.log" 2>&1 || { cat "$work/tavrin.log" >&2; echo "FAILED: tavrin.exe" >&2; exit 1; }
for _ in $(seq 1 600); do
    if window=$(xdotool search --onlyvisible --name "^${caption//./\\.}\$" 2>/dev/null | head -n1) \
        && [[ -n $window ]]; then
        echo "the window \"$caption\" is shown ($((SECONDS - start)) s after tavrin.exe started)"
        if [[ -n ${TAVRIN_WINDOW_SCREENSHOT:-} ]] && command -v import >/dev/null; then
            sleep 1
            import -window root "$TAVRIN_WINDOW_SCREENSHOT"
        fi
        exit 0
    fi
    sleep 0.2
done
cat "$work/tavrin.log" >&2
echo "FAILED: no window \"$caption\" within 120 s" >&2
exit 1

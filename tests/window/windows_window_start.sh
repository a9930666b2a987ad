#!/usr/bin/env bash
# The real window program as a Windows program: tavrin.exe, given no command,
# starts tavrin-window.exe beside it, which opens its window with Windows'
# own platform plugin under Wine, on a virtual X display with a window
# manager. Passes when a window with the program's caption appears.
# Usage: windows_window_start.sh WINE TAVRIN_EXE
set -euo pipefail
wine=$1
exe=$2
caption="Tavrin File Splitter & Joiner. v1.0"

for tool in Xvfb openbox xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is missing (scripts/setup-debian.sh --windows installs it)"
        exit 77
    fi
done

pids=()
work=$(mktemp -d)
cleanup() {
    # Only what this script started, newest first.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    # The window program runs in the Wine session of this prefix; end it there.
    "$wine" taskkill /f /im tavrin-window.exe >/dev/null 2>&1 || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 1 100); do
    [[ -s $work/display ]] && break
    sleep 0.1
done
[[ -s $work/display ]] || { cat "$work/xvfb.log" >&2; echo "FAILED: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
openbox >/dev/null 2>&1 &
pids+=($!)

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

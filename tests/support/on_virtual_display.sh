#!/usr/bin/env bash
# Runs a command on a virtual X display of its own with a window manager:
# Xvfb (which picks a free display number) and openbox are started for it and
# stopped afterwards, by their process ids. Exits with the command's status,
# or 77 (a skip) when Xvfb or openbox is missing.
# Usage: on_virtual_display.sh COMMAND [ARGUMENT...]
set -uo pipefail

for tool in Xvfb openbox; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIPPED: $tool is missing (scripts/setup-debian.sh --windows installs it)"
        exit 77
    fi
done

work=$(mktemp -d)
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 1 100); do
    [[ -s $work/display ]] && break
    sleep 0.1
done
if [[ ! -s $work/display ]]; then
    cat "$work/xvfb.log" >&2
    echo "FAILED: Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$(cat "$work/display")"
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1  # a window that appears before the window manager is ready is never managed

"$@"

#!/usr/bin/env bash
# A split of 1 GiB at 100 MB pieces started from the window, with a screen
# reader's accessibility bus on, against the same split from the command
# line, headless; and the window again with no accessibility bus, to show
# what the bus itself costs.
#   bench/window_a11y.sh      (PAIRS rounds, default 12, a multiple of 6)
#
# Needs Xvfb, dbus-run-session, /usr/libexec/at-spi-bus-launcher and
# python3-pyatspi (apt-get install -y xvfb dbus at-spi2-core python3-pyatspi);
# openbox is used when present. The window runs on its own X display
# (BENCH_DISPLAY, default :71), started here and stopped at the end.
#
# The window's figure is the time from the click on Split until the window
# has the operation's end (its "Done" shown), taken inside the program; the
# command line's is its whole run, start-up included, which is reported on
# its own as well. The rounds take the three sides in each of their six
# orders in turn, so that over six rounds every side comes first twice and
# follows each other side twice.
PAIRS="${PAIRS:-12}"  # before common.sh, whose default is 11
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
BENCH_DISPLAY="${BENCH_DISPLAY:-:71}"
PROGRAM="$BUILD_DIR/launcher/tavrin"
WINDOW_BENCH="$BUILD_DIR/bench/tavrin_window_split_bench"
AT_SPI_LAUNCHER=/usr/libexec/at-spi-bus-launcher
PIECE=104857600

# Everything runs inside one private session bus, so that the accessibility
# bus started here is the only one the window can find.
if [[ ${TAVRIN_BENCH_SESSION:-} != 1 ]]; then
    command -v dbus-run-session >/dev/null || die "dbus-run-session is missing (apt-get install -y dbus)"
    export TAVRIN_BENCH_SESSION=1
    exec dbus-run-session -- bash "${BASH_SOURCE[0]}" "$@"
fi

require_tools
command -v Xvfb >/dev/null || die "Xvfb is missing (apt-get install -y xvfb)"
[[ -x $AT_SPI_LAUNCHER ]] || die "$AT_SPI_LAUNCHER is missing (apt-get install -y at-spi2-core)"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
    die "pyatspi is missing (apt-get install -y python3-pyatspi)"

build_programs() {
    local log="$OUT/build.log"
    mkdir -p "$OUT"
    if [[ ! -f $BUILD_DIR/CMakeCache.txt ]]; then
        cmake -S "$REPO_DIR" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >"$log" 2>&1 ||
            { cat "$log" >&2; die "configure failed"; }
    fi
    cmake --build "$BUILD_DIR" --target tavrin tavrin_window_split_bench >"$log" 2>&1 ||
        { cat "$log" >&2; die "build failed"; }
}

# What this script started, stopped by process id at the end.
STARTED=()
stop_started() {
    local pid
    for pid in "${STARTED[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${STARTED[@]}"; do wait "$pid" 2>/dev/null || true; done
}
finish() {
    stop_listener
    stop_started
    cleanup_outputs
}

start_display() {
    local number=${BENCH_DISPLAY#:}
    [[ -e /tmp/.X11-unix/X$number ]] && die "display $BENCH_DISPLAY is taken; set BENCH_DISPLAY"
    Xvfb "$BENCH_DISPLAY" -screen 0 1280x800x24 -nolisten tcp >"$OUT/work/xvfb.log" 2>&1 &
    STARTED+=($!)
    local tries
    for ((tries = 0; tries < 100; tries++)); do
        [[ -e /tmp/.X11-unix/X$number ]] && break
        sleep 0.1
    done
    [[ -e /tmp/.X11-unix/X$number ]] || die "Xvfb did not start on $BENCH_DISPLAY"
    export DISPLAY=$BENCH_DISPLAY
    if command -v openbox >/dev/null; then
        openbox >"$OUT/work/openbox.log" 2>&1 &
        STARTED+=($!)
    fi
}

# The accessibility bus, with the registry on it, as a desktop session with
# a screen reader has them.
start_accessibility_bus() {
    "$AT_SPI_LAUNCHER" --launch-immediately --a11y=1 --screen-reader=1 \
        >"$OUT/work/at-spi.log" 2>&1 &
    STARTED+=($!)
    local tries
    for ((tries = 0; tries < 100; tries++)); do
        dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
            org.a11y.Bus.GetAddress >/dev/null 2>&1 && return
        sleep 0.1
    done
    die "the accessibility bus did not start"
}

# A stand-in for a screen reader: registers for the events one listens to
# (so that Qt really sends them) and, like one, asks every event's source
# for its name and role. It counts what it heard, written when it stops.
LISTENER_PID=
start_listener() {
    local script="$OUT/work/listener.py"
    cat >"$script" <<'PY'
import signal
import sys

import pyatspi
from gi.repository import GLib

ready_path, counts_path = sys.argv[1], sys.argv[2]
counts = {}


def heard(event):
    kind = str(event.type).split(":")
    kind = ":".join(kind[:2])
    counts[kind] = counts.get(kind, 0) + 1
    try:
        event.source.name
        event.source.getRole()
    except Exception:
        pass


def stop():
    with open(counts_path, "w") as out:
        for kind, n in sorted(counts.items()):
            out.write(f"{n} {kind}\n")
    pyatspi.Registry.stop()
    return False


pyatspi.Registry.registerEventListener(
    heard, "focus:", "window:", "object:property-change", "object:state-changed",
    "object:value-changed", "object:children-changed", "object:text-changed",
    "object:text-caret-moved", "object:selection-changed", "object:active-descendant-changed")
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, stop)
GLib.idle_add(lambda: open(ready_path, "w").close() and False)
pyatspi.Registry.start()
PY
    rm -f "$OUT/work/listener.ready" "$OUT/work/listener.counts"
    /usr/bin/python3 "$script" "$OUT/work/listener.ready" "$OUT/work/listener.counts" \
        >"$OUT/work/listener.log" 2>&1 &
    LISTENER_PID=$!
    local tries
    for ((tries = 0; tries < 100; tries++)); do
        [[ -e $OUT/work/listener.ready ]] && return
        sleep 0.1
    done
    die "the listener did not start: $(cat "$OUT/work/listener.log")"
}
stop_listener() {
    [[ -n $LISTENER_PID ]] || return 0
    kill -TERM "$LISTENER_PID" 2>/dev/null || true
    wait "$LISTENER_PID" 2>/dev/null || true
    LISTENER_PID=
}

prepare_dirs
mkdir -p "$OUT/work" "$OUT/work/runtime"
chmod 700 "$OUT/work/runtime"
export XDG_RUNTIME_DIR="$OUT/work/runtime"
trap finish EXIT
build_programs
start_display
start_accessibility_bus
start_listener

INPUT=$(make_binary_input)
INPUT_SIZE=$(stat -c %s "$INPUT")
W="$OUT/work"

# Per side and round, besides WALL: processor time, and for the window
# what the click itself took (before the work starts), the time to the
# "Done" notice and what came after it. ROUND is the round being run.
declare -A UPDATES CLICK TAIL CPU TO_DONE
ROUND=0

# Processor time (user + system, seconds) of this shell's waited-for
# children so far, to a millisecond. In this shell, not a subshell, whose
# children would be its own.
children_cpu() {
    times >"$OUT/work/times.txt"
    CHILDREN_CPU=$(tail -n 1 "$OUT/work/times.txt" | awk '{
        t = 0
        for (i = 1; i <= 2; i++) { split($i, p, "m"); sub("s", "", p[2]); t += p[1] * 60 + p[2] }
        printf "%.4f", t }')
}
# timed, and also CPU[side,round]: the run's processor time.
timed_with_cpu() {
    local side=$1 before
    shift
    children_cpu
    before=$CHILDREN_CPU
    timed "$@"
    children_cpu
    CPU[$side,$ROUND]=$(awk -v a="$before" -v b="$CHILDREN_CPU" 'BEGIN { printf "%.4f", b - a }')
}
# The window's own time, from the click on Split to the operation's end.
# shellcheck disable=SC2034  # the tables are read through median_of's name reference
window_run() {
    local side=$1
    shift
    fresh_dir "$W/$side"
    TIMED_STDOUT="$W/$side.result" timed "$@" "$WINDOW_BENCH" "$INPUT" "$W/$side" 100 MB
    local line
    line=$(cat "$W/$side.result")
    T_INSIDE=$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' <<<"$line")
    T_UPDATES=$(sed -n 's/.*progress_updates=\([0-9]*\).*/\1/p' <<<"$line")
    T_CALLS=$(sed -n 's/.*queued_calls=\([0-9]*\).*/\1/p' <<<"$line")
    local click notice_at
    click=$(sed -n 's/.* click=\([0-9.]*\).*/\1/p' <<<"$line")
    notice_at=$(sed -n 's/.* done=\([0-9.]*\).*/\1/p' <<<"$line")
    CLICK[$side,$ROUND]=$click
    TO_DONE[$side,$ROUND]=$notice_at
    CPU[$side,$ROUND]=$(sed -n 's/.* cpu=\([0-9.]*\).*/\1/p' <<<"$line")
    TAIL[$side,$ROUND]=$(awk -v a="$T_INSIDE" -v b="$notice_at" 'BEGIN { printf "%.4f", a - b }')
}
run_a11y() {
    window_run a11y env QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    # The figure compared is the split's own time, not the program's start.
    T_WALL=$T_INSIDE
    UPDATES[a11y]="$T_UPDATES/$T_CALLS"
}
run_plain() {
    # No session bus at all: Qt cannot find an accessibility bus.
    window_run plain env -u DBUS_SESSION_BUS_ADDRESS -u AT_SPI_BUS_ADDRESS
    T_WALL=$T_INSIDE
    UPDATES[plain]="$T_UPDATES/$T_CALLS"
}
run_cli() {
    fresh_dir "$W/cli"
    timed_with_cpu cli "$PROGRAM" split -q -b 100M "$INPUT" "$W/cli"
}
clean_a11y() { rm -rf "$W/a11y"; }
clean_plain() { rm -rf "$W/plain"; }
clean_cli() { rm -rf "$W/cli"; }

check_pieces() {
    local dir=$1 expected=$((INPUT_SIZE / PIECE + 1)) count
    count=$(find "$dir" -type f | wc -l)
    ((count == expected)) || die "$dir has $count pieces, expected $expected"
    find "$dir" -type f | awk -F/ '{ split($NF, p, "-"); print p[1] "\t" $0 }' |
        sort -n | cut -f2 | joins_back_to "$INPUT" || die "the pieces in $dir do not join back"
}

# One untimed round that warms the cache and checks every side's pieces.
note "== 1 GiB split at 100 MB pieces: window with accessibility bus, window without," \
    "command line; $PAIRS rounds"
run_a11y
note "window (accessibility bus): progress updates/queued calls ${UPDATES[a11y]}"
check_pieces "$W/a11y"
clean_a11y
run_plain
check_pieces "$W/plain"
clean_plain
run_cli
check_pieces "$W/cli"
clean_cli

mapfile -t ORDERS < <(orders a11y cli plain)
for ((round = 1; round <= PAIRS; round++)); do
    ROUND=$round
    line="round $round:"
    for side in ${ORDERS[(round - 1) % ${#ORDERS[@]}]}; do
        "run_$side"
        WALL[$side,$round]=$T_WALL
        "clean_$side"
        line+=" $side ${WALL[$side,$round]}s"
    done
    note "$line"
done

# The command line's start-up, which its figure includes.
startups=()
for ((round = 1; round <= PAIRS; round++)); do
    timed "$PROGRAM" --version
    startups+=("$T_WALL")
done

stop_listener
heard=$(awk '{ n += $1 } END { print n + 0 }' "$W/listener.counts" 2>/dev/null || echo 0)
note "the listener heard $heard events: $(tr '\n' ',' <"$W/listener.counts" 2>/dev/null)"
((heard > 0)) || note "warning: no accessibility event was heard; the bus was not in use"

vs_cli=$(ratios a11y cli)
plain_vs_cli=$(ratios plain cli)
a11y_vs_plain=$(ratios a11y plain)
note "window (bus)/command line per round:    $vs_cli"
note "window (no bus)/command line per round: $plain_vs_cli"
note "window (bus)/window (no bus) per round: $a11y_vs_plain"
note "median split time: window with bus $(median_wall a11y)s, without $(median_wall plain)s," \
    "command line $(median_wall cli)s (its start-up alone $(median "${startups[@]}")s)"
# Median of one of the per-round tables above, for one side.
median_of() {
    local -n table=$1
    local side=$2 round out=()
    for ((round = 1; round <= PAIRS; round++)); do out+=("${table[$side,$round]}"); done
    median "${out[@]}"
}
fastest() {
    local side=$1 round out=()
    for ((round = 1; round <= PAIRS; round++)); do out+=("${WALL[$side,$round]}"); done
    printf '%s\n' "${out[@]}" | sort -g | head -n 1
}
note "fastest split: window with bus $(fastest a11y)s, without $(fastest plain)s," \
    "command line $(fastest cli)s"
note "median click (work not started yet): with bus $(median_of CLICK a11y)s," \
    "without $(median_of CLICK plain)s; after Done until the end: with bus" \
    "$(median_of TAIL a11y)s, without $(median_of TAIL plain)s"
# The window's time to its "Done" notice (what a person waits for; the
# rest comes after they close it) against the command line's whole run.
done_ratios() {
    local side=$1 round out=()
    for ((round = 1; round <= PAIRS; round++)); do
        out+=("$(ratio "${TO_DONE[$side,$round]}" "${WALL[cli,$round]}")")
    done
    printf '%s\n' "${out[*]}"
}
note "median time to the Done notice: with bus $(median_of TO_DONE a11y)s, without" \
    "$(median_of TO_DONE plain)s"
note "median processor time (all threads; the window's from the click only): with bus" \
    "$(median_of CPU a11y)s, without $(median_of CPU plain)s, command line" \
    "$(median_of CPU cli)s"
note "progress updates/queued calls in the last timed runs: with bus ${UPDATES[a11y]}," \
    "without ${UPDATES[plain]}"
m=$(median $vs_cli)
record "window split 100MB a11y" "window(bus)/cli median" "$m" "<= 1.05" "$(meets "$m" 1.05)"
m=$(median $plain_vs_cli)
record "window split 100MB plain" "window/cli median" "$m" "-" "-"
m=$(median $(done_ratios a11y))
record "window split 100MB a11y" "to Done(bus)/cli median" "$m" "<= 1.05" "$(meets "$m" 1.05)"
m=$(median $(done_ratios plain))
record "window split 100MB plain" "to Done/cli median" "$m" "-" "-"
m=$(median $a11y_vs_plain)
record "window split 100MB a11y" "bus/no bus median" "$m" "-" "-"

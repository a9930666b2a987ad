# Shared by the benchmark scripts; sourced, not run.
#
# Every figure is a ratio between our program and a GNU tool timed in the same
# run, one pair at a time, so that load from other work on the machine falls
# on both sides alike. The page cache is left warm for both.

set -euo pipefail

BENCH_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
REPO_DIR="$(cd "$BENCH_DIR/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$REPO_DIR/build-bench}"
# The program itself, run as users run it from a script: its command line,
# without the progress line.
PROGRAM="$BUILD_DIR/launcher/tavrin"
# Inputs, outputs and results; the directory is git-ignored.
OUT="${BENCH_OUT:-$BENCH_DIR/out}"
INPUTS="$OUT/inputs"
SUMMARY="$OUT/summary.txt"
PAIRS="${PAIRS:-11}"
# Set by run.sh so that one input serves several scripts.
KEEP_INPUTS="${KEEP_INPUTS:-0}"
# Input sizes; smaller ones make a quick check that the scripts work.
BINARY_BYTES="${BINARY_BYTES:-1073741824}"
TEXT_BYTES="${TEXT_BYTES:-500000000}"

TIME_BIN=/usr/bin/time

note() { printf '%s\n' "$*" >&2; }
die() {
    note "error: $*"
    exit 1
}

require_tools() {
    [[ -x $TIME_BIN ]] || die "$TIME_BIN is missing (apt-get install -y time)"
    command -v split >/dev/null || die "GNU split is missing"
}

# Configures once and builds only the program.
build_program() {
    local log="$OUT/build.log"
    mkdir -p "$OUT"
    if [[ ! -f $BUILD_DIR/CMakeCache.txt ]]; then
        cmake -S "$REPO_DIR" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >"$log" 2>&1 ||
            { cat "$log" >&2; die "configure failed"; }
    fi
    cmake --build "$BUILD_DIR" --target tavrin >"$log" 2>&1 ||
        { cat "$log" >&2; die "build failed"; }
    [[ -x $PROGRAM ]] || die "program not built: $PROGRAM"
}

prepare_dirs() {
    mkdir -p "$OUT" "$INPUTS"
}

# Deletes this script's own work; inputs only when nobody else wants them.
# Only what the scripts made goes, in case BENCH_OUT names a shared folder.
cleanup_outputs() {
    rm -rf "$OUT/work"
    if [[ $KEEP_INPUTS != 1 ]]; then
        rm -rf "$INPUTS"
        rm -f "$SUMMARY" "$OUT/build.log"
        rmdir "$OUT" 2>/dev/null || true
    fi
}

# A fresh, empty folder for one timed run. Deleting the last run's output
# and syncing happen here, outside the timing.
fresh_dir() {
    rm -rf "$1"
    mkdir -p "$1"
    sync
}

# BINARY_BYTES (1 GiB) of random bytes, made once and reused while it has
# the right size.
make_binary_input() {
    local path="$INPUTS/random-$BINARY_BYTES.bin"
    if [[ ! -f $path || $(stat -c %s "$path") -ne $BINARY_BYTES ]]; then
        note "making $path"
        head -c "$BINARY_BYTES" /dev/urandom >"$path"
        sync
    fi
    printf '%s\n' "$path"
}

# About TEXT_BYTES (500 MB) of text: LF line ends, lines of 0 to 118
# characters (about 60 bytes a line with the LF), deterministic. A
# Park-Miller generator keeps the output the same under any awk, since its
# products stay exact in doubles.
make_text_input() {
    local path="$INPUTS/text-$TEXT_BYTES.txt"
    if [[ ! -f $path || $(stat -c %s "$path") -lt $TEXT_BYTES ]]; then
        note "making $path"
        awk -v size="$TEXT_BYTES" 'BEGIN {
            words = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do "
            words = words "eiusmod tempor incididunt ut labore et dolore magna aliqua "
            words = words "Ut enim ad minim veniam quis nostrud exercitation ullamco "
            words = words "laboris nisi ut aliquip ex ea commodo consequat Duis aute "
            seed = 20240601; total = 0
            while (total < size) {
                seed = (seed * 48271) % 2147483647; len = seed % 119
                seed = (seed * 48271) % 2147483647; off = seed % 100 + 1
                print substr(words, off, len)
                total += len + 1
            }
        }' >"$path"
        sync
    fi
    printf '%s\n' "$path"
}

# Runs a command once, timed. Sets T_WALL (seconds, from the shell clock,
# microsecond resolution), T_RSS (peak resident KB), T_USER and T_SYS.
# Standard output goes to $TIMED_STDOUT when set (for cat), else nowhere.
timed() {
    local stats="$OUT/work/time.txt" start end status=0
    local stdout="${TIMED_STDOUT:-/dev/null}"
    start=$EPOCHREALTIME
    "$TIME_BIN" -f '%e %M %U %S' -o "$stats" "$@" >"$stdout" || status=$?
    end=$EPOCHREALTIME
    ((status == 0)) || die "failed ($status): $*"
    read -r _ T_RSS T_USER T_SYS <"$stats"
    T_WALL=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }')
}

# Median of the numbers given as arguments.
median() {
    printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 }
        END { if (NR % 2) printf "%.3f", v[(NR + 1) / 2];
              else printf "%.3f", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

max_of() { printf '%s\n' "$@" | sort -g | tail -n 1; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# "yes" when value <= limit.
meets() { awk -v v="$1" -v l="$2" 'BEGIN { print (v <= l) ? "yes" : "NO" }'; }

# One summary row: name, figure, measured, target, met.
record() {
    printf '%-30s %-26s %10s %10s %5s\n' "$@" | tee -a "$SUMMARY"
}

# Whether the files listed on standard input (one path a line), joined in
# that order, give the file $1 byte for byte.
joins_back_to() {
    xargs -d '\n' cat | cmp -s - "$1"
}

# Every order of the words given as arguments, one order a line.
orders() {
    if (($# <= 1)); then
        printf '%s\n' "$*"
        return
    fi
    local i rest rest_order
    local all=("$@")
    for ((i = 0; i < $#; i++)); do
        rest=("${all[@]:0:i}" "${all[@]:i+1}")
        while read -r rest_order; do
            printf '%s %s\n' "${all[i]}" "$rest_order"
        done < <(orders "${rest[@]}")
    done
}

# Times the sides named as arguments (each a function "run_<side>" that makes
# its fresh folder and calls timed; "clean_<side>" deletes its output right
# after, outside the timing), $PAIRS rounds. The rounds go through every
# order of the sides in turn, so that each side goes first, and follows each
# other side, equally often: whatever one run leaves behind for the next
# (cleanup, writeback) falls on all sides alike. Fills WALL[side,round] and
# RSS[side,round].
declare -A WALL RSS
compare() {
    local sides=("$@") round side line
    local all_orders
    mapfile -t all_orders < <(orders "${sides[@]}")
    for ((round = 1; round <= PAIRS; round++)); do
        line="round $round:"
        for side in ${all_orders[(round - 1) % ${#all_orders[@]}]}; do
            "run_$side"
            WALL[$side,$round]=$T_WALL
            RSS[$side,$round]=$T_RSS
            "clean_$side"
            line+=" $side ${WALL[$side,$round]}s"
        done
        note "$line"
    done
}

# The per-round ratios WALL[a]/WALL[b], space separated.
ratios() {
    local a=$1 b=$2 round out=()
    for ((round = 1; round <= PAIRS; round++)); do
        out+=("$(ratio "${WALL[$a,$round]}" "${WALL[$b,$round]}")")
    done
    printf '%s\n' "${out[*]}"
}

# Median wall time and peak memory of one side.
median_wall() {
    local side=$1 round out=()
    for ((round = 1; round <= PAIRS; round++)); do out+=("${WALL[$side,$round]}"); done
    median "${out[@]}"
}
peak_rss() {
    local side=$1 round out=()
    for ((round = 1; round <= PAIRS; round++)); do out+=("${RSS[$side,$round]}"); done
    max_of "${out[@]}"
}

# The program's own footprint before any work (the C++ runtime and the
# loader's mappings). The smallest of three runs of "tavrin --version", in KB.
startup_rss() {
    local runs=() i
    for i in 1 2 3; do
        "$TIME_BIN" -f '%M' -o "$OUT/work/time.txt" "$PROGRAM" --version >/dev/null ||
            die "$PROGRAM --version failed"
        runs+=("$(<"$OUT/work/time.txt")")
    done
    printf '%s\n' "${runs[@]}" | sort -n | head -n 1
}

# The summary rows for our memory: the peak, and what the work added to the
# start-up footprint, which is what must stay small whatever the sizes.
record_memory() {
    local name=$1 peak start
    peak=$(peak_rss ours)
    start=$(startup_rss)
    record "$name" "ours peak RSS KB" "$peak" "" ""
    record "$name" "ours RSS over start-up KB" "$((peak - start))" "< 16384" \
        "$(meets "$((peak - start))" 16383)"
}

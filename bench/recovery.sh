#!/usr/bin/env bash
# Recovery data against Debian's par2, like for like: 1 GiB in 100 MiB
# pieces (11 of them, the last 24 MiB), 10 % recovery data.
#   bench/recovery.sh
# Three comparisons, each on the same pieces:
#   create, our block size: ours (the block size and recovery count our
#     layout chooses) and "par2 create -s<that size> -c<that count>";
#   create, 1 MiB blocks: both with 1 MiB blocks and 10 % (103 blocks);
#   repair: one piece deleted, rebuilt from our recovery files by ours and
#     by "par2 repair".
# Until the command line has recovery options, ours is the engine driven by
# tavrin_recovery_bench. PAIRS defaults to 3 here: par2 takes a minute a run.
PAIRS="${PAIRS:-3}"
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

BENCH_PROGRAM="$BUILD_DIR/bench/tavrin_recovery_bench"
PIECE_BYTES=104857600
ONE_MIB=1048576

require_tools
command -v par2 >/dev/null || die "par2 is missing (apt-get install -y par2)"
mkdir -p "$OUT"
if [[ ! -f $BUILD_DIR/CMakeCache.txt ]]; then
    cmake -S "$REPO_DIR" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >"$OUT/build.log" 2>&1 ||
        { cat "$OUT/build.log" >&2; die "configure failed"; }
fi
cmake --build "$BUILD_DIR" --target tavrin_recovery_bench >"$OUT/build.log" 2>&1 ||
    { cat "$OUT/build.log" >&2; die "build failed"; }
prepare_dirs
trap cleanup_outputs EXIT
mkdir -p "$OUT/work"
W="$OUT/work"

INPUT=$(make_binary_input)
PIECES="$INPUTS/recovery-pieces-$BINARY_BYTES"
# Pieces named as a split names them: 1-<stem>, 2-<stem>, ...
if [[ ! -f $PIECES/done ]]; then
    rm -rf "$PIECES"
    mkdir -p "$PIECES"
    split -b "$PIECE_BYTES" -d -a 3 "$INPUT" "$PIECES/part"
    k=1
    for part in $(find "$PIECES" -name 'part*' | LC_ALL=C sort); do
        mv "$part" "$PIECES/$k-random.bin"
        k=$((k + 1))
    done
    touch "$PIECES/done"
    sync
fi
mapfile -t PIECE_NAMES < <(cd "$PIECES" && ls -v -- *-random.bin)
read -r OUR_BLOCK OUR_COUNT < <(cd "$PIECES" && "$BENCH_PROGRAM" layout 10 "${PIECE_NAMES[@]}")
# 10 % of the blocks, rounded up, as our layout rounds.
MIB_BLOCKS=0
for name in "${PIECE_NAMES[@]}"; do
    MIB_BLOCKS=$((MIB_BLOCKS + ($(stat -c %s "$PIECES/$name") + ONE_MIB - 1) / ONE_MIB))
done
MIB_COUNT=$(((MIB_BLOCKS * 10 + 99) / 100))

# Runs the command in the folder, in this shell (timed sets its figures here).
in_dir() {
    local dir=$1
    shift
    cd "$dir"
    "$@"
    cd "$OUT"
}

# A folder holding links to the pieces: each side writes its recovery files
# beside them without touching the inputs.
linked_pieces() {
    fresh_dir "$1"
    local name
    for name in "${PIECE_NAMES[@]}"; do ln "$PIECES/$name" "$1/$name"; done
}

BLOCK=$OUR_BLOCK
COUNT=$OUR_COUNT
run_ours() {
    linked_pieces "$W/ours"
    in_dir "$W/ours" timed "$BENCH_PROGRAM" create "$BLOCK" "$COUNT" random "${PIECE_NAMES[@]}"
}
run_par2() {
    linked_pieces "$W/par2"
    in_dir "$W/par2" timed par2 create -q -q "-s$BLOCK" "-c$COUNT" random.par2 "${PIECE_NAMES[@]}"
}
clean_ours() { rm -rf "$W/ours"; }
clean_par2() { rm -rf "$W/par2"; }

# Each side's files verify with par2 (a run outside the timing).
check_create() {
    run_ours
    (cd "$W/ours" && par2 verify -q -q random.par2) || die "par2 does not verify our files"
    local largest
    largest=$(find "$W/ours" -name '*.par2' -printf '%s\n' | sort -n | tail -n 1)
    ((largest <= PIECE_BYTES)) || die "a recovery file is larger than a piece: $largest"
    clean_ours
    run_par2
    clean_par2
}

create_case() {
    local label=$1
    note "== create, $label: blocks of $BLOCK bytes, $COUNT recovery blocks, $PAIRS rounds"
    check_create
    compare ours par2
    local r
    r=$(ratios ours par2)
    note "ours/par2 per round: $r"
    note "median wall: ours $(median_wall ours)s, par2 $(median_wall par2)s"
    note "peak RSS KB: ours $(peak_rss ours), par2 $(peak_rss par2)"
    local m
    m=$(median $r)
    record "create, $label" "ours/par2 median" "$m" "<= 0.4" "$(meets "$m" 0.4)"
    record "create, $label" "ours peak RSS KB" "$(peak_rss ours)" "<= 262144" \
        "$(meets "$(peak_rss ours)" 262144)"
}

create_case "our blocks"
BLOCK=$ONE_MIB
COUNT=$MIB_COUNT
create_case "1 MiB blocks"

# Repair: our recovery files over the pieces, one piece deleted; each side
# rebuilds it in a folder of links, the rebuilt piece compared after.
LOST=5-random.bin
SET="$W/set"
linked_pieces "$SET"
(cd "$SET" && "$BENCH_PROGRAM" create "$OUR_BLOCK" "$OUR_COUNT" random "${PIECE_NAMES[@]}" >/dev/null)
repair_dir() {
    fresh_dir "$1"
    cp -l "$SET"/* "$1"/
    rm "$1/$LOST"
    sync
}
run_ours() {
    repair_dir "$W/ours"
    in_dir "$W/ours" timed "$BENCH_PROGRAM" repair random.par2
}
run_par2() {
    repair_dir "$W/par2"
    in_dir "$W/par2" timed par2 repair -q -q random.par2
}
check_repair() {
    run_ours
    cmp -s "$W/ours/$LOST" "$PIECES/$LOST" || die "our repair differs from the piece"
    clean_ours
    run_par2
    cmp -s "$W/par2/$LOST" "$PIECES/$LOST" || die "par2's repair differs from the piece"
    clean_par2
}
note "== repair of one lost piece, $PAIRS rounds"
check_repair
compare ours par2
r=$(ratios ours par2)
note "ours/par2 per round: $r"
note "median wall: ours $(median_wall ours)s, par2 $(median_wall par2)s"
note "peak RSS KB: ours $(peak_rss ours), par2 $(peak_rss par2)"
m=$(median $r)
record "repair one piece" "ours/par2 median" "$m" "<= 0.4" "$(meets "$m" 0.4)"
record "repair one piece" "ours peak RSS KB" "$(peak_rss ours)" "<= 262144" \
    "$(meets "$(peak_rss ours)" 262144)"
echo "load average $(cut -d' ' -f1-3 /proc/loadavg)" >&2

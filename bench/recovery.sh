#!/usr/bin/env bash
# Recovery data against GNU split and Debian's par2, like for like: 1 GiB in
# 100 MB pieces (104,857,600 bytes; 11 of them, the last 24 MiB), 10 %
# recovery data.
#   bench/recovery.sh
# Three comparisons:
#   split, our blocks: "tavrin split -b 100M --recovery 10%" against
#     "split -b 100M" then "par2 create -s<our block size> -c<our count>";
#   split, 1 MiB blocks: the same split of ours against split then par2
#     create with 1 MiB blocks and 10 % of them (103 blocks);
#   repair: one piece deleted beside our recovery files, rebuilt by
#     "tavrin repair" (which also verifies every piece against the manifest)
#     and by "par2 repair";
#   repair of shifted data: three pieces with 100 bytes inserted at their
#     start, which both find whole at another offset and rewrite without
#     spending a recovery block.
# And our peak memory, against the default budget of 256 MiB. PAIRS
# defaults to 3 here: par2 takes 20 seconds and more a run.
# SPLITS=0 leaves the two split comparisons out (the repairs need only our
# split). With BASELINE set to another build's tavrin (an earlier commit's, say),
# also our repair and check of the set with one piece deleted, where nothing
# moved, against that build's: the target is at most 1.05 times it.
PAIRS="${PAIRS:-3}"
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

PIECE_BYTES=104857600
ONE_MIB=1048576
BUDGET_KB=262144

require_tools
command -v par2 >/dev/null || die "par2 is missing (apt-get install -y par2)"
build_program
prepare_dirs
trap cleanup_outputs EXIT
mkdir -p "$OUT/work"
W="$OUT/work"
INPUT=$(make_binary_input)

# One split of ours, kept for all rounds: the layout it chose (the block
# size is the main packet's first field, the count the volumes' counts),
# and the set the repairs start from.
SET="$W/set"
rm -rf "$SET"
mkdir -p "$SET"
"$PROGRAM" split -q -b 100M --recovery 10% "$INPUT" "$SET" >/dev/null 2>&1 ||
    die "our split with recovery data failed"
INDEX=$(find "$SET" -name '*.par2' ! -name '*.vol*')
MANIFEST=$(find "$SET" -name '*.sha256')
OUR_BLOCK=$(od -An -t u8 -j 64 -N 8 "$INDEX" | tr -d ' ')
OUR_COUNT=0
for volume in "$SET"/*.vol*.par2; do
    count=${volume##*+}
    OUR_COUNT=$((OUR_COUNT + 10#${count%.par2}))
done
MIB_COUNT=$((((BINARY_BYTES + ONE_MIB - 1) / ONE_MIB * 10 + 99) / 100))
note "our layout: blocks of $OUR_BLOCK bytes, $OUR_COUNT recovery blocks"
(cd "$SET" && par2 verify -q -q "$INDEX") || die "par2 does not verify our files"
largest=$(find "$SET" -name '*.par2' -printf '%s\n' | sort -n | tail -n 1)
((largest <= PIECE_BYTES)) || die "a recovery file is larger than a piece: $largest"
sync

run_ours() {
    fresh_dir "$W/ours"
    timed "$PROGRAM" split -q -b 100M --recovery 10% "$INPUT" "$W/ours"
}
run_gnu() {
    fresh_dir "$W/gnu"
    timed bash -c 'split -b "$1" "$2" "$3/part" && cd "$3" && par2 create -q -q "-s$4" "-c$5" \
        pieces.par2 part*' _ "$PIECE_BYTES" "$INPUT" "$W/gnu" "$BLOCK" "$COUNT"
}
clean_ours() { rm -rf "$W/ours"; }
clean_gnu() { rm -rf "$W/gnu"; }

split_case() {
    local label=$1
    note "== split with recovery data, $label: par2 with blocks of $BLOCK bytes, $COUNT" \
        "recovery blocks, $PAIRS rounds"
    compare ours gnu
    local r m
    r=$(ratios ours gnu)
    note "ours/(split + par2 create) per round: $r"
    note "median wall: ours $(median_wall ours)s, split + par2 $(median_wall gnu)s"
    note "peak RSS KB: ours $(peak_rss ours), split + par2 $(peak_rss gnu)"
    m=$(median $r)
    record "split+recovery, $label" "ours/(split+par2) median" "$m" "<= 0.4" "$(meets "$m" 0.4)"
    record "split+recovery, $label" "ours peak RSS KB" "$(peak_rss ours)" "<= $BUDGET_KB" \
        "$(meets "$(peak_rss ours)" "$BUDGET_KB")"
}

if [[ ${SPLITS:-1} != 0 ]]; then
    BLOCK=$OUR_BLOCK
    COUNT=$OUR_COUNT
    split_case "our blocks"
    BLOCK=$ONE_MIB
    COUNT=$MIB_COUNT
    split_case "1 MiB blocks"
fi

# Repair: our set with its fifth piece deleted, in a folder of links; each
# side rebuilds it, and the rebuilt piece is compared after the first round.
LOST=$(find "$SET" -name '5-*' -printf '%f\n')
repair_dir() {
    fresh_dir "$1"
    cp -l "$SET"/* "$1"/
    rm "$1/$LOST"
    sync
}
run_ours() {
    repair_dir "$W/ours"
    timed "$PROGRAM" repair -q "$W/ours/$(basename "$MANIFEST")"
}
run_par2() {
    repair_dir "$W/par2"
    timed bash -c 'cd "$1" && par2 repair -q -q "$2"' _ "$W/par2" "$(basename "$INDEX")"
}
clean_ours() { rm -rf "$W/ours"; }
clean_par2() { rm -rf "$W/par2"; }
run_ours
cmp -s "$W/ours/$LOST" "$SET/$LOST" || die "our repair differs from the piece"
clean_ours
run_par2
cmp -s "$W/par2/$LOST" "$SET/$LOST" || die "par2's repair differs from the piece"
clean_par2

note "== repair of one lost piece, $PAIRS rounds"
compare ours par2
r=$(ratios ours par2)
note "ours/par2 per round: $r"
note "median wall: ours $(median_wall ours)s, par2 $(median_wall par2)s"
note "peak RSS KB: ours $(peak_rss ours), par2 $(peak_rss par2)"
m=$(median $r)
record "repair one piece" "ours/par2 median" "$m" "<= 0.4" "$(meets "$m" 0.4)"
record "repair one piece" "ours peak RSS KB" "$(peak_rss ours)" "<= $BUDGET_KB" \
    "$(meets "$(peak_rss ours)" "$BUDGET_KB")"

# Repair of shifted data: the second, fifth and eighth pieces with 100
# bytes inserted at their start, made once; each round links them into a
# folder of the set's links in place of the originals.
SHIFTED=()
for k in 2 5 8; do SHIFTED+=("$(find "$SET" -name "$k-*" -printf '%f\n')"); done
mkdir -p "$W/shifted"
for name in "${SHIFTED[@]}"; do
    { head -c 100 /dev/zero | tr '\0' 'x'; cat "$SET/$name"; } >"$W/shifted/$name"
done
shifted_dir() {
    fresh_dir "$1"
    cp -l "$SET"/* "$1"/
    for name in "${SHIFTED[@]}"; do ln -f "$W/shifted/$name" "$1/$name"; done
    sync
}
run_ours() {
    shifted_dir "$W/ours"
    timed "$PROGRAM" repair -q "$W/ours/$(basename "$MANIFEST")"
}
run_par2() {
    shifted_dir "$W/par2"
    timed bash -c 'cd "$1" && par2 repair -q -q "$2"' _ "$W/par2" "$(basename "$INDEX")"
}
for side in ours par2; do
    "run_$side"
    for name in "${SHIFTED[@]}"; do
        cmp -s "$W/$side/$name" "$SET/$name" || die "$side's repair of shifted data differs: $name"
    done
    "clean_$side"
done

note "== repair of three pieces with 100 bytes inserted at their start, $PAIRS rounds"
compare ours par2
r=$(ratios ours par2)
note "ours/par2 per round: $r"
note "median wall: ours $(median_wall ours)s, par2 $(median_wall par2)s"
note "peak RSS KB: ours $(peak_rss ours), par2 $(peak_rss par2)"
m=$(median $r)
record "repair shifted data" "ours/par2 median" "$m" "<= 0.4" "$(meets "$m" 0.4)"
record "repair shifted data" "ours peak RSS KB" "$(peak_rss ours)" "<= $BUDGET_KB" \
    "$(meets "$(peak_rss ours)" "$BUDGET_KB")"

if [[ -n ${BASELINE:-} ]]; then
    [[ -x $BASELINE ]] || die "BASELINE is not a program: $BASELINE"
    run_ours() {
        repair_dir "$W/ours"
        timed "$PROGRAM" repair -q "$W/ours/$(basename "$MANIFEST")"
    }
    run_base() {
        repair_dir "$W/base"
        timed "$BASELINE" repair -q "$W/base/$(basename "$MANIFEST")"
    }
    clean_base() { rm -rf "$W/base"; }
    note "== repair of one lost piece against $BASELINE, $PAIRS rounds"
    compare ours base
    r=$(ratios ours base)
    note "ours/baseline per round: $r"
    note "median wall: ours $(median_wall ours)s, baseline $(median_wall base)s"
    m=$(median $r)
    record "repair, nothing moved" "ours/baseline median" "$m" "<= 1.05" "$(meets "$m" 1.05)"

    # check reads the recovery data only when a piece is lost; it writes
    # nothing, so one folder serves every round.
    repair_dir "$W/check"
    # (exit 1: a piece is missing)
    check_with() { timed bash -c '"$1" check "$2" >/dev/null || true' _ "$1" "$2"; }
    run_ours() { check_with "$PROGRAM" "$W/check/$(basename "$MANIFEST")"; }
    run_base() { check_with "$BASELINE" "$W/check/$(basename "$MANIFEST")"; }
    clean_ours() { :; }
    clean_base() { :; }
    note "== check of the set with one piece lost against $BASELINE, $PAIRS rounds"
    compare ours base
    r=$(ratios ours base)
    note "ours/baseline per round: $r"
    note "median wall: ours $(median_wall ours)s, baseline $(median_wall base)s"
    m=$(median $r)
    record "check, nothing moved" "ours/baseline median" "$m" "<= 1.05" "$(meets "$m" 1.05)"
fi
echo "load average $(cut -d' ' -f1-3 /proc/loadavg)" >&2

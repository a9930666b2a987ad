#!/usr/bin/env bash
# Join against GNU cat and cp: ten pieces that make 1 GiB, joined by ours
# and by "cat pieces > out", and a cp of the whole 1 GiB as the floor.
#   bench/join.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

require_tools
build_program
prepare_dirs
trap cleanup_outputs EXIT
mkdir -p "$OUT/work"

INPUT=$(make_binary_input)
PIECES="$INPUTS/pieces-of-$BINARY_BYTES"
W="$OUT/work"

# Ten pieces of a whole number of 128 KiB blocks (820 for 1 GiB; the last
# one shorter), cut by GNU split -b.
# Not split -n 10: its pieces start at offsets that are no multiple of a
# page, so split writes each of them in unaligned runs, the page cache holds
# them in small folios, and every copy out of them, ours and cat's alike,
# runs about a third slower than out of a file written in aligned runs. That
# would make cp, copying one aligned file, look better than it is. The
# whole that cp copies is written the same way and at the same time.
PIECE_BYTES=$(((BINARY_BYTES / 10 + 131071) / 131072 * 131072))
make_pieces() {
    rm -rf "$PIECES"
    mkdir -p "$PIECES/ten" "$PIECES/one"
    split -b "$PIECE_BYTES" "$INPUT" "$PIECES/ten/x"
    split -n 1 "$INPUT" "$PIECES/one/x"
    sync
}
make_pieces
mapfile -t PIECE_LIST < <(find "$PIECES/ten" -type f | LC_ALL=C sort)
WHOLE=$(find "$PIECES/one" -type f)

run_ours() {
    fresh_dir "$W/ours"
    timed "$PROGRAM" join -q -o "$W/ours/joined" "${PIECE_LIST[@]}"
}
run_cat() {
    fresh_dir "$W/cat"
    TIMED_STDOUT="$W/cat/joined" timed cat "${PIECE_LIST[@]}"
}
run_cp() {
    fresh_dir "$W/cp"
    timed cp "$WHOLE" "$W/cp/copy"
}
clean_ours() { rm -rf "$W/ours"; }
clean_cat() { rm -rf "$W/cat"; }
clean_cp() { rm -rf "$W/cp"; }

# One untimed round that also warms the cache and checks the outputs.
check_outputs() {
    run_ours
    cmp -s "$W/ours/joined" "$INPUT" || die "our join differs from the original"
    clean_ours
    run_cat
    cmp -s "$W/cat/joined" "$INPUT" || die "cat's join differs from the original"
    clean_cat
    run_cp
    cmp -s "$W/cp/copy" "$INPUT" || die "cp's copy differs from the original"
    clean_cp
}

note "== join, ${#PIECE_LIST[@]} pieces making $(stat -c %s "$INPUT") bytes, $PAIRS rounds"
check_outputs
compare ours cat cp
vs_cat=$(ratios ours cat)
vs_cp=$(ratios ours cp)
note "ours/cat per round: $vs_cat"
note "ours/cp per round:  $vs_cp"
note "median wall: ours $(median_wall ours)s, cat $(median_wall cat)s, cp $(median_wall cp)s"
note "peak RSS KB: ours $(peak_rss ours), cat $(peak_rss cat), cp $(peak_rss cp)"
m_cat=$(median $vs_cat)
m_cp=$(median $vs_cp)
record "join 10 x ~102 MiB" "ours/cat median" "$m_cat" "<= 1.0" "$(meets "$m_cat" 1.0)"
record "join 10 x ~102 MiB" "ours/cp median" "$m_cp" "<= 1.1" "$(meets "$m_cp" 1.1)"
record_memory "join 10 x ~102 MiB"

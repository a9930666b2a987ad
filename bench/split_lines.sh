#!/usr/bin/env bash
# Split by lines against GNU split -l on about 500 MB of generated text
# (LF line ends), 10,000 lines a piece. Ours writes CR LF, so its pieces
# are a little larger than GNU's.
#   bench/split_lines.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

LINES_PER_PIECE=10000
TARGET=0.85

require_tools
build_program
prepare_dirs
trap cleanup_outputs EXIT
mkdir -p "$OUT/work"

INPUT=$(make_text_input)
W="$OUT/work"

run_ours() {
    fresh_dir "$W/ours"
    timed "$PROGRAM" split -q -l "$LINES_PER_PIECE" "$INPUT" "$W/ours"
}
run_gnu() {
    fresh_dir "$W/gnu"
    timed split -l "$LINES_PER_PIECE" "$INPUT" "$W/gnu/x"
}
clean_ours() { rm -rf "$W/ours"; }
clean_gnu() { rm -rf "$W/gnu"; }

# One untimed round that also warms the cache and checks both outputs: the
# same pieces, ours with CR LF line ends.
check_outputs() {
    local lines expected count
    lines=$(wc -l <"$INPUT")
    expected=$(((lines + LINES_PER_PIECE - 1) / LINES_PER_PIECE))
    run_ours
    count=$(find "$W/ours" -type f ! -name '*.sha256' | wc -l)
    ((count == expected)) || die "ours made $count pieces, expected $expected"
    find "$W/ours" -type f ! -name '*.sha256' | awk -F/ '{ split($NF, p, "-"); print p[1] "\t" $0 }' |
        sort -n | cut -f2 | xargs -d '\n' cat | tr -d '\r' | cmp -s - "$INPUT" ||
        die "our pieces do not give back the input's lines"
    [[ $(tail -c 2 "$(find "$W/ours" -name '1-*')" | od -An -tx1) == " 0d 0a" ]] ||
        die "our pieces do not end lines in CR LF"
    clean_ours
    run_gnu
    find "$W/gnu" -type f | LC_ALL=C sort | joins_back_to "$INPUT" ||
        die "GNU pieces do not join back"
    clean_gnu
}

note "== split by lines, $LINES_PER_PIECE lines a piece, $(stat -c %s "$INPUT") bytes, $PAIRS rounds"
check_outputs
compare ours gnu
vs_gnu=$(ratios ours gnu)
note "ours/GNU split per round: $vs_gnu"
note "median wall: ours $(median_wall ours)s, GNU split $(median_wall gnu)s"
note "peak RSS KB: ours $(peak_rss ours), GNU split $(peak_rss gnu)"
m_gnu=$(median $vs_gnu)
record "split-lines 10000" "ours/GNU split median" "$m_gnu" "<= $TARGET" "$(meets "$m_gnu" "$TARGET")"
record_memory "split-lines 10000"

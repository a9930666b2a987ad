#!/usr/bin/env bash
# Split by size against GNU split -b on 1 GiB of random bytes, at 100 MB and
# at 100 KB pieces, with a plain cp of the same file as the floor.
#   bench/split_size.sh [100MB|100KB]...   (both when none is named)
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

require_tools
build_program
prepare_dirs
trap cleanup_outputs EXIT
mkdir -p "$OUT/work"

INPUT=$(make_binary_input)
INPUT_SIZE=$(stat -c %s "$INPUT")
W="$OUT/work"

run_ours() {
    fresh_dir "$W/ours"
    timed "$PROGRAM" split -q -b "$PIECE" "$INPUT" "$W/ours"
}
run_gnu() {
    fresh_dir "$W/gnu"
    timed split -b "$PIECE" "$INPUT" "$W/gnu/x"
}
run_cp() {
    fresh_dir "$W/cp"
    timed cp "$INPUT" "$W/cp/copy"
}
clean_ours() { rm -rf "$W/ours"; }
clean_gnu() { rm -rf "$W/gnu"; }
clean_cp() { rm -rf "$W/cp"; }

# One untimed round that also warms the cache and checks both outputs.
check_outputs() {
    local expected=$((INPUT_SIZE / PIECE + 1)) count
    run_ours
    count=$(find "$W/ours" -type f ! -name '*.sha256' | wc -l)
    ((count == expected)) || die "ours made $count pieces, expected $expected"
    find "$W/ours" -type f ! -name '*.sha256' | awk -F/ '{ split($NF, p, "-"); print p[1] "\t" $0 }' |
        sort -n | cut -f2 | joins_back_to "$INPUT" || die "our pieces do not join back"
    clean_ours
    run_gnu
    find "$W/gnu" -type f | LC_ALL=C sort | joins_back_to "$INPUT" ||
        die "GNU pieces do not join back"
    clean_gnu
    run_cp
    clean_cp
}

bench_case() {
    local name=$1
    case $name in
        100MB) PIECE=104857600 target=0.8 ;;
        100KB) PIECE=102400 target=0.75 ;;
        *) die "unknown case $name (100MB or 100KB)" ;;
    esac
    note "== split by size, $name pieces ($PIECE bytes), $PAIRS rounds"
    check_outputs
    compare ours gnu cp
    local vs_gnu vs_cp
    vs_gnu=$(ratios ours gnu)
    vs_cp=$(ratios ours cp)
    note "ours/GNU split per round: $vs_gnu"
    note "ours/cp per round:        $vs_cp"
    note "median wall: ours $(median_wall ours)s, GNU split $(median_wall gnu)s, cp $(median_wall cp)s"
    note "peak RSS KB: ours $(peak_rss ours), GNU split $(peak_rss gnu), cp $(peak_rss cp)"
    local m_gnu m_cp
    m_gnu=$(median $vs_gnu)
    m_cp=$(median $vs_cp)
    record "split-size $name" "ours/GNU split median" "$m_gnu" "<= $target" "$(meets "$m_gnu" "$target")"
    record "split-size $name" "ours/cp median" "$m_cp" "<= 1.2" "$(meets "$m_cp" 1.2)"
    record_memory "split-size $name"
}

cases=("$@")
((${#cases[@]})) || cases=(100MB 100KB)
for c in "${cases[@]}"; do bench_case "$c"; done

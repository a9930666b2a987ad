#!/usr/bin/env bash
# A long manifest: a split's set of many small pieces (LINES of them, empty,
# listed out of order) checked by ours against sha256sum -c of the same
# manifest. Both read every line and hash every piece; what a long
# manifest costs must grow with its length, not its square.
#   bench/sets.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

require_tools
command -v sha256sum >/dev/null || die "GNU sha256sum is missing"
build_program
prepare_dirs
trap cleanup_outputs EXIT
W="$OUT/work/sets"
mkdir -p "$W"
LINES="${LINES:-300000}"
PAIRS="${PAIRS:-5}"

note "making $LINES empty pieces and their manifest, last line first"
stem="x.bin-0-ABC"
empty=$(sha256sum </dev/null | cut -c1-64)
(cd "$W" && seq "$LINES" -1 1 | awk -v d="$empty" -v s="$stem" '{ print d "  " $1 "-" s }' \
    >"$stem.sha256" && seq 1 "$LINES" | sed "s/\$/-$stem/" | xargs touch)

run_ours() { cd "$W" && timed "$PROGRAM" check "$stem.sha256"; }
run_gnu() { cd "$W" && timed sha256sum --quiet -c "$stem.sha256"; }
clean_ours() { :; }
clean_gnu() { :; }
compare ours gnu
record "check of $LINES lines" "x sha256sum -c" "$(median $(ratios ours gnu))" "" ""

# Another tool's set: GNU split's NUMBERED pieces, hard links of one small
# file (as a deduplicating tool leaves identical pieces), given by a glob
# with their sha256sum list among them, joined by ours against sha256sum -c
# of the list. Matching the files given to the pieces and the list's names
# must grow with their number, not its square.
NUMBERED="${NUMBERED:-50000}"
N="$OUT/work/numbered"
mkdir -p "$N"
note "making $NUMBERED linked pieces of GNU split's names and their list"
(cd "$N" && printf 'abcdefghij' >x00000 && seq -f 'x%05g' 1 $((NUMBERED - 1)) | xargs -n 1000 \
    sh -c 'for f; do ln x00000 "$f"; done' sh && sha256sum x* >SHA256SUMS)

run_ours() { cd "$N" && timed "$PROGRAM" join -o "$OUT/work/numbered.out" -f SHA256SUMS x*; }
run_gnu() { cd "$N" && timed sha256sum --quiet -c SHA256SUMS; }
clean_ours() { rm -f "$OUT/work/numbered.out"; }
compare ours gnu
record "join of $NUMBERED listed pieces" "x sha256sum -c" "$(median $(ratios ours gnu))" "" ""

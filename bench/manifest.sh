#!/usr/bin/env bash
# The manifest: a split by size at 100 MB pieces, which writes its manifest,
# against GNU split -b followed by sha256sum of the pieces (and cp as the
# floor); and a join that verifies every piece and the whole against its
# manifest, against sha256sum -c followed by cat, and against one SHA-256
# pass over the output (openssl dgst), the floor of a join that checks the
# whole input's line.
#   bench/manifest.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

require_tools
command -v sha256sum >/dev/null || die "GNU sha256sum is missing"
command -v openssl >/dev/null || die "openssl is missing (apt-get install -y openssl)"
build_program
prepare_dirs
trap cleanup_outputs EXIT
mkdir -p "$OUT/work"

INPUT=$(make_binary_input)
W="$OUT/work"
PIECE=104857600

# Split: ours writes pieces and manifest; GNU's side does the same job with
# two tools, the manifest in sha256sum's format as ours.
run_ours() {
    fresh_dir "$W/ours"
    timed "$PROGRAM" split -q -b "$PIECE" "$INPUT" "$W/ours"
}
run_gnu() {
    fresh_dir "$W/gnu"
    timed bash -c 'split -b "$1" "$2" "$3/x" && cd "$3" && sha256sum x* >x.sha256' _ \
        "$PIECE" "$INPUT" "$W/gnu"
}
run_cp() {
    fresh_dir "$W/cp"
    timed cp "$INPUT" "$W/cp/copy"
}
clean_ours() { rm -rf "$W/ours"; }
clean_gnu() { rm -rf "$W/gnu"; }
clean_cp() { rm -rf "$W/cp"; }

# Join: both from one split of ours, kept for all rounds, into a fresh folder.
SPLIT="$W/split"
rm -rf "$SPLIT"
mkdir -p "$SPLIT"
"$PROGRAM" split -q -b "$PIECE" "$INPUT" "$SPLIT" >/dev/null
MANIFEST=$(find "$SPLIT" -name '*.sha256')
mapfile -t PIECE_LIST < <(find "$SPLIT" -type f ! -name '*.sha256' |
    awk -F/ '{ split($NF, p, "-"); print p[1] "\t" $0 }' | sort -n | cut -f2)
sync

run_join_ours() {
    fresh_dir "$W/join-ours"
    timed "$PROGRAM" join -q -o "$W/join-ours/joined" "$MANIFEST"
}
run_join_gnu() {
    fresh_dir "$W/join-gnu"
    TIMED_STDOUT="$W/join-gnu/joined" timed bash -c \
        'cd "$1" && sha256sum -c --quiet --ignore-missing "$2" >&2 && shift 2 && cat "$@"' _ \
        "$SPLIT" "$MANIFEST" "${PIECE_LIST[@]}"
}
run_join_sha() {
    timed openssl dgst -sha256 "$INPUT"
}
clean_join_ours() { rm -rf "$W/join-ours"; }
clean_join_gnu() { rm -rf "$W/join-gnu"; }
clean_join_sha() { :; }

# One untimed round that warms the cache and checks every output.
check_outputs() {
    run_ours
    (cd "$W/ours" && sha256sum -c --quiet --ignore-missing ./*.sha256) ||
        die "our manifest does not check"
    clean_ours
    run_gnu
    (cd "$W/gnu" && sha256sum -c --quiet x.sha256) || die "GNU's manifest does not check"
    clean_gnu
    run_cp
    clean_cp
    run_join_ours
    cmp -s "$W/join-ours/joined" "$INPUT" || die "our verified join differs from the input"
    clean_join_ours
    run_join_gnu
    cmp -s "$W/join-gnu/joined" "$INPUT" || die "sha256sum -c and cat differ from the input"
    clean_join_gnu
}

note "== manifest: split into $PIECE-byte pieces with it, and a verified join, $PAIRS rounds"
check_outputs
compare ours gnu cp
vs_gnu=$(ratios ours gnu)
vs_cp=$(ratios ours cp)
note "split, ours/(split -b + sha256sum) per round: $vs_gnu"
note "split, ours/cp per round:                      $vs_cp"
note "median wall: ours $(median_wall ours)s, GNU $(median_wall gnu)s, cp $(median_wall cp)s"
m_gnu=$(median $vs_gnu)
m_cp=$(median $vs_cp)
record "manifest split 100MB" "ours/(split+sha256sum)" "$m_gnu" "<= 0.6" "$(meets "$m_gnu" 0.6)"
record "manifest split 100MB" "ours/cp median" "$m_cp" "<= 1.5" "$(meets "$m_cp" 1.5)"
record_memory "manifest split 100MB"

unset WALL RSS
declare -A WALL RSS
run_ours() { run_join_ours; }
run_gnu() { run_join_gnu; }
run_sha() { run_join_sha; }
clean_ours() { clean_join_ours; }
clean_gnu() { clean_join_gnu; }
clean_sha() { clean_join_sha; }
compare ours gnu sha
vs_gnu=$(ratios ours gnu)
vs_sha=$(ratios ours sha)
note "verified join, ours/(sha256sum -c + cat) per round: $vs_gnu"
note "verified join, ours/openssl dgst of the output per round: $vs_sha"
note "median wall: ours $(median_wall ours)s, GNU $(median_wall gnu)s, openssl $(median_wall sha)s"
m_gnu=$(median $vs_gnu)
m_sha=$(median $vs_sha)
record "manifest verified join" "ours/(sha256sum -c+cat)" "$m_gnu" "<= 0.6" "$(meets "$m_gnu" 0.6)"
record "manifest verified join" "ours/openssl dgst" "$m_sha" "<= 1.1" "$(meets "$m_sha" 1.1)"
record_memory "manifest verified join"
rm -rf "$SPLIT"

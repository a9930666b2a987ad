#!/usr/bin/env bash
# What the checksums cost a split, and what a split without them costs:
#   bench/checksums.sh                 all five cases
#   bench/checksums.sh 100MB lines     only those named (100MB, 100KB, lines, check, btrfs)
#   WITHOUT_SHA=1 bench/checksums.sh   the same as on a processor without SHA
#                                      instructions (see below)
#   taskset -c 0,1 bench/checksums.sh  on two cores of a larger machine
#
# 100MB  1 GiB at 104,857,600-byte pieces, with the manifest and with
#        --no-manifest, against one "openssl dgst -sha256" of the input (the
#        floor for a manifest with the whole input's line), cp, and GNU split
#        followed by sha256sum of its pieces.
# 100KB  the same at 102,400-byte pieces (10,486 of them), against our split
#        at 100 MB in the same round, openssl, cp, GNU split + sha256sum.
# lines  about 500 MB of text at 10,000 lines a piece, from the command line
#        and from the window (tavrin_window_split_bench on Qt's offscreen
#        platform), with and without the manifest, against GNU split -l; and
#        the bytes each reads (bench/io_bytes.py: the kernel's rchar, every
#        thread, whether from the disk or the page cache).
# check  1 GiB in 104,857,600-byte pieces checked against their manifest:
#        "tavrin check" against "sha256sum -c --ignore-missing" (the manifest's
#        last line names the input, which is not beside the pieces).
# btrfs  the 100MB case on a copy-on-write file system, a file-backed btrfs
#        mounted through a loop device here (needs root and btrfs-progs),
#        against cp --reflink=always; skipped, saying why, where that cannot
#        be had.
#
# The script first says whether the processor has SHA instructions
# (/proc/cpuinfo's sha_ni) and which SHA-256 engine the program chose, with
# each engine's rate on one core. WITHOUT_SHA=1 runs ours as on a processor
# without SHA instructions: the command line through
# tavrin_sha256_engine_bench with the engine tavrin would choose there (the
# widest vector lanes), and OpenSSL, ours and the peers', with its SHA
# instructions masked (OPENSSL_ia32cap), so that the one-stream hashes and
# openssl dgst run as they would there; sha256sum never uses them. The
# window's split is left out then, since it takes the program's own choice.
#
# Every run starts with its output deleted and sync done, outside the
# timing, with the input in the page cache. Per round every side runs once;
# the rounds rotate the order of the sides, so that each comes first as
# often as the others. The figures are medians of the per-round ratios.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

WINDOW_BENCH="$BUILD_DIR/bench/tavrin_window_split_bench"
ENGINE_BENCH="$BUILD_DIR/bench/tavrin_sha256_engine_bench"
IO_BYTES="$BENCH_DIR/io_bytes.py"
WITHOUT_SHA="${WITHOUT_SHA:-0}"
# Our command line, as timed.
OURS=("$PROGRAM")

require_tools
command -v openssl >/dev/null || die "openssl is missing (apt-get install -y openssl)"
command -v sha256sum >/dev/null || die "GNU sha256sum is missing"
prepare_dirs
mkdir -p "$OUT/work"

build_programs() {
    local log="$OUT/build.log"
    if [[ ! -f $BUILD_DIR/CMakeCache.txt ]]; then
        cmake -S "$REPO_DIR" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >"$log" 2>&1 ||
            { cat "$log" >&2; die "configure failed"; }
    fi
    cmake --build "$BUILD_DIR" --target tavrin tavrin_window_split_bench \
        tavrin_sha256_engine_bench >"$log" 2>&1 ||
        { cat "$log" >&2; die "build failed"; }
}
build_programs

if [[ $WITHOUT_SHA == 1 ]]; then
    export OPENSSL_ia32cap=":~0x20000000"
    OURS=("$ENGINE_BENCH" without-sha)
fi
# Which kind of processor the figures come from, and what the program chose.
note "== this processor: $(grep -m1 -o sha_ni /proc/cpuinfo || echo 'no sha_ni'), $(nproc) cores usable"
"$ENGINE_BENCH" choice | sed 's/^/   /' >&2
"$ENGINE_BENCH" speed 16 | sed 's/^/   /' >&2
if [[ $WITHOUT_SHA == 1 ]]; then
    note "   WITHOUT_SHA=1: OPENSSL_ia32cap=$OPENSSL_ia32cap (the rates above are without them too)," \
        "ours with the widest lanes above, as tavrin chooses where there are no SHA instructions"
fi
# Rows of the summary say which.
KIND=$([[ $WITHOUT_SHA == 1 ]] && echo " (no SHA)" || echo "")

W="$OUT/work"
MOUNT="$W/btrfs"
IMAGE="$W/btrfs.img"
finish() {
    if mountpoint -q "$MOUNT" 2>/dev/null; then umount "$MOUNT" || note "could not unmount $MOUNT"; fi
    rm -f "$IMAGE"
    cleanup_outputs
}
trap finish EXIT

# The rounds: round r takes the sides rotated by r - 1, every other cycle
# in reverse, so that each side comes first, and follows each neighbour,
# alike.
declare -A WALL RSS
rotate_compare() {
    local sides=("$@") n=$# round side line i start order
    for ((round = 1; round <= PAIRS; round++)); do
        start=$(((round - 1) % n))
        order=()
        for ((i = 0; i < n; i++)); do order+=("${sides[(start + i) % n]}"); done
        if ((((round - 1) / n) % 2 == 1)); then
            local reversed=()
            for ((i = n - 1; i >= 0; i--)); do reversed+=("${order[i]}"); done
            order=("${reversed[@]}")
        fi
        line="round $round:"
        for side in "${order[@]}"; do
            "run_$side"
            WALL[$side,$round]=$T_WALL
            RSS[$side,$round]=$T_RSS
            rm -rf "${OUTDIR:?}"
            line+=" $side ${WALL[$side,$round]}s"
        done
        note "$line"
    done
}

# Sides write into OUTDIR, made fresh (and synced) by fresh_dir before each
# timing and deleted after it.
INPUT=
OUTDIR="$W/out"
ours() {
    fresh_dir "$OUTDIR"
    timed "${OURS[@]}" split -q "$@" "$INPUT" "$OUTDIR"
}
run_ours_100MB() { ours -b 104857600; }
run_ours_100MB_nomanifest() { ours -b 104857600 --no-manifest; }
run_ours_100KB() { ours -b 102400; }
run_ours_100KB_nomanifest() { ours -b 102400 --no-manifest; }
run_ours_lines() { ours -l 10000; }
run_ours_lines_nomanifest() { ours -l 10000 --no-manifest; }
run_window_lines() {
    fresh_dir "$OUTDIR"
    TIMED_STDOUT="$W/window.result" QT_QPA_PLATFORM=offscreen timed "$WINDOW_BENCH" "$INPUT" \
        "$OUTDIR" 10000 lines
    # The split's own time, from the click to the end, as the window measures it.
    T_WALL=$(sed -n 's/^seconds=\([0-9.]*\).*/\1/p' "$W/window.result")
}
run_openssl() {
    fresh_dir "$OUTDIR"
    timed openssl dgst -sha256 "$INPUT"
}
run_cp() {
    fresh_dir "$OUTDIR"
    timed cp "$INPUT" "$OUTDIR/copy"
}
run_cp_reflink() {
    fresh_dir "$OUTDIR"
    timed cp --reflink=always "$INPUT" "$OUTDIR/copy"
}
gnu_with_sums() {
    fresh_dir "$OUTDIR"
    timed bash -c 'split "$1" "$2" "$3" "$4/x" && cd "$4" && sha256sum x* >x.sha256' _ \
        "$@" "$INPUT" "$OUTDIR"
}
run_gnu_100MB_sums() { gnu_with_sums -b 104857600; }
run_gnu_100KB_sums() { gnu_with_sums -b 102400; }
run_ours_check() {
    fresh_dir "$OUTDIR"
    timed "${OURS[@]}" check "$MANIFEST"
}
run_gnu_check() {
    fresh_dir "$OUTDIR"
    timed bash -c 'cd "$1" && sha256sum -c --quiet --ignore-missing "$2"' _ "$(dirname "$MANIFEST")" \
        "$(basename "$MANIFEST")"
}
run_gnu_lines() {
    fresh_dir "$OUTDIR"
    timed split -l 10000 "$INPUT" "$OUTDIR/x"
}

# Our pieces of the last run in number order on standard output.
our_pieces() {
    find "$OUTDIR" -type f ! -name '*.sha256' | awk -F/ '{ split($NF, p, "-"); print p[1] "\t" $0 }' |
        sort -n | cut -f2
}
# One untimed run of a side of ours that checks what it wrote: the pieces
# join back to the input (with the CRs taken out for a split by lines), and
# the manifest, unless there should be none, passes sha256sum -c.
check_ours() {
    local side=$1 kind=$2 manifests
    "run_$side"
    if [[ $kind == lines ]]; then
        our_pieces | xargs -d '\n' cat | tr -d '\r' | cmp -s - "$INPUT" ||
            die "$side: the pieces do not give back the input's lines"
    else
        our_pieces | joins_back_to "$INPUT" || die "$side: the pieces do not join back"
    fi
    manifests=$(find "$OUTDIR" -name '*.sha256' | wc -l)
    if [[ $side == *nomanifest ]]; then
        ((manifests == 0)) || die "$side wrote a manifest"
    else
        ((manifests == 1)) || die "$side wrote $manifests manifests"
        (cd "$OUTDIR" && sha256sum -c --quiet --strict --ignore-missing ./*.sha256) ||
            die "$side: the manifest does not check"
    fi
    rm -rf "$OUTDIR"
}

# The bytes one run reads, as a multiple of the input's size.
read_share() {
    local result="$W/io.txt" size
    size=$(stat -c %s "$INPUT")
    fresh_dir "$OUTDIR"
    "$IO_BYTES" "$result" "$@" >/dev/null || die "failed: $*"
    rm -rf "$OUTDIR"
    awk -v size="$size" '{ printf "%.3f", $1 / size }' "$result"
}

report_ratio() {
    local row=$1 a=$2 b=$3 target=$4 per m
    per=$(ratios "$a" "$b")
    m=$(median $per)
    note "$row: $a/$b per round: $per"
    if [[ $target == - ]]; then
        record "$row" "$a/$b" "$m" "-" "-"
    else
        record "$row" "$a/$b" "$m" "<= $target" "$(meets "$m" "$target")"
    fi
}
report_memory() {
    local row=$1 side
    shift
    for side in "$@"; do
        local peak
        peak=$(peak_rss "$side")
        record "$row" "$side peak RSS KB" "$peak" "< 16384" "$(meets "$peak" 16383)"
    done
}
report_walls() {
    local row=$1 side text=""
    shift
    for side in "$@"; do text+=" $side $(median_wall "$side")s"; done
    note "$row: median wall:$text"
}

case_100MB() {
    INPUT=$(make_binary_input)
    note "== split 1 GiB at 100 MB, $PAIRS rounds"
    check_ours ours_100MB bytes
    check_ours ours_100MB_nomanifest bytes
    local sides=(ours_100MB ours_100MB_nomanifest openssl cp gnu_100MB_sums)
    rotate_compare "${sides[@]}"
    report_walls "split 100MB$KIND" "${sides[@]}"
    report_ratio "split 100MB$KIND" ours_100MB openssl 1.1
    report_ratio "split 100MB$KIND" ours_100MB cp -
    report_ratio "split 100MB$KIND" ours_100MB gnu_100MB_sums -
    report_ratio "split 100MB$KIND" ours_100MB_nomanifest cp 1.05
    report_memory "split 100MB$KIND" ours_100MB ours_100MB_nomanifest
}

case_100KB() {
    INPUT=$(make_binary_input)
    note "== split 1 GiB at 100 KB, $PAIRS rounds"
    check_ours ours_100KB bytes
    check_ours ours_100KB_nomanifest bytes
    local sides=(ours_100KB ours_100MB ours_100KB_nomanifest openssl cp gnu_100KB_sums)
    rotate_compare "${sides[@]}"
    report_walls "split 100KB$KIND" "${sides[@]}"
    report_ratio "split 100KB$KIND" ours_100KB ours_100MB 1.2
    report_ratio "split 100KB$KIND" ours_100KB openssl 1.1
    report_ratio "split 100KB$KIND" ours_100KB cp -
    report_ratio "split 100KB$KIND" ours_100KB gnu_100KB_sums -
    report_ratio "split 100KB$KIND" ours_100KB_nomanifest cp -
    report_memory "split 100KB$KIND" ours_100KB ours_100KB_nomanifest
}

case_lines() {
    INPUT=$(make_text_input)
    note "== split $(stat -c %s "$INPUT") bytes of text at 10,000 lines, $PAIRS rounds"
    # The target: with SHA instructions at most as long as GNU
    # split -l, without them 1.3 times.
    local target=1.0 sides=(ours_lines ours_lines_nomanifest gnu_lines) share
    [[ $WITHOUT_SHA == 1 ]] && target=1.3
    check_ours ours_lines lines
    check_ours ours_lines_nomanifest lines
    share=$(read_share "${OURS[@]}" split -q -l 10000 "$INPUT" "$OUTDIR")
    record "split lines$KIND" "ours bytes read/input" "$share" "<= 1.1" "$(meets "$share" 1.1)"
    if [[ $WITHOUT_SHA != 1 ]]; then
        check_ours window_lines lines
        share=$(read_share env QT_QPA_PLATFORM=offscreen "$WINDOW_BENCH" "$INPUT" "$OUTDIR" 10000 lines)
        record "split lines" "window bytes read/input" "$share" "<= 1.1" "$(meets "$share" 1.1)"
        sides+=(window_lines)
    fi
    share=$(read_share split -l 10000 "$INPUT" "$OUTDIR/x")
    record "split lines$KIND" "GNU bytes read/input" "$share" "-" "-"
    rotate_compare "${sides[@]}"
    report_walls "split lines$KIND" "${sides[@]}"
    report_ratio "split lines$KIND" ours_lines gnu_lines "$target"
    [[ $WITHOUT_SHA == 1 ]] || report_ratio "split lines" window_lines gnu_lines "$target"
    report_ratio "split lines$KIND" ours_lines_nomanifest gnu_lines -
    report_memory "split lines$KIND" ours_lines ours_lines_nomanifest
}

case_check() {
    INPUT=$(make_binary_input)
    note "== check 1 GiB in 100 MB pieces, $PAIRS rounds"
    local pieces="$W/pieces"
    rm -rf "$pieces"
    mkdir -p "$pieces"
    "$PROGRAM" split -q -b 104857600 "$INPUT" "$pieces" >/dev/null || die "the split to check failed"
    MANIFEST=$(find "$pieces" -name '*.sha256')
    run_ours_check
    run_gnu_check
    local sides=(ours_check gnu_check)
    rotate_compare "${sides[@]}"
    report_walls "check$KIND" "${sides[@]}"
    report_ratio "check$KIND" ours_check gnu_check 0.5
    report_memory "check$KIND" ours_check
    rm -rf "$pieces"
}

# A file-backed btrfs on a loop device, the input copied onto it.
mount_btrfs() {
    if ((EUID != 0)); then
        note "skipped: mounting a btrfs needs root"
        return 1
    fi
    if ! command -v mkfs.btrfs >/dev/null; then
        note "skipped: mkfs.btrfs is missing (apt-get install -y btrfs-progs)"
        return 1
    fi
    mkdir -p "$MOUNT"
    rm -f "$IMAGE"
    truncate -s $((BINARY_BYTES * 4 + (1 << 30))) "$IMAGE"
    if ! mkfs.btrfs -q "$IMAGE" >"$W/mkfs.log" 2>&1; then
        note "skipped: mkfs.btrfs failed: $(cat "$W/mkfs.log")"
        return 1
    fi
    if ! mount -o loop "$IMAGE" "$MOUNT" 2>"$W/mount.log"; then
        note "skipped: this machine does not let a btrfs be mounted here: $(cat "$W/mount.log")"
        return 1
    fi
}

case_btrfs() {
    note "== split 1 GiB at 100 MB on btrfs (copy-on-write), $PAIRS rounds"
    if ! mount_btrfs; then
        record "split 100MB btrfs$KIND" "skipped (see above)" "-" "-" "-"
        return 0
    fi
    INPUT="$MOUNT/input.bin"
    cp "$(make_binary_input)" "$INPUT"
    sync
    OUTDIR="$MOUNT/out"
    check_ours ours_100MB bytes
    check_ours ours_100MB_nomanifest bytes
    local sides=(ours_100MB_nomanifest cp_reflink ours_100MB openssl)
    rotate_compare "${sides[@]}"
    report_walls "split 100MB btrfs$KIND" "${sides[@]}"
    report_ratio "split 100MB btrfs$KIND" ours_100MB_nomanifest cp_reflink 2
    report_ratio "split 100MB btrfs$KIND" ours_100MB openssl -
    report_ratio "split 100MB btrfs$KIND" ours_100MB cp_reflink -
    OUTDIR="$W/out"
    umount "$MOUNT"
}

cases=("$@")
((${#cases[@]})) || cases=(100MB 100KB lines check btrfs)
for c in "${cases[@]}"; do
    case $c in
        100MB | 100KB | lines | check | btrfs) "case_$c" ;;
        *) die "unknown case $c (100MB, 100KB, lines, check, btrfs)" ;;
    esac
    unset WALL RSS
    declare -A WALL RSS
done

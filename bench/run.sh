#!/usr/bin/env bash
# Runs the benchmarks and prints one summary table.
#   bench/run.sh                      all of them
#   bench/run.sh split-size join      only those named
#   bench/run.sh split-size:100KB     one case of split-size (100MB or 100KB)
#   bench/run.sh checksums:lines      one case of checksums (100MB, 100KB, lines, btrfs)
#   bench/run.sh recovery             recovery data against par2 (not run by
#                                     default: par2 takes minutes)
# Environment: PAIRS (rounds, default 11), BUILD_DIR, BENCH_OUT, KEEP_INPUTS=1
# to leave the generated inputs for another run.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
trap cleanup_outputs EXIT

jobs=("$@")
((${#jobs[@]})) || jobs=(split-size split-lines join manifest checksums)

mkdir -p "$OUT"
: >"$SUMMARY"
failed=()
for job in "${jobs[@]}"; do
    name=${job%%:*}
    args=()
    [[ $job == *:* ]] && args=("${job#*:}")
    case $name in
        split-size) script=split_size.sh ;;
        split-lines) script=split_lines.sh ;;
        join) script=join.sh ;;
        manifest) script=manifest.sh ;;
        checksums) script=checksums.sh ;;
        recovery) script=recovery.sh ;;
        sets) script=sets.sh ;;
        *)
            echo "unknown benchmark: $name (split-size, split-lines, join, manifest, checksums, recovery, sets)" >&2
            exit 2
            ;;
    esac
    # One failing benchmark (a wrong output, say) leaves the others to run.
    if ! KEEP_INPUTS=1 bash "$BENCH_DIR/$script" "${args[@]}" >/dev/null; then
        failed+=("$job")
    fi
done

echo
echo "Summary ($(date '+%F %T'), $PAIRS rounds, load average $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%-30s %-26s %10s %10s %5s\n' benchmark figure measured target met
cat "$SUMMARY"
if ((${#failed[@]})); then
    echo "FAILED: ${failed[*]}"
    exit 1
fi

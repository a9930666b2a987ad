#!/usr/bin/env bash
# tavrin.exe as a Windows program (under Wine): a split by size and a split
# by lines, each joined back from the command line and compared byte for
# byte with its input. Folders are given in Windows form (Z:\...\pieces, no
# "\" at the end), pieces as a POSIX shell lists them (1, 10, 11, 2, ...) or
# as a pattern that the program expands itself (Windows shells do not), and
# the names hold letters beyond ASCII.
# Usage: windows_round_trip.sh WINE TAVRIN_EXE
set -euo pipefail
wine=$1
exe=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# Runs tavrin.exe in the current folder; standard output without the CRs
# of Windows line ends.
tavrin() {
    "$wine" "$exe" "$@" | tr -d '\r'
}

windows_path() {
    "$wine" winepath -w "$1" | tr -d '\r'
}

cd "$work"
mkdir "pièces par taille" "pièces par lignes"
input="données.bin"
head -c 1000003 /dev/urandom >"$input"
text="journal été.txt"
for i in $(seq 1 2500); do printf 'line %d of the text\r\n' "$i"; done >"$text"

# By size: 13 pieces of 80 KB, the last one shorter.
bySize=$(windows_path "$work/pièces par taille")
written=$(tavrin split -b 80K "$input" "$bySize")
[[ $(grep -c . <<<"$written") == 13 ]] || fail "split -b wrote: $written"
[[ $(head -n 1 <<<"$written") == "$bySize\\1-$input-"* ]] || fail "piece path: $written"
(cd "pièces par taille" && tavrin join -o "..\\joined.bin" -- *) >/dev/null
cmp "$input" joined.bin || fail "split -b and join do not give the input back"

# By lines: 12 pieces of 211 lines, the last one shorter; the input's folder
# when no folder is given.
cp "$text" "pièces par lignes/"
(cd "pièces par lignes" && tavrin split -l 211 "$text") >/dev/null
(cd "pièces par lignes" && rm "$text" && tavrin join -o "..\\joined.txt" "*-$text-0-*") >/dev/null
[[ $(ls "pièces par lignes" | wc -l) == 12 ]] || fail "split -l wrote $(ls "pièces par lignes")"
cmp "$text" joined.txt || fail "split -l and join do not give the input back"

echo "round trip of tavrin.exe: split by size, split by lines, join: same bytes"

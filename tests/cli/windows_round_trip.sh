#!/usr/bin/env bash
# tavrin.exe as a Windows program (under Wine): a split by size and a split
# by lines, each joined back from the command line and compared byte for
# byte with its input. Folders are given in Windows form (Z:\...\pieces, no
# "\" at the end), pieces as a POSIX shell lists them (1, 10, 11, 2, ...) or
# as a pattern that the program expands itself (Windows shells do not), and
# the names hold letters beyond ASCII. A split with recovery data, a piece
# deleted, joined. Then a pattern where no list of files is meant: an
# output's name and a split's input.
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
[[ $(grep -c . <<<"$written") == 14 ]] || fail "split -b wrote: $written"  # and the manifest
[[ $(head -n 1 <<<"$written") == "$bySize\\1-$input-"* ]] || fail "piece path: $written"
(cd "pièces par taille" && tavrin join -o "..\\joined.bin" -- [0-9]*) >/dev/null
cmp "$input" joined.bin || fail "split -b and join do not give the input back"

# By lines: 12 pieces of 211 lines, the last one shorter; the input's folder
# when no folder is given.
cp "$text" "pièces par lignes/"
(cd "pièces par lignes" && tavrin split -l 211 "$text") >/dev/null
(cd "pièces par lignes" && rm "$text" && tavrin join -o "..\\joined.txt" "*-$text-0-*") >/dev/null
[[ $(ls "pièces par lignes" | wc -l) == 13 ]] || fail "split -l wrote $(ls "pièces par lignes")"
cmp "$text" joined.txt || fail "split -l and join do not give the input back"

# The manifest: written beside the pieces by both splits; a join of it
# verifies every piece into the original's name in the current folder, check
# says OK for each, and a damaged piece fails both.
manifest=$(ls "$work/pièces par taille"/*.sha256)
[[ $(wc -l <"$manifest") == 14 ]] || fail "manifest of the split by size: $(cat "$manifest")"
(cd "pièces par taille" && sha256sum -c --quiet --ignore-missing "$(basename "$manifest")") ||
    fail "sha256sum does not read the manifest"
[[ $(ls "pièces par lignes"/*.sha256 | wc -l) == 1 ]] || fail "no manifest of the split by lines"
mkdir verified
(cd verified && tavrin join "$(windows_path "$manifest")") >/dev/null
cmp "$input" "verified/$input" || fail "join of the manifest does not give the input back"
checked=$(tavrin check "$(windows_path "$manifest")")
[[ $(grep -c ': OK$' <<<"$checked") == 13 ]] || fail "check: $checked"
piece=$(ls "pièces par taille"/5-*)
printf 'X' | dd of="$piece" bs=1 seek=100 conv=notrunc 2>/dev/null
if tavrin check "$(windows_path "$manifest")" >checked.txt; then fail "check passed a damaged piece"; fi
grep -q "5-.*: damaged" checked.txt || fail "check: $(cat checked.txt)"
status=0
(cd verified && tavrin join -o again.bin "$(windows_path "$manifest")" 2>/dev/null) || status=$?
[[ $status == 1 ]] || fail "join of a damaged piece exited $status"

# Recovery data: a split into 4 pieces with 30 % of it, one piece deleted;
# the join rebuilds it, says so, and gives the input back.
mkdir "avec reprise" rebuilt
withRecovery=$(windows_path "$work/avec reprise")
written=$(tavrin split -n 4 --recovery 30 "$input" "$withRecovery" 2>said.txt)
grep -q '\.vol.*\.par2$' <<<"$written" || fail "split --recovery wrote: $written"
grep -q '^The recovery data can rebuild 1 lost piece\.' said.txt || fail "split said: $(cat said.txt)"
rm "avec reprise"/2-*
recoveryManifest=$(windows_path "$(ls "$work/avec reprise"/*.sha256)")
(cd rebuilt && tavrin join "$recoveryManifest" 2>../said.txt) >/dev/null ||
    fail "join with a piece deleted: $(cat said.txt)"
grep -q '^Piece "2-.*" was rebuilt from the recovery data\.' said.txt || fail "join said: $(cat said.txt)"
cmp "$input" "rebuilt/$input" || fail "the join with a rebuilt piece does not give the input back"

# Wildcards are expanded only in join's FILEs: "-o report*.txt" names no
# existing report, and a split's input "*.bin" is not many arguments; each
# is the file that cannot be created or opened, and nothing changes.
mkdir wildcards
cd wildcards
echo "report A" >reportA.txt
echo "report B" >reportB.txt
head -c 1000 /dev/urandom >data.bin
cp data.bin other.bin
status=0
"$wine" "$exe" join -o "report*.txt" data.bin >/dev/null 2>err.txt || status=$?
[[ $status == 1 ]] || fail "join -o report*.txt: exit $status, $(cat err.txt)"
grep -q '^Cannot create file ".*report\*\.txt"\. ' err.txt || fail "join -o report*.txt: $(cat err.txt)"
[[ $(cat reportA.txt) == "report A" && $(cat reportB.txt) == "report B" ]] ||
    fail "join -o report*.txt changed a report"
mkdir pieces
status=0
"$wine" "$exe" split -b 500 "*.bin" pieces >/dev/null 2>err.txt || status=$?
[[ $status == 1 ]] || fail "split *.bin: exit $status, $(cat err.txt)"
grep -q '^Cannot open file ".*\*\.bin"\. ' err.txt || fail "split *.bin: $(cat err.txt)"
[[ -z $(ls pieces) ]] || fail "split *.bin wrote $(ls pieces)"
rm err.txt
[[ $(ls | tr '\n' ' ') == "data.bin other.bin pieces reportA.txt reportB.txt " ]] ||
    fail "left behind: $(ls)"
cd ..

echo "round trip of tavrin.exe: split by size, split by lines, join, manifest, a piece rebuilt"
echo "from recovery data: same bytes;"
echo "wildcards only in join's files"

#!/usr/bin/env bash
# tavrin.exe as a Windows program (under Wine): a split by size and a split
# by lines, each joined back from the command line and compared byte for
# byte with its input. Folders are given in Windows form (Z:\...\pieces, no
# "\" at the end), pieces as a POSIX shell lists them (1, 10, 11, 2, ...) or
# as a pattern that the program expands itself (Windows shells do not), and
# the names hold letters beyond ASCII. A split with recovery data, a piece
# deleted, joined. Then a pattern where no list of files is meant: an
# output's name and a split's input. Wildcards match names, never their 8.3
# aliases. Paths in the forms the system takes itself: on a network share
# (\\server\share\...) and as written (\\?\...). And both programs' manifest.
# The join to standard output, and a pipe split.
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
# A command that fails where no check is made (the program ending without a
# word, say) names its line.
trap 'echo "FAILED: line $LINENO exited with $?" >&2' ERR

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

# The same pieces joined to standard output: bytes as they are, no CR added.
(cd "pièces par taille" && "$wine" "$exe" join -q -o - -- [0-9]*) >streamed.bin
cmp "$input" streamed.bin || fail "join -o - does not give the input back"

# Numbered pieces, as other tools name them, joined by Windows' own
# "copy /b" and by us, verified against their manifest and .crc.
mkdir numbered
numberedDir=$(windows_path "$work/numbered")
tavrin split -q -b 300K --numbered --crc "$input" "$numberedDir" >/dev/null
[[ $(ls numbered | tr '\n' ' ') == "$input.001 $input.002 $input.003 $input.004 $input.crc $input.sha256 " ]] ||
    fail "split --numbered wrote: $(ls numbered)"
# What cmd says and its status are its own; the copy is judged by its bytes.
(cd numbered && "$wine" cmd /c copy /b "$input.001+$input.002+$input.003+$input.004" "..\\copied.bin" >../copy.log 2>&1) || true
cmp -s "$input" copied.bin || fail "copy /b of the numbered pieces does not give the input back: $(tr -d '\r' <copy.log)"
mkdir numbered-joined
(cd numbered-joined && tavrin join "$numberedDir\\$input.001") >/dev/null
cmp "$input" "numbered-joined/$input" || fail "join of a numbered piece does not give the input back"
[[ $(tavrin check "$numberedDir\\$input.crc" | grep -c ': OK$') == 1 ]] ||
    fail "check of the .crc: $(tavrin check "$numberedDir\\$input.crc")"

# By lines: 12 pieces of 211 lines, the last one shorter; the input's folder
# when no folder is given.
cp "$text" "pièces par lignes/"
(cd "pièces par lignes" && tavrin split -l 211 "$text") >/dev/null
(cd "pièces par lignes" && rm "$text" && tavrin join -o "..\\joined.txt" "*-$text-0-*") >/dev/null
[[ $(ls "pièces par lignes" | wc -l) == 13 ]] || fail "split -l wrote $(ls "pièces par lignes")"
cmp "$text" joined.txt || fail "split -l and join do not give the input back"

# Standard input, as a pipe hands it over, read as bytes (no text mode to
# turn CR LF into LF or end at Ctrl+Z): the pieces and manifest of the same
# bytes split as a file.
mkdir "par un tube" "par un fichier"
{ cat "$input"; printf 'a\r\nb\x1ac\n'; } >tube.bin
tavrin split -b 80K tube.bin "par un fichier" >/dev/null
piped=$(cat tube.bin | tavrin split -b 80K --name tube.bin - "par un tube")
[[ $(grep -c . <<<"$piped") == 14 ]] || fail "split -b - wrote: $piped"
cat "par un tube"/[0-9]-* "par un tube"/[0-9][0-9]-* | cmp - tube.bin ||
    fail "the pieces of standard input are not its bytes"
[[ $(cut -c1-64 "par un tube"/*.sha256) == $(cut -c1-64 "par un fichier"/*.sha256) ]] ||
    fail "standard input's manifest: $(cat "par un tube"/*.sha256)"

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

# A received manifest names a file, never a place: a crafted "..\..\" name
# gives a file of that last name in the current folder, nothing outside.
mkdir reçu ici
head -c 300000 /dev/urandom >reçu/original.bin
(cd reçu && tavrin split -b 100K original.bin) >/dev/null
rm reçu/original.bin
crafted=$(ls "$work"/reçu/*.sha256)
sed -i '$ s/  .*$/  ..\\..\\évadé.bin/' "$crafted"
grep -q '  ..\\..\\évadé.bin$' "$crafted" || fail "crafted manifest: $(cat "$crafted")"
(cd ici && tavrin join "$(windows_path "$crafted")") >/dev/null || fail "join of a crafted name failed"
[[ $(ls ici) == "évadé.bin" ]] || fail "crafted name gave: $(ls ici)"
[[ ! -e évadé.bin && ! -e ../évadé.bin ]] || fail "crafted name wrote outside the current folder"
cat reçu/[0-9]-* | cmp - ici/évadé.bin || fail "crafted name: wrong bytes"

# Recovery data: a split into 4 pieces with 30 % of it, one piece deleted;
# the join rebuilds it, says so, and gives the input back.
mkdir "avec reprise" rebuilt
withRecovery=$(windows_path "$work/avec reprise")
written=$(tavrin split -n 4 --recovery 1 "$input" "$withRecovery" 2>said.txt)
grep -q '\.vol.*\.par2$' <<<"$written" || fail "split --recovery wrote: $written"
grep -q '^tavrin: The recovery data can rebuild 1 lost piece\.' said.txt || fail "split said: $(cat said.txt)"
rm "avec reprise"/2-*
recoveryManifest=$(windows_path "$(ls "$work/avec reprise"/*.sha256)")
(cd rebuilt && tavrin join "$recoveryManifest" 2>../said.txt) >/dev/null ||
    fail "join with a piece deleted: $(cat said.txt)"
grep -q '^tavrin: Piece "2-.*" was rebuilt from the recovery data\.' said.txt || fail "join said: $(cat said.txt)"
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
grep -q '^tavrin: Cannot create file ".*report\*\.txt"\. ' err.txt || fail "join -o report*.txt: $(cat err.txt)"
[[ $(cat reportA.txt) == "report A" && $(cat reportB.txt) == "report B" ]] ||
    fail "join -o report*.txt changed a report"
mkdir pieces
status=0
"$wine" "$exe" split -b 500 "*.bin" pieces >/dev/null 2>err.txt || status=$?
[[ $status == 1 ]] || fail "split *.bin: exit $status, $(cat err.txt)"
grep -q '^tavrin: Cannot open file ".*\*\.bin"\. ' err.txt || fail "split *.bin: $(cat err.txt)"
[[ -z $(ls pieces) ]] || fail "split *.bin wrote $(ls pieces)"
rm err.txt
[[ $(ls | tr '\n' ' ') == "data.bin other.bin pieces reportA.txt reportB.txt " ]] ||
    fail "left behind: $(ls)"
cd ..

# "*.bin" means the names that end so: not "b.binx", which the system's own
# search finds through its 8.3 alias ("B~1.BIN" or the like).
mkdir "long names"
cd "long names"
printf 'b' >b.bin
printf 'X' >b.binx
printf 'c' >c.bin
tavrin join -o joined "*.bin" >/dev/null
[[ $(cat joined) == bc ]] || fail "*.bin joined: $(cat joined)"
cd ..

# A network share: Wine serves \\localhost\<name> from a link under its
# prefix's dosdevices/unc. A split of a file there puts its pieces beside
# it, and a join of their manifest writes onto the share, never onto the
# current drive.
links="${WINEPREFIX:-$HOME/.wine}/dosdevices/unc/localhost"
share="tavrin-test-$$"
mkdir -p "$links" shared
ln -s "$work/shared" "$links/$share"
trap 'rm -rf "$work"; rm -f "$links/$share"' EXIT
unc="\\\\localhost\\$share"
cp "$input" shared/
written=$(tavrin split -b 300K "$unc\\$input")
[[ $(head -n 1 <<<"$written") == "$unc\\1-$input-"* ]] || fail "split on a share wrote: $written"
written=$(tavrin join -o "$unc\\joined.bin" "$(tail -n 1 <<<"$written")")
[[ $written == "$unc\\joined.bin" ]] || fail "join onto a share wrote: $written"
cmp "$input" shared/joined.bin || fail "join onto a share does not give the input back"

# Paths the system takes as written, "\\?\" before a drive's or a share's:
# written where they say, and an existing one is refused without -f.
asWritten="\\\\?\\$(windows_path "$work/shared")"
for output in "$asWritten\\again.bin" "\\\\?\\UNC\\localhost\\$share\\once-more.bin"; do
    written=$(tavrin join -o "$output" "$unc\\joined.bin")
    [[ $written == "$output" ]] || fail "join -o $output wrote: $written"
    status=0
    "$wine" "$exe" join -o "$output" "$unc\\joined.bin" >/dev/null 2>err.txt || status=$?
    [[ $status == 2 ]] || fail "join -o $output again: exit $status, $(cat err.txt)"
done
cmp "$input" shared/again.bin || fail "join -o $asWritten\\again.bin gave other bytes"
cmp "$input" shared/once-more.bin || fail "join onto \\\\?\\UNC\\ gave other bytes"

# Both programs declare that they take paths longer than 260 characters,
# where the system allows them.
for program in "$exe" "$(dirname "$exe")/tavrin-window.exe"; do
    grep -aq '<longPathAware[^>]*>true</longPathAware>' "$program" ||
        fail "no long paths in the manifest of $program"
done

echo "round trip of tavrin.exe: split by size, split by lines, join, manifest: same bytes;"
echo "a manifest's crafted name stays in the current folder;"
echo "wildcards only in join's files, matching names; shares and \\\\?\\ paths; the manifest"
echo "round trip of tavrin.exe: split by size, split by lines, join, manifest, a piece rebuilt"
echo "from recovery data: same bytes;"
echo "wildcards only in join's files"

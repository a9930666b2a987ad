#!/usr/bin/env bash
# The Windows installer as a user meets it, under Wine in a prefix of its own
# (Wine writes no menu entries into this machine's home): both programs carry
# the icon and the version information; the winget manifest names the
# installer's SHA-256; a silent install per user puts the files, the Start
# menu and Send to shortcuts, the Apps & features entry, "Open with" and the
# PATH entry in place, and the installed tavrin.exe runs; a second install
# over it changes nothing of that; while the window runs, neither the
# installer nor the uninstaller changes anything; the uninstaller takes away
# all it made, keeps a file of the user's and gives the PATH back as it was;
# and a PATH too long for the installer to edit is left as it is. Run on a
# virtual display (on_virtual_display.sh), for the window.
# Usage: windows_installer_test.sh WINE SETUP_EXE WINGET_DIR VERSION
set -euo pipefail
wine=$1 setup=$2 winget=$3 version=$4
name="Tavrin File Splitter & Joiner"

fail() {
    echo "FAILED: $*" >&2
    exit 1
}
for tool in wrestool icotool xdotool strings wineserver; do
    command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/setup-debian.sh --windows"
done
[[ -n ${DISPLAY:-} ]] || fail "no display (run through on_virtual_display.sh)"

work=$(mktemp -d)
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
cleanup() {
    "$wine" taskkill /f /im tavrin-window.exe >/dev/null 2>&1 || true
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
"$wine" wineboot --init >"$work/wineboot.log" 2>&1 || { cat "$work/wineboot.log" >&2; fail "wineboot"; }

unix_path() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
windows_variable() { "$wine" cmd /c "echo %$1%" 2>/dev/null | tr -d '\r'; }
# The data and the type of a registry value, as reg prints them
# ("    NAME    TYPE    DATA"); "" when there is none. /ve for the default.
reg_field() {
    local key=$1 value=$2 field=$3 option=(/v "$2")
    [[ $value == "" ]] && option=(/ve)
    "$wine" reg query "$key" "${option[@]}" 2>/dev/null | tr -d '\r' |
        awk -F '    ' -v f="$field" 'NF >= 4 { print $f; exit }'
}
reg_data() { reg_field "$1" "$2" 4; }
reg_type() { reg_field "$1" "$2" 3; }
has_key() { "$wine" reg query "$1" >/dev/null 2>&1; }
set_path() { "$wine" reg add 'HKCU\Environment' /v Path /t "$1" /d "$2" /f >/dev/null 2>&1; }
# Runs the installer (or uninstaller) and prints its exit status.
status_of() {
    local status=0
    "$wine" "$@" >/dev/null 2>&1 || status=$?
    echo "$status"
}
# The uninstaller copies itself away and returns at once; waiting for every
# program of the prefix waits for that copy.
uninstall() {
    "$wine" "$dir/uninstall.exe" /S >/dev/null 2>&1 || true
    wineserver -w
}

uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavrin'
application_key='HKCU\Software\Classes\Applications\tavrin-window.exe'
open_with_key='HKCU\Software\Classes\*\OpenWithList\tavrin-window.exe'
instdir="$(windows_variable LOCALAPPDATA)\\Programs\\Tavrin"
dir=$(unix_path "$instdir")
start_menu="$(unix_path "$(windows_variable APPDATA)")/Microsoft/Windows/Start Menu/Programs/$name.lnk"
send_to="$(unix_path "$(windows_variable APPDATA)")/Microsoft/Windows/SendTo/$name.lnk"
files="LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt tavrin-window.exe tavrin.exe uninstall.exe "
classes_star_before=$(has_key 'HKCU\Software\Classes\*' && echo yes || echo no)

echo "--- the winget manifest"
id=$(basename "$(ls "$winget"/*.installer.yaml)" .installer.yaml)
for file in "$id.yaml" "$id.installer.yaml" "$id.locale.en-US.yaml"; do
    [[ -f $winget/$file ]] || fail "the manifest has no $file"
    grep -qx "PackageVersion: \"$version\"" "$winget/$file" || fail "$file: not version $version"
done
sha=$(sha256sum "$setup" | cut -d' ' -f1)
grep -qix "    InstallerSha256: $sha" "$winget/$id.installer.yaml" ||
    fail "the manifest's SHA-256 is not the installer's ($sha)"
grep -qx "License: GPL-3.0-or-later" "$winget/$id.locale.en-US.yaml" || fail "the manifest's licence"

echo "--- a silent install for the user"
path_before='C:\Tools;%SystemRoot%\extra'
set_path REG_EXPAND_SZ "$path_before"
[[ $(status_of "$setup" /S) == 0 ]] || fail "setup.exe /S failed"
check_installed() {
    [[ $(ls "$dir" | tr '\n' ' ') == "$files" ]] || fail "$1: the install folder holds $(ls "$dir")"
    for link in "$start_menu" "$send_to"; do
        [[ -f $link ]] || fail "$1: no shortcut $link"
        # A shell link holds its target's path as plain text too.
        strings "$link" | grep -qxF "$instdir\\tavrin-window.exe" || fail "$1: $link leads elsewhere"
    done
    # Under Wine the installer's registry can reach a new query a moment
    # late; its programs' key is waited for, a few seconds at most.
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        [[ -n $(reg_data "$uninstall_key" DisplayName) ]] && break
        sleep 1
    done
    [[ $(reg_data "$uninstall_key" DisplayName) == "$name" ]] ||
        fail "$1: Apps & features name: \"$(reg_data "$uninstall_key" DisplayName)\""
    [[ $(reg_data "$uninstall_key" DisplayVersion) == "$version" ]] || fail "$1: Apps & features version"
    [[ $(reg_data "$uninstall_key" Publisher) == "The Tavrin developers" ]] || fail "$1: publisher"
    [[ $(reg_data "$uninstall_key" DisplayIcon) == "$instdir\\tavrin-window.exe,0" ]] || fail "$1: icon"
    [[ $(reg_data "$uninstall_key" QuietUninstallString) == "\"$instdir\\uninstall.exe\" /S" ]] ||
        fail "$1: quiet uninstall command: $(reg_data "$uninstall_key" QuietUninstallString)"
    (($(reg_data "$uninstall_key" EstimatedSize) > 0)) || fail "$1: no size"
    [[ $(reg_data "$application_key\\shell\\open\\command" "") == "\"$instdir\\tavrin-window.exe\" \"%1\"" ]] ||
        fail "$1: Open with runs $(reg_data "$application_key\\shell\\open\\command" "")"
    has_key "$open_with_key" || fail "$1: not in the Open with list of every file"
    [[ $(reg_data 'HKCU\Environment' Path) == "$path_before;$instdir" ]] ||
        fail "$1: the PATH is $(reg_data 'HKCU\Environment' Path)"
    [[ $(reg_type 'HKCU\Environment' Path) == REG_EXPAND_SZ ]] || fail "$1: the PATH's type changed"
}
check_installed "first install"
[[ $("$wine" "$dir/tavrin.exe" --version | tr -d '\r') == "$name. v$version" ]] ||
    fail "the installed tavrin.exe --version"

echo "--- both programs' icon and version information"
for program in tavrin-window.exe tavrin.exe; do
    resources=$(wrestool -l "$dir/$program")
    grep -q -- "--type=14 " <<<"$resources" || fail "$program has no icon"
    grep -q -- "--type=16 " <<<"$resources" || fail "$program has no version information"
    wrestool -x --type=14 "$dir/$program" >"$work/icon.ico"
    sizes=$(icotool -l "$work/icon.ico" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | tr '\n' ' ')
    [[ $sizes == "16 20 24 32 40 48 64 256 " ]] || fail "$program's icon has the sizes $sizes"
    info=$(wrestool -x --raw --type=16 "$dir/$program" | strings -el -n 3)
    for text in "$name" "$version" "$program" "The Tavrin developers"; do
        grep -qxF "$text" <<<"$info" || fail "$program's version information lacks \"$text\": $info"
    done
done

echo "--- a second install over the first"
[[ $(status_of "$setup" /S) == 0 ]] || fail "the second setup.exe /S failed"
check_installed "second install"

echo "--- installer and uninstaller while the window runs"
"$wine" "$dir/tavrin-window.exe" >"$work/window.log" 2>&1 &
window_pid=$!
for _ in $(seq 1 600); do
    xdotool search --onlyvisible --name "^$name\\. v${version//./\\.}\$" >/dev/null 2>&1 && break
    sleep 0.2
done
xdotool search --onlyvisible --name "^$name" >/dev/null || fail "the installed window did not open"
[[ $(status_of "$setup" /S) == 3 ]] || fail "setup.exe /S while the window runs did not end with 3"
# In place (_?=), so that its own exit status is seen.
[[ $(status_of "$dir/uninstall.exe" /S "_?=$instdir") == 3 ]] ||
    fail "uninstall.exe /S while the window runs did not end with 3"
check_installed "install or uninstall while the window ran"
"$wine" taskkill /f /im tavrin-window.exe >/dev/null 2>&1
wait "$window_pid" 2>/dev/null || true

echo "--- the uninstaller"
echo "the user's own notes" >"$dir/notes.txt"
uninstall
[[ $(ls "$dir") == notes.txt ]] || fail "the uninstaller left $(ls "$dir")"
[[ ! -e $start_menu && ! -e $send_to ]] || fail "the uninstaller left a shortcut"
for key in "$uninstall_key" "$application_key" "$open_with_key"; do
    ! has_key "$key" || fail "the uninstaller left $key"
done
[[ $(has_key 'HKCU\Software\Classes\*' && echo yes || echo no) == "$classes_star_before" ]] ||
    fail "the uninstaller left HKCU\\Software\\Classes\\*"
[[ $(reg_data 'HKCU\Environment' Path) == "$path_before" ]] ||
    fail "the PATH after uninstalling is $(reg_data 'HKCU\Environment' Path)"
[[ $(reg_type 'HKCU\Environment' Path) == REG_EXPAND_SZ ]] || fail "the PATH's type changed"

echo "--- a PATH too long to edit"
long_path=$(for i in $(seq 1 60); do printf 'C:\\Long folder %02d;' "$i"; done)
((${#long_path} > 1024)) || fail "the long PATH is only ${#long_path} characters"
set_path REG_SZ "$long_path"
[[ $(status_of "$setup" /S) == 0 ]] || fail "setup.exe /S with a long PATH failed"
[[ $(reg_data 'HKCU\Environment' Path) == "$long_path" && $(reg_type 'HKCU\Environment' Path) == REG_SZ ]] ||
    fail "the installer changed a PATH too long to edit"
[[ -f $dir/tavrin.exe ]] || fail "with a long PATH, nothing was installed"
uninstall
[[ $(reg_data 'HKCU\Environment' Path) == "$long_path" ]] || fail "the uninstaller changed a long PATH"
[[ $(ls "$dir") == notes.txt ]] || fail "the uninstaller left $(ls "$dir")"

echo "the installer checks out"

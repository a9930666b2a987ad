; The Windows installer, tavrin-<version>-setup-x86_64.exe, made by makensis
; from the cross-built programs (cmake/windows_installer.cmake passes
; SETTINGS, the file that names them and the version).
;
; Per user by default, with no administrator rights, into
; %LOCALAPPDATA%\Programs\Tavrin; for every user of the machine into
; Program Files when started elevated with /AllUsers. It adds a Start menu
; entry, an Apps & features entry, "Open with" for any file, a "Send to"
; entry and, unless unticked or /NoPath is given, tavrin.exe's folder on the
; PATH. The uninstaller takes away exactly that. Silent with /S; an install
; over an earlier one replaces it in place. While either program runs,
; nothing is changed: the user is asked to close it, and a silent run ends
; with exit code 3.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
ManifestSupportedOS all

!include "${SETTINGS}"
!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WinMessages.nsh
!include WinCore.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavrin"
; "Open with": the program as Windows knows it, and its place in the list
; Explorer offers for files of every type.
!define APPLICATION_KEY "Software\Classes\Applications\tavrin-window.exe"
!define OPEN_WITH_LIST_KEY "Software\Classes\*\OpenWithList"
!define USER_ENVIRONMENT_KEY "Environment"
!define MACHINE_ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
!define SHORTCUT_NAME "${PRODUCT_NAME}.lnk"
; Exit codes besides NSIS's own (0 done, 1 cancelled, 2 failed).
!define EXIT_PROGRAM_RUNNING 3
!define EXIT_NOT_ADMINISTRATOR 740 ; ERROR_ELEVATION_REQUIRED
; The longest PATH this installer's strings hold (one character is the
; terminating zero), and the longest it may find and still add to.
!define /math PATH_MAX_LENGTH ${NSIS_MAX_STRLEN} - 1
; Adding to a PATH takes a ";" as well as the entry.
!define /math PATH_MAX_LENGTH_TO_ADD_TO ${PATH_MAX_LENGTH} - 1

; Labels and buttons take "&" for an underlined access key; "&&" shows one.
!searchreplace PRODUCT_LABEL "${PRODUCT_NAME}" "&" "&&"
Name "${PRODUCT_NAME}" "${PRODUCT_LABEL}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT_LABEL} ${PRODUCT_VERSION}"
Var AllUsers        ; "1" when installing for every user
Var EnvironmentKey  ; where the chosen mode's PATH lives, under SHCTX

;--------------------------------------------------------------------------
; Pages

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!define MUI_LICENSEPAGE_TEXT_TOP "${PRODUCT_LABEL} is free software under the GNU General Public License, version 3 or later."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "You need not accept the licence to use the program; it sets out what you may do when you pass the program on or change it."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${LICENSE_FILE}"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\tavrin-window.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Open ${PRODUCT_LABEL}"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE English

VIProductVersion ${PRODUCT_VERSION_NUMBERS}
VIFileVersion ${PRODUCT_VERSION_NUMBERS}
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductName "${PRODUCT_NAME}"
VIAddVersionKey /LANG=${LANG_ENGLISH} ProductVersion "${PRODUCT_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileVersion "${PRODUCT_VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} FileDescription "${PRODUCT_NAME} ${PRODUCT_VERSION} setup"
VIAddVersionKey /LANG=${LANG_ENGLISH} CompanyName "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_ENGLISH} LegalCopyright "${COPYRIGHT}"

;--------------------------------------------------------------------------
; Shared by the installer and the uninstaller (NSIS wants the latter's
; functions named un.*).

; Asks to close the programs while either of them runs: a running program's
; file cannot be opened for writing. Nothing has been changed when this is
; called, so cancelling (or a silent run) leaves the install as it was.
!macro DEFINE_REFUSE_WHILE_RUNNING prefix
Function ${prefix}RefuseWhileRunning
    ${Do}
        StrCpy $R0 ""
        ${ForEach} $R1 1 2 + 1
            ${If} $R1 == 1
                StrCpy $R2 "$INSTDIR\tavrin-window.exe"
            ${Else}
                StrCpy $R2 "$INSTDIR\tavrin.exe"
            ${EndIf}
            ${If} ${FileExists} $R2
                ClearErrors
                FileOpen $R3 $R2 a
                ${If} ${Errors}
                    StrCpy $R0 $R2
                ${Else}
                    FileClose $R3
                ${EndIf}
            ${EndIf}
        ${Next}
        ${If} $R0 == ""
            Return
        ${EndIf}
        MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
            "${PRODUCT_NAME} is running ($R0 is in use).$\r$\n$\r$\nClose its window, and any tavrin command in a console, then press Retry." \
            /SD IDCANCEL IDRETRY retry
        DetailPrint "$R0 is in use: nothing was changed."
        SetErrorLevel ${EXIT_PROGRAM_RUNNING}
        Quit
        retry:
    ${Loop}
FunctionEnd
!macroend
!insertmacro DEFINE_REFUSE_WHILE_RUNNING ""
!insertmacro DEFINE_REFUSE_WHILE_RUNNING "un."

; Takes the PATH of the chosen mode apart around one entry. In: $R0 the
; PATH, $R1 the entry. Out: $R0 without the last entry equal to $R1 (letter
; case aside) and without the ";" that joined it to the others, so that a
; PATH the entry was appended to comes back exactly as it was; $R2 "1" when
; the entry was there, else "".
!macro DEFINE_CUT_PATH_ENTRY prefix
Function ${prefix}CutPathEntry
    Push $R3
    Push $R4
    Push $R5
    Push $R6
    Push $R7
    StrLen $R3 $R0
    StrCpy $R4 0      ; where the entry being read starts
    StrCpy $R5 -1     ; where the last match starts
    StrCpy $R6 0      ; and where it ends
    StrCpy $R2 ""
    ${ForEach} $R7 0 $R3 + 1
        StrCpy $9 $R0 1 $R7
        ${If} $R7 == $R3
        ${OrIf} $9 == ";"
            IntOp $8 $R7 - $R4
            StrCpy $9 $R0 $8 $R4
            ${If} $9 == $R1
                StrCpy $R5 $R4
                StrCpy $R6 $R7
            ${EndIf}
            IntOp $R4 $R7 + 1
        ${EndIf}
    ${Next}
    ${If} $R5 >= 0
        StrCpy $R2 1
        ${If} $R5 > 0
            IntOp $R5 $R5 - 1   ; with the ";" before it
        ${ElseIf} $R6 < $R3
            IntOp $R6 $R6 + 1   ; the first: with the ";" after it
        ${EndIf}
        StrCpy $8 $R0 $R5
        StrCpy $9 $R0 "" $R6
        StrCpy $R0 "$8$9"
    ${EndIf}
    Pop $R7
    Pop $R6
    Pop $R5
    Pop $R4
    Pop $R3
FunctionEnd
!macroend
!insertmacro DEFINE_CUT_PATH_ENTRY ""
!insertmacro DEFINE_CUT_PATH_ENTRY "un."

; Reads the PATH of the chosen mode. Out: $R0 its text; $R8 "" when it
; could be read, "missing" when there is none, "unreadable" when it is too
; long for this installer's strings (or not text); $R9 its registry type,
; so that it is written back as it was.
!macro DEFINE_READ_PATH prefix
Function ${prefix}ReadPath
    ${If} $AllUsers == 1
        StrCpy $R9 ${HKEY_LOCAL_MACHINE}
    ${Else}
        StrCpy $R9 ${HKEY_CURRENT_USER}
    ${EndIf}
    ; RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND: whether there is
    ; one, its type and its size in bytes, without reading the text.
    System::Call 'advapi32::RegGetValueW(p R9, w "$EnvironmentKey", w "Path", i 0x10000006, *i 0 R9, p 0, *i 0 r7) i .R8'
    StrCpy $R0 ""
    ${If} $R8 == 2 ; ERROR_FILE_NOT_FOUND
        StrCpy $R8 missing
        StrCpy $R9 ${REG_EXPAND_SZ}
        Return
    ${ElseIf} $R8 != 0
        StrCpy $R8 unreadable
        Return
    ${EndIf}
    ; Characters with the terminating zero: more than the strings here hold
    ; would be cut short.
    IntOp $7 $7 / 2
    ${If} $7 > ${NSIS_MAX_STRLEN}
        StrCpy $R8 unreadable
        Return
    ${EndIf}
    ClearErrors
    ReadRegStr $R0 SHCTX $EnvironmentKey "Path"
    ${If} ${Errors}
        StrCpy $R8 unreadable
    ${Else}
        StrCpy $R8 ""
    ${EndIf}
FunctionEnd
!macroend
!insertmacro DEFINE_READ_PATH ""
!insertmacro DEFINE_READ_PATH "un."

; Writes $R0 as the PATH of the chosen mode with type $R9 (deleting the
; value when $R0 is empty and the install made it), then tells running
; programs, so that a console opened afterwards has it.
!macro DEFINE_WRITE_PATH prefix
Function ${prefix}WritePath
    ReadRegDWORD $9 SHCTX "${UNINSTALL_KEY}" "PathCreated"
    ${If} $R0 == ""
    ${AndIf} $9 == 1
        DeleteRegValue SHCTX $EnvironmentKey "Path"
    ${ElseIf} $R9 == ${REG_SZ}
        WriteRegStr SHCTX $EnvironmentKey "Path" $R0
    ${Else}
        WriteRegExpandStr SHCTX $EnvironmentKey "Path" $R0
    ${EndIf}
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
FunctionEnd
!macroend
!insertmacro DEFINE_WRITE_PATH ""
!insertmacro DEFINE_WRITE_PATH "un."

; Takes out the PATH entry an install recorded, if it is still there.
!macro DEFINE_REMOVE_OUR_PATH_ENTRY prefix
Function ${prefix}RemoveOurPathEntry
    ReadRegStr $R1 SHCTX "${UNINSTALL_KEY}" "PathEntry"
    ${If} $R1 == ""
        Return
    ${EndIf}
    Call ${prefix}ReadPath
    ${If} $R8 == unreadable
        DetailPrint "The PATH is too long to edit here: $R1 stays on it."
    ${ElseIf} $R8 == ""
        Call ${prefix}CutPathEntry
        ${If} $R2 == 1
            DetailPrint "Taking $R1 off the PATH"
            Call ${prefix}WritePath
        ${EndIf}
    ${EndIf}
    DeleteRegValue SHCTX "${UNINSTALL_KEY}" "PathEntry"
    DeleteRegValue SHCTX "${UNINSTALL_KEY}" "PathCreated"
FunctionEnd
!macroend
!insertmacro DEFINE_REMOVE_OUR_PATH_ENTRY ""
!insertmacro DEFINE_REMOVE_OUR_PATH_ENTRY "un."

; The mode: for every user (HKLM, Program Files, the common Start menu)
; or for the current user only.
!macro DEFINE_CHOOSE_MODE prefix
Function ${prefix}ChooseMode
    ${If} $AllUsers == 1
        UserInfo::GetAccountType
        Pop $0
        ${If} $0 != "Admin"
            MessageBox MB_OK|MB_ICONSTOP \
                "Installing or removing ${PRODUCT_NAME} for all users needs an administrator: start this program with $\"Run as administrator$\"." \
                /SD IDOK
            SetErrorLevel ${EXIT_NOT_ADMINISTRATOR}
            Quit
        ${EndIf}
        SetShellVarContext all
        StrCpy $EnvironmentKey "${MACHINE_ENVIRONMENT_KEY}"
    ${Else}
        SetShellVarContext current
        StrCpy $EnvironmentKey "${USER_ENVIRONMENT_KEY}"
    ${EndIf}
FunctionEnd
!macroend
!insertmacro DEFINE_CHOOSE_MODE ""
!insertmacro DEFINE_CHOOSE_MODE "un."

; Sets the bit of a key that is not there yet in the variable.
!macro NOTE_MISSING_KEY variable bit key
    ClearErrors
    EnumRegKey $9 SHCTX "${key}" 0
    ${If} ${Errors}
        IntOp ${variable} ${variable} | ${bit}
    ${EndIf}
!macroend

; Deletes a key whose bit is set in the variable, when it is empty.
!macro DELETE_MADE_KEY variable bit key
    IntOp $9 ${variable} & ${bit}
    ${If} $9 != 0
        DeleteRegKey /ifempty SHCTX "${key}"
    ${EndIf}
!macroend

;--------------------------------------------------------------------------
; The installer

Section "-Program" SectionProgram
    Call RefuseWhileRunning

    ; An earlier install in another folder goes first, by its own uninstaller
    ; (run in place, so that it is waited for).
    ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} $0 != $INSTDIR
    ${AndIf} ${FileExists} "$0\uninstall.exe"
        DetailPrint "Removing the earlier install in $0"
        ClearErrors
        ExecWait '"$0\uninstall.exe" /S _?=$0' $1
        ${If} ${Errors}
        ${OrIf} $1 != 0
            MessageBox MB_OK|MB_ICONSTOP "The earlier install in $0 could not be removed (exit code $1)." /SD IDOK
            SetErrorLevel $1
            Quit
        ${EndIf}
        Delete "$0\uninstall.exe"
        RMDir "$0"
    ${EndIf}

    SetOutPath $INSTDIR
    SetOverwrite on
    File "${PAYLOAD}\tavrin-window.exe"
    File "${PAYLOAD}\tavrin.exe"
    File "${PAYLOAD}\README.txt"
    File "${PAYLOAD}\LICENSE.txt"
    File "${PAYLOAD}\THIRD-PARTY-NOTICES.txt"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortcut "$SMPROGRAMS\${SHORTCUT_NAME}" "$INSTDIR\tavrin-window.exe" "" \
        "$INSTDIR\tavrin-window.exe" 0 SW_SHOWNORMAL "" "Split files into pieces and join them again"
    ; Send to: Explorer hands every selected file to one window (several
    ; pieces fill the Join tab). The folder is the installing user's in
    ; either mode; its place is kept for the uninstaller.
    CreateShortcut "$SENDTO\${SHORTCUT_NAME}" "$INSTDIR\tavrin-window.exe" "" \
        "$INSTDIR\tavrin-window.exe" 0

    ; Open with: one window for each file, as Windows starts it. The keys
    ; above ours that this install makes are noted (bits of MadeKeys, kept
    ; over later installs), so that the uninstaller takes away those and no
    ; key that was there before.
    ReadRegDWORD $1 SHCTX "${UNINSTALL_KEY}" "MadeKeys"
    IntOp $1 $1 + 0
    !insertmacro NOTE_MISSING_KEY $1 1 "Software\Classes\Applications"
    !insertmacro NOTE_MISSING_KEY $1 2 "Software\Classes\*"
    !insertmacro NOTE_MISSING_KEY $1 4 "${OPEN_WITH_LIST_KEY}"
    WriteRegStr SHCTX "${APPLICATION_KEY}" "FriendlyAppName" "${PRODUCT_NAME}"
    WriteRegStr SHCTX "${APPLICATION_KEY}\DefaultIcon" "" "$INSTDIR\tavrin-window.exe,0"
    WriteRegStr SHCTX "${APPLICATION_KEY}\shell\open\command" "" '"$INSTDIR\tavrin-window.exe" "%1"'
    WriteRegStr SHCTX "${OPEN_WITH_LIST_KEY}\tavrin-window.exe" "" ""

    ; Apps & features.
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${PRODUCT_VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tavrin-window.exe,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "SendToShortcut" "$SENDTO\${SHORTCUT_NAME}"
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "MadeKeys" $1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "tavrin.exe on the PATH, for cmd and PowerShell" SectionPath
    ReadRegStr $R1 SHCTX "${UNINSTALL_KEY}" "PathEntry"
    ${If} $R1 != ""
    ${AndIf} $R1 != $INSTDIR
        Call RemoveOurPathEntry
    ${EndIf}
    StrCpy $R1 $INSTDIR
    Call ReadPath
    ${If} $R8 == unreadable
        DetailPrint "The PATH is longer than this installer can edit: it was left as it is."
        MessageBox MB_OK|MB_ICONINFORMATION \
            "Your PATH is longer than this installer can edit (${PATH_MAX_LENGTH} characters), so it was left as it is.$\r$\n$\r$\nTo run tavrin from a console, add this folder to it yourself:$\r$\n$INSTDIR" \
            /SD IDOK
        Return
    ${EndIf}
    Call CutPathEntry
    ${If} $R2 == 1
        ; Already there: ours from an earlier install, or put there by hand.
        Return
    ${EndIf}
    StrLen $0 $R0
    StrLen $1 $R1
    IntOp $0 $0 + $1
    ${If} $0 > ${PATH_MAX_LENGTH_TO_ADD_TO}
        DetailPrint "The PATH would grow longer than this installer can edit: it was left as it is."
        MessageBox MB_OK|MB_ICONINFORMATION \
            "Your PATH is too long for this installer to add to it (${PATH_MAX_LENGTH} characters in all), so it was left as it is.$\r$\n$\r$\nTo run tavrin from a console, add this folder to it yourself:$\r$\n$INSTDIR" \
            /SD IDOK
        Return
    ${EndIf}
    ${If} $R8 == missing
        WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "PathCreated" 1
        StrCpy $R0 $R1
    ${Else}
        StrCpy $R0 "$R0;$R1"
    ${EndIf}
    DetailPrint "Putting $R1 on the PATH"
    Call WritePath
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "PathEntry" $R1
SectionEnd

; Unticked (or /NoPath) over an install that put itself on the PATH: off again.
Section "-PathOff"
    ${IfNot} ${SectionIsSelected} ${SectionPath}
        Call RemoveOurPathEntry
    ${EndIf}
SectionEnd

; After the sections, whose numbers it uses.
Function .onInit
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/AllUsers" $1
    ${IfNot} ${Errors}
        StrCpy $AllUsers 1
    ${EndIf}
    Call ChooseMode
    ClearErrors
    ${GetOptions} $0 "/NoPath" $1
    ${IfNot} ${Errors}
        SectionSetFlags ${SectionPath} 0
    ${EndIf}

    ; /D= sets the folder; else the earlier install's; else the default.
    ${If} $INSTDIR == ""
        ReadRegStr $INSTDIR SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${EndIf}
    ${If} $INSTDIR == ""
        ${If} $AllUsers == 1
            StrCpy $INSTDIR "$PROGRAMFILES64\Tavrin"
        ${Else}
            GetKnownFolderPath $INSTDIR {5CD7AEE2-2219-4A67-B85D-6C9CE15660CB} ; UserProgramFiles
            ${If} $INSTDIR == ""
                StrCpy $INSTDIR "$LOCALAPPDATA\Programs"
            ${EndIf}
            StrCpy $INSTDIR "$INSTDIR\Tavrin"
        ${EndIf}
    ${EndIf}
FunctionEnd

;--------------------------------------------------------------------------
; The uninstaller

Function un.onInit
    ; The mode the install was made in: the uninstaller is in the folder
    ; the machine-wide entry names.
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} $0 == $INSTDIR
        StrCpy $AllUsers 1
    ${EndIf}
    Call un.ChooseMode
FunctionEnd

Section "Uninstall"
    Call un.RefuseWhileRunning

    ; Exactly the files the installer wrote: a file of the user's in the
    ; folder keeps it (and the folder).
    Delete "$INSTDIR\tavrin-window.exe"
    Delete "$INSTDIR\tavrin.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\THIRD-PARTY-NOTICES.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"

    Delete "$SMPROGRAMS\${SHORTCUT_NAME}"
    ReadRegStr $0 SHCTX "${UNINSTALL_KEY}" "SendToShortcut"
    ${If} $0 != ""
        Delete $0
    ${EndIf}

    DeleteRegKey SHCTX "${APPLICATION_KEY}"
    DeleteRegKey SHCTX "${OPEN_WITH_LIST_KEY}\tavrin-window.exe"
    ; The keys above them that the install made, unless something else
    ; has come to live in them since.
    ReadRegDWORD $1 SHCTX "${UNINSTALL_KEY}" "MadeKeys"
    !insertmacro DELETE_MADE_KEY $1 4 "${OPEN_WITH_LIST_KEY}"
    !insertmacro DELETE_MADE_KEY $1 2 "Software\Classes\*"
    !insertmacro DELETE_MADE_KEY $1 1 "Software\Classes\Applications"

    Call un.RemoveOurPathEntry
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd

; The Windows installer: Tarnavel3D-<version>-setup.exe, made by makensis from the files of the
; zip (cmake/Windows.cmake, `make windows-installer`). The build passes in:
;   VERSION    project()'s version (1.0.0)
;   STAGE      the folder holding tarnavel.exe, config.exe, LICENSE and data\
;   ICON       the game's icon (tarnavel.ico)
;   OUTFILE    the installer to write
;   DATA_FILES the .nsh listing STAGE's data files (cmake/installer_data_files.cmake)
; The player installs for everyone (Program Files, as an administrator) or for themselves alone
; ($LOCALAPPDATA\Programs, no elevation). Silent installs: /S with /ALLUSERS or /CURRENTUSER, and
; /D=<folder> (last, unquoted) for a folder of the player's choosing. The game may share that
; folder with the player's own files: the installer and uninstaller touch only the files they
; write, and remove a folder only when it is left empty.
; Silent uninstalls: the QuietUninstallString; /REMOVESETTINGS also removes the player's settings.

!ifndef VERSION | STAGE | ICON | OUTFILE | DATA_FILES
  !error "makensis -DVERSION=... -DSTAGE=... -DICON=... -DOUTFILE=... -DDATA_FILES=... tarnavel.nsi"
!endif
!include "${DATA_FILES}"

; A 64-bit installer for a 64-bit game: Program Files and the registry are the 64-bit ones.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!define NAME "Tarnavel 3D"
!define PUBLISHER "The Tarnavel 3D authors"
; The Add/Remove Programs entry, under HKLM for everyone or HKCU for one player.
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnavel3D"
!define STARTMENU_FOLDER "$SMPROGRAMS\${NAME}"

Name "${NAME}"
OutFile "${OUTFILE}"
BrandingText "${NAME} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey ProductName "${NAME}"
VIAddVersionKey ProductVersion "${VERSION}"
VIAddVersionKey FileVersion "${VERSION}"
VIAddVersionKey FileDescription "${NAME} setup"
VIAddVersionKey CompanyName "${PUBLISHER}"
VIAddVersionKey LegalCopyright "MIT License"

; MultiUser offers both modes to whoever holds an administrator's rights (Highest); the
; installer itself asks Windows for none (RequestExecutionLevel user below), so a per-user
; install runs as the player, and a per-machine one started without the rights starts itself
; again elevated (ElevateForAllUsers).
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${NAME}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
; Where an earlier install is, the installer and uninstaller take its mode (for everyone or for
; one player) without being told: an upgrade lands on it, and uninstall.exe started from the
; game's folder cleans the hive and the Start menu it was installed in.
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
; Each time MultiUser sets a mode (in .onInit, and on leaving the mode page) it sets that mode's
; folder; this puts back the one the player named with /D=.
!define MULTIUSER_INSTALLMODE_FUNCTION KeepChosenFolder
!include MultiUser.nsh
; After MultiUser, which asks for `highest`: Windows then raises no prompt for a per-user install.
RequestExecutionLevel user
!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

; A per-machine run (/ALLUSERS, or no switch where the earlier install is per machine) without an
; administrator's rights at hand, Windows having started the installer unelevated: PROGRAM is
; started once more with the same switches, Windows asking for the rights, and this one ends
; (the elevated one's exit status is not passed on). /ELEVATED marks the second start (first:
; /D= must stay last); if it still has no rights, MultiUser says so as before. Without the
; rights MultiUser shows no mode page: a player who wants the game for everyone starts the
; installer as an administrator, or with /ALLUSERS.
!macro ElevateForAllUsers PROGRAM
  UserInfo::GetAccountType
  Pop $0
  ${GetParameters} $1
  ${If} $0 != "Admin"
  ${AndIf} $0 != "Power"
    StrCpy $5 ""
    ClearErrors
    ${GetOptions} $1 "/ALLUSERS" $4
    ${IfNot} ${Errors}
      StrCpy $5 "per machine"
    ${Else}
      ReadRegStr $2 HKLM "${UNINSTALL_KEY}" "InstallLocation"
      ReadRegStr $3 HKCU "${UNINSTALL_KEY}" "InstallLocation"
      ClearErrors
      ${GetOptions} $1 "/CURRENTUSER" $4
      ${If} ${Errors}
      ${AndIf} $2 != ""
      ${AndIf} $3 == ""
        StrCpy $5 "per machine"
      ${EndIf}
    ${EndIf}
    ClearErrors
    ${GetOptions} $1 "/ELEVATED" $4
    ${If} ${Errors}
    ${AndIf} $5 != ""
      ExecShellWait "runas" "${PROGRAM}" "/ELEVATED $1"
      Quit
    ${EndIf}
  ${EndIf}
!macroend

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION RunGame
!define MUI_FINISHPAGE_RUN_NOTCHECKED

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_TEXT_TOP "The game's files, shortcuts and Add/Remove Programs entry \
  are always removed. Tick the box to remove your display-mode settings too; your screenshots stay."
!define MUI_COMPONENTSPAGE_TEXT_COMPLIST "Also remove:"
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; The game itself: always installed.
Section "${NAME}" SecGame
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${STAGE}\tarnavel.exe"
  File "${STAGE}\config.exe"
  File "${STAGE}\LICENSE"
  ; An upgrade writes its data files over the ones of the same name; nothing else in data\ is
  ; the installer's to remove.
  SetOutPath "$INSTDIR\data"
  File /r "${STAGE}\data\*"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "${STARTMENU_FOLDER}"
  CreateShortcut "${STARTMENU_FOLDER}\${NAME}.lnk" "$INSTDIR\tarnavel.exe" "" \
    "$INSTDIR\tarnavel.exe" 0
  CreateShortcut "${STARTMENU_FOLDER}\${NAME} display mode.lnk" "$INSTDIR\config.exe" "" \
    "$INSTDIR\config.exe" 0

  ; The uninstaller is told the hive it was installed in, so it cleans that one.
  ${If} $MultiUser.InstallMode == "AllUsers"
    StrCpy $0 "/ALLUSERS"
  ${Else}
    StrCpy $0 "/CURRENTUSER"
  ${EndIf}
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tarnavel.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" $0'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S $0'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $1 $2 $3
  IntFmt $1 "0x%08X" $1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $1
SectionEnd

Section "Desktop shortcut" SecDesktop
  CreateShortcut "$DESKTOP\${NAME}.lnk" "$INSTDIR\tarnavel.exe" "" "$INSTDIR\tarnavel.exe" 0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecGame} "The game, its display-mode program and its models."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "A shortcut to the game on the desktop."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; The folder the player named with /D= (NSIS sets $INSTDIR from it before .onInit), empty
; without it.
Var ChosenFolder

Function .onInit
  StrCpy $ChosenFolder $INSTDIR
  !insertmacro ElevateForAllUsers "$EXEPATH"
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function KeepChosenFolder
  ${If} $ChosenFolder != ""
    StrCpy $INSTDIR $ChosenFolder
  ${EndIf}
FunctionEnd

; The finish page's Run: the game as the player. An installer that runs elevated (per machine)
; would pass its rights on to a program it starts; Explorer hands the program to the player's
; own shell, which starts it with the player's rights.
Function RunGame
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 == "Admin"
    Exec '"$WINDIR\explorer.exe" "$INSTDIR\tarnavel.exe"'
  ${Else}
    Exec '"$INSTDIR\tarnavel.exe"'
  ${EndIf}
FunctionEnd

; What the game keeps apart from what this installs, in the player's own folder
; (%LOCALAPPDATA%\Tarnavel: the player who uninstalls); kept unless the player asks.
Section /o "un.Remove my settings" SecUnSettings
  SetShellVarContext current
  RMDir /r "$LOCALAPPDATA\Tarnavel"
  ${If} $MultiUser.InstallMode == "AllUsers"
    SetShellVarContext all
  ${EndIf}
SectionEnd

; Exactly what the installer wrote, and nothing else of the folder.
Section "-un.${NAME}"
  Delete "$INSTDIR\tarnavel.exe"
  Delete "$INSTDIR\config.exe"
  Delete "$INSTDIR\LICENSE"
  !insertmacro REMOVE_DATA_FILES
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  Delete "${STARTMENU_FOLDER}\${NAME}.lnk"
  Delete "${STARTMENU_FOLDER}\${NAME} display mode.lnk"
  RMDir "${STARTMENU_FOLDER}"
  Delete "$DESKTOP\${NAME}.lnk"

  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd

Function un.onInit
  ; The uninstaller runs from a copy of itself; the one in the game's folder is started again.
  !insertmacro ElevateForAllUsers "$INSTDIR\uninstall.exe"
  !insertmacro MULTIUSER_UNINIT
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVESETTINGS" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecUnSettings}
  ${EndIf}
FunctionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecUnSettings} "QVX.cfg, the display mode chosen with config."
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END

; The Windows installer: Tarnavel3D-<version>-setup.exe, made by makensis from the files of the
; zip (cmake/Windows.cmake, `make windows-installer`). The build passes in:
;   VERSION    project()'s version (1.0.0)
;   STAGE      the folder holding tarnavel.exe, config.exe, LICENSE and data\
;   ICON       the game's icon (tarnavel.ico)
;   OUTFILE    the installer to write
; The player installs for everyone (Program Files, as an administrator) or for themselves alone
; ($LOCALAPPDATA\Programs, no elevation). Silent installs: /S with /ALLUSERS or /CURRENTUSER.
; Silent uninstalls: the QuietUninstallString; /REMOVESETTINGS also removes the player's settings.

!ifndef VERSION | STAGE | ICON | OUTFILE
  !error "makensis -DVERSION=... -DSTAGE=... -DICON=... -DOUTFILE=... tarnavel.nsi"
!endif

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

; Elevation only when the player has it to give (per-machine installs need it); a per-user
; install runs as the player.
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
!include MultiUser.nsh
!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\tarnavel.exe"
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
  ; An upgrade replaces data\ whole, so no model of an older version lingers.
  RMDir /r "$INSTDIR\data"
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

Function .onInit
  !insertmacro MULTIUSER_INIT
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
  RMDir /r "$INSTDIR\data"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  Delete "${STARTMENU_FOLDER}\${NAME}.lnk"
  Delete "${STARTMENU_FOLDER}\${NAME} display mode.lnk"
  RMDir "${STARTMENU_FOLDER}"
  Delete "$DESKTOP\${NAME}.lnk"

  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd

Function un.onInit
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

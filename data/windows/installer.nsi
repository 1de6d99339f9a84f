; The Windows installer of the calibration tool (makensis, NSIS 3). Built by
; scripts/package-windows.sh, which passes the version and the folders as
; defines and generates the two file lists from the deploy folder:
;   VERSION       the project's version (x.y.z)
;   OUTFILE       the installer's path
;   LISTS         the folder of files-install.nsh and files-uninstall.nsh
;   SIZE_KB       the installed size in KiB ("Apps & features")
;   ICON          an .ico for the installer and uninstaller (optional)
;
; Per user (default, also for a silent run: no elevation needed) into
; %LOCALAPPDATA%\Programs\Vornel Calibration, or for all users into Program
; Files (elevation), chosen on a page or with /CurrentUser or /AllUsers; /S is
; silent, /D=FOLDER another folder. The uninstaller removes exactly what the
; installer put there; the user's own files (Documents\Vornel) stay.

; A 64-bit installer for a 64-bit program (and wine64 alone runs it).
Target amd64-unicode
SetCompressor /SOLID lzma
; No file times in the installer: two builds of the same folder give the same bytes.
SetDateSave off
ManifestDPIAware true

!define PRODUCT "Vornel Calibration"
!define PUBLISHER "Vornel calibration tool developers"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VornelCalibration"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
; What the Start-menu entry runs: the window working in the user's Documents\Vornel.
!define SHORTCUT_ARGUMENTS "--menu"
!define WORK_FOLDER_NAME "Vornel"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "2026 ${PUBLISHER}, Apache-2.0"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_INSTALLMODE_DEFAULT_CURRENTUSER
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
!define MULTIUSER_USE_PROGRAMFILES64
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh

!ifdef ICON
  !define MUI_ICON "${ICON}"
  !define MUI_UNICON "${ICON}"
!endif
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\vornel-cal.exe"
!define MUI_FINISHPAGE_RUN_PARAMETERS "${SHORTCUT_ARGUMENTS}"

!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  !include "${LISTS}\files-install.nsh"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The uninstaller is told which of the two it undoes.
  ${If} $MultiUser.InstallMode == "AllUsers"
    StrCpy $0 "/AllUsers"
  ${Else}
    StrCpy $0 "/CurrentUser"
  ${EndIf}
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vornel-cal.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" $0'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" $0 /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1

  ; The shortcut starts in the user's Documents\Vornel, made here. For all
  ; users $DOCUMENTS is the shared documents folder and no one user's folder is
  ; right: that shortcut starts in the program's folder, and --menu makes and
  ; enters each user's own Documents\Vornel at the window's start.
  ${If} $MultiUser.InstallMode == "AllUsers"
    SetShellVarContext current
    CreateDirectory "$DOCUMENTS\${WORK_FOLDER_NAME}"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
  ${Else}
    CreateDirectory "$DOCUMENTS\${WORK_FOLDER_NAME}"
    SetOutPath "$DOCUMENTS\${WORK_FOLDER_NAME}"
  ${EndIf}
  CreateShortcut "${SHORTCUT}" "$INSTDIR\vornel-cal.exe" "${SHORTCUT_ARGUMENTS}" "$INSTDIR\vornel-cal.exe" 0
SectionEnd

Section "Uninstall"
  Delete "${SHORTCUT}"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  !include "${LISTS}\files-uninstall.nsh"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: a file the user put there stays, and so does its folder.
  RMDir "$INSTDIR"
SectionEnd

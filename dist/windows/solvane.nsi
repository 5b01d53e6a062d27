; The Windows installer: installs the programs, the German help and the licence for all users
; under Program Files, adds the Start menu entries and the entry in "Programs and Features",
; and writes an uninstaller that takes all of it away again. Made by scripts/package.sh:
;
;   makensis -DVERSION=1.0 -DFILE_VERSION=1.0.0.0 -DOUTFILE=... -DWINDOW=...solvane.exe
;            -DCLI=...solvane-cli.exe -DHELP=...Solvane-Hilfe.pdf -DICON=...solvane.ico
;            -DLICENSE=...LICENSE solvane.nsi
;
; The programs are 64-bit, so the installer is too: it sees the 64-bit Program Files folder
; and registry without redirection.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh

!ifndef VERSION | FILE_VERSION | OUTFILE | WINDOW | CLI | HELP | ICON | LICENSE
  !error "VERSION, FILE_VERSION, OUTFILE, WINDOW, CLI, HELP, ICON and LICENSE must be defined"
!endif

!define PRODUCT "Solvane"
!define PUBLISHER "Velmora"
!define WEBSITE "https://www.velmora.example/"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Solvane"
!define MENU_FOLDER "$SMPROGRAMS\Solvane"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Solvane"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
ManifestDPIAware true
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${FILE_VERSION}"
VIFileVersion "${FILE_VERSION}"
VIAddVersionKey /LANG=1031 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileDescription" "Installation von ${PRODUCT} ${VERSION}"
VIAddVersionKey /LANG=1031 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "Copyright © 2005 ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
; No "start Solvane now" on the last page: it would run the window with the installer's
; administrator rights.
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "German"

; Shortcuts go to the Start menu of all users, as the programs are installed for all.
Function .onInit
  SetShellVarContext all
FunctionEnd

Function un.onInit
  SetShellVarContext all
FunctionEnd

Section "Solvane" SectionProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "/oname=solvane.exe" "${WINDOW}"
  File "/oname=solvane-cli.exe" "${CLI}"
  ; The window looks for its help beside its program.
  File "/oname=Solvane-Hilfe.pdf" "${HELP}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcuts start in the installation folder (the current output path).
  CreateDirectory "${MENU_FOLDER}"
  CreateShortcut "${MENU_FOLDER}\Solvane.lnk" "$INSTDIR\solvane.exe" "" \
    "$INSTDIR\solvane.exe" 0 SW_SHOWNORMAL "" \
    "Stellt das originale Datum gespeicherter E-Mails wieder her"
  CreateShortcut "${MENU_FOLDER}\Solvane-Hilfe.lnk" "$INSTDIR\Solvane-Hilfe.pdf" "" "" 0 \
    SW_SHOWNORMAL "" "Hilfe zu Solvane"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${WEBSITE}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\solvane.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0  ; in KiB
SectionEnd

; Takes away exactly what the installer put there; files the user added to the folder stay,
; and so does the folder then.
Section "Uninstall"
  Delete "$INSTDIR\solvane.exe"
  Delete "$INSTDIR\solvane-cli.exe"
  Delete "$INSTDIR\Solvane-Hilfe.pdf"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "${MENU_FOLDER}\Solvane.lnk"
  Delete "${MENU_FOLDER}\Solvane-Hilfe.lnk"
  RMDir "${MENU_FOLDER}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

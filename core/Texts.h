// Every Hungarian text of the program, in UTF-8. They reach files, the
// registry and the A-APIs only after Run::Text() has converted them once to the
// machine's ANSI code page. Blanks inside the texts are part of them.
#pragma once

namespace ordovan::tx {

// The program's title: the caption of message boxes that name none.
inline constexpr const char* ProgramTitle = "ORDOVAN";

// Start-up
inline constexpr const char* Problema = "Probléma";
inline constexpr const char* ServicePackLine1 =
    "Kérem telepítse a Service Pack 4, vagy annál magasabb verziószámú";
inline constexpr const char* ServicePackLine2 = "frissítést, majd ismételje meg a telepítést!";
inline constexpr const char* RestartLead = "A program frissebb rendszerfájlokat telepít, amihez ";
inline constexpr const char* RestartDefaultTail =
    "újra kell indítania a számítógépet illetve ezt a programot.";
inline constexpr const char* RestartNtTail =
    "újra kell indítania a számítógépet és rendszergazda jogokkal kell bejelentkeznie és ezt "
    "a programot is újra kell indítania.";
inline constexpr const char* Restart9xTail = "újra kell indítania a Windows-t.";

// Run log frame
inline constexpr const char* HeaderRule = "============================";
inline constexpr const char* HeaderStart = "Indul:";
inline constexpr const char* HeaderDash = "----------------------------";
inline constexpr const char* ClosingDash = "-------------------------------";
inline constexpr const char* ClosingRule = "===============================";
inline constexpr const char* CopyErrors = "Másolási hibák                : ";
inline constexpr const char* ProtectedFiles = "Windows File Protection       : ";
inline constexpr const char* TlbErrors = "TLB regisztrálási hibák       : ";
inline constexpr const char* DllErrors = "DLL/OCX regisztrálási hibák   : ";
inline constexpr const char* ClosingEnd = "Vége:";
inline constexpr const char* ExitStatus = "Kilépési kód: ";

// Preparation
inline constexpr const char* CentralFieldLog = "KOZPONT.DEF futtatandó = ";
inline constexpr const char* Hiba = "Hiba";
inline constexpr const char* CentralMissing = "Nem található a KOZPONT.DEF állomány!";
inline constexpr const char* CentralDamaged = "Sérült a KOZPONT.DEF állomány!";
inline constexpr const char* DateDiffers = "'V' - Dátum eltérés a ";
inline constexpr const char* SizeDiffers = "'V' - Méret eltérés a ";
inline constexpr const char* LstAnd = ".lst és a ";
inline constexpr const char* InstallLstBetween = "INSTALL.LST között (";
inline constexpr const char* OperatingSystem = "Operációs rendszer = ";
inline constexpr const char* ColumnHeader = "(Tényleges - Szükséges)";
inline constexpr const char* VersionCheckCaption = "Verzióellenőrzés";
inline constexpr const char* VersionCheckFailed =
    "A terminál verziószámának ellenőrzése sikertelen!";

// Finish
inline constexpr const char* CheckError = "Hiba történt a komponensek ellenörzése során.";
inline constexpr const char* CheckDone = "A komponensek ellenőrzése hibátlanul lezajlott.";
inline constexpr const char* ExitNt = "Kilépés Win NT - újraindítás";
inline constexpr const char* Exit9x = "Kilépés Win 9X - újraindítás";
inline constexpr const char* Starting = ".EXE indítása";
inline constexpr const char* RunTime = "Futási idő = ";
inline constexpr const char* Seconds = " másodperc";
inline constexpr const char* NoListLine1 = "Az INSTALL könyvtárban nincs INSTALL.LST.";
inline constexpr const char* NoListLine2 = "Kérem ellenőrizze a telepítést.";

// Component list
inline constexpr const char* OsAll = "Minden";
inline constexpr const char* OsUnknown = "*Ismeretlen*";

// Folders
inline constexpr const char* MacroUnknown1 = "Nem értelmezhető a >";
inline constexpr const char* MacroUnknown2 = "<. Nincs ellenőrzés!";

// Component pass
inline constexpr const char* SourceMissingLog = "! FÁJL HIÁNYZIK:";
inline constexpr const char* NotFound = "Nem található!";
inline constexpr const char* NoFolder1 = "Nincs ilyen könyvtár (";
inline constexpr const char* NoFolder2 = "). Nem frissíthető.";
inline constexpr const char* NoFile1 = "Nincs ilyen fájl (";
inline constexpr const char* NoFile2 = "). Nem ellenőrizhető.";
// A copy that failed for another reason (a full disk, no rights); the
// text goes on with NoFolder2.
inline constexpr const char* CopyFailed1 = "Sikertelen másolás (";
inline constexpr const char* RestartRequired = "  Újraindítás kell. File:";
inline constexpr const char* AlreadyRestarted = "Már volt újraindítás: ";
inline constexpr const char* SizeLineVer = " VER: ( ";
inline constexpr const char* SizeLineSize = ") SIZE: ( ";

// Another run held the repair lock past the time this run may wait.
inline constexpr const char* RepairLockTimedOut =
    "! Egy másik futás javítja a telepítést; a várakozási idő lejárt, nincs javítás.";

// Replacing files in use
inline constexpr const char* BootstrapNeeded = "BOOTSTRAP SZÜKSÉGES (";
inline constexpr const char* BootstrapSource = "BOOTSTRAP NT MÁSOLÁS FORRAS = ";
inline constexpr const char* BootstrapTarget = "BOOTSTRAP NT MÁSOLÁS CEL    = ";
inline constexpr const char* NtMoveFileEx = "NT MOVEFILEEX(";

// Registration
inline constexpr const char* LogCopied = "  SIKERES MASOLAS:";
inline constexpr const char* LogExeOk = "  SIKERES    $(ExeSelfRegister):";
inline constexpr const char* LogTlbOk = "  SIKERES    $(TLBRegister):";
inline constexpr const char* LogTlbFailed = "! SIKERTELEN $(TLBRegister):";
inline constexpr const char* LogDllOk = "  SIKERES    $(DllSelfRegister):";
inline constexpr const char* LogDllFailed = "! SIKERTELEN $(DllSelfRegister):";
inline constexpr const char* LogVerifyTlbOk = "  'V' TLBRegister - OK     :";
inline constexpr const char* LogVerifyTlbFailed = "! 'V' TLBRegister - NEM OK :";
inline constexpr const char* LogVerifyDllOk = "  'V' DLLRegister - OK         :";
inline constexpr const char* LogVerifyDllFailed = "! 'V' DLLRegister - HIBAS      :";
inline constexpr const char* ListCopied = "Másolás rendben";
inline constexpr const char* ListExeOk = "EXE SelfReg rendben";
inline constexpr const char* ListTlbOk = "TLB Self";
inline constexpr const char* ListTlbFailed = "TLB Self Hiba";
inline constexpr const char* ListDllOk = "DLL Self OK";
inline constexpr const char* ListDllFailed = "DLL Self Hiba";
inline constexpr const char* RightsCaption = "Regisztrálási hiba";
inline constexpr const char* RightsLine1 = "Önnek nincs joga a DLL/OCX regisztrálásához!";
inline constexpr const char* RightsLine2 = "Lépjen be rendszergazdaként és indítsa újra a programot.";

// Start menu
inline constexpr const char* StartMenuRebuild = "Start menű újraépítése.";
inline constexpr const char* StartMenuName = "Start menű - sStrName=";
inline constexpr const char* StartMenuIcon = "           - sStrIcon=";
inline constexpr const char* StartMenuTitle = "           - sStrTitle=";
inline constexpr const char* StartMenuBLink = "           - bStrLink=";
inline constexpr const char* StartMenuSLink = "           - sStrLink=";
inline constexpr const char* StartMenuArgs = "           - sArguments=";
inline constexpr const char* DesktopCopy = "Parancs ikon másolása az asztalra: ";

// Windows
inline constexpr const char* FrameCheck = " Ellenőrzés ";
inline constexpr const char* FrameOperations = " Telepítés / regisztráció ";
inline constexpr const char* FrameErrors = " Hibák ";
inline constexpr const char* ExitButton = "&Kilépés";
inline constexpr const char* CaptionFull = "Verzió ellenőrzés (teljes körű)";
inline constexpr const char* Caption = "Verzió ellenőrzés";
inline constexpr const char* SplashBanner = "  A program ellenőrzése folyik, türelmét kérem...";
inline constexpr const char* RestartCaption = "Üzenet";

}  // namespace ordovan::tx

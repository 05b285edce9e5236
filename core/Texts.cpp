#include "core/Texts.h"

namespace ordovan::tx {

const char* Utf8(Id id) {
  switch (id) {
    case ProgramTitle:
      return "ORDOVAN";
    case Problema:
      return "Probléma";
    case ServicePackLine1:
      return "Kérem telepítse a Service Pack 4, vagy annál magasabb verziószámú";
    case ServicePackLine2:
      return "frissítést, majd ismételje meg a telepítést!";
    case RestartLead:
      return "A program frissebb rendszerfájlokat telepít, amihez ";
    case RestartDefaultTail:
      return "újra kell indítania a számítógépet illetve ezt a programot.";
    case RestartNtTail:
      return "újra kell indítania a számítógépet és rendszergazda jogokkal kell bejelentkeznie és ezt "
        "a programot is újra kell indítania.";
    case Restart9xTail:
      return "újra kell indítania a Windows-t.";
    case HeaderRule:
      return "============================";
    case HeaderStart:
      return "Indul:";
    case HeaderDash:
      return "----------------------------";
    case ClosingDash:
      return "-------------------------------";
    case ClosingRule:
      return "===============================";
    case CopyErrors:
      return "Másolási hibák                : ";
    case ProtectedFiles:
      return "Windows File Protection       : ";
    case TlbErrors:
      return "TLB regisztrálási hibák       : ";
    case DllErrors:
      return "DLL/OCX regisztrálási hibák   : ";
    case ClosingEnd:
      return "Vége:";
    case ExitStatus:
      return "Kilépési kód: ";
    case CentralFieldLog:
      return "KOZPONT.DEF futtatandó = ";
    case Hiba:
      return "Hiba";
    case CentralMissing:
      return "Nem található a KOZPONT.DEF állomány!";
    case CentralDamaged:
      return "Sérült a KOZPONT.DEF állomány!";
    case DateDiffers:
      return "'V' - Dátum eltérés a ";
    case SizeDiffers:
      return "'V' - Méret eltérés a ";
    case LstAnd:
      return ".lst és a ";
    case InstallLstBetween:
      return "INSTALL.LST között (";
    case OperatingSystem:
      return "Operációs rendszer = ";
    case ColumnHeader:
      return "(Tényleges - Szükséges)";
    case VersionCheckCaption:
      return "Verzióellenőrzés";
    case VersionCheckFailed:
      return "A terminál verziószámának ellenőrzése sikertelen!";
    case CheckError:
      return "Hiba történt a komponensek ellenörzése során.";
    case CheckDone:
      return "A komponensek ellenőrzése hibátlanul lezajlott.";
    case ExitNt:
      return "Kilépés Win NT - újraindítás";
    case Exit9x:
      return "Kilépés Win 9X - újraindítás";
    case Starting:
      return ".EXE indítása";
    case RunTime:
      return "Futási idő = ";
    case Seconds:
      return " másodperc";
    case NoListLine1:
      return "Az INSTALL könyvtárban nincs INSTALL.LST.";
    case NoListLine2:
      return "Kérem ellenőrizze a telepítést.";
    case OsAll:
      return "Minden";
    case OsUnknown:
      return "*Ismeretlen*";
    case MacroUnknown1:
      return "Nem értelmezhető a >";
    case MacroUnknown2:
      return "<. Nincs ellenőrzés!";
    case SourceMissingLog:
      return "! FÁJL HIÁNYZIK:";
    case NotFound:
      return "Nem található!";
    case NoFolder1:
      return "Nincs ilyen könyvtár (";
    case NoFolder2:
      return "). Nem frissíthető.";
    case NoFile1:
      return "Nincs ilyen fájl (";
    case NoFile2:
      return "). Nem ellenőrizhető.";
    case CopyFailed1:
      return "Sikertelen másolás (";
    case RestartRequired:
      return "  Újraindítás kell. File:";
    case AlreadyRestarted:
      return "Már volt újraindítás: ";
    case SizeLineVer:
      return " VER: ( ";
    case SizeLineSize:
      return ") SIZE: ( ";
    case RepairLockTimedOut:
      return "! Egy másik futás javítja a telepítést; a várakozási idő lejárt, nincs javítás.";
    case BootstrapNeeded:
      return "BOOTSTRAP SZÜKSÉGES (";
    case BootstrapSource:
      return "BOOTSTRAP NT MÁSOLÁS FORRAS = ";
    case BootstrapTarget:
      return "BOOTSTRAP NT MÁSOLÁS CEL    = ";
    case NtMoveFileEx:
      return "NT MOVEFILEEX(";
    case LogCopied:
      return "  SIKERES MASOLAS:";
    case LogExeOk:
      return "  SIKERES    $(ExeSelfRegister):";
    case LogTlbOk:
      return "  SIKERES    $(TLBRegister):";
    case LogTlbFailed:
      return "! SIKERTELEN $(TLBRegister):";
    case LogDllOk:
      return "  SIKERES    $(DllSelfRegister):";
    case LogDllFailed:
      return "! SIKERTELEN $(DllSelfRegister):";
    case LogVerifyTlbOk:
      return "  'V' TLBRegister - OK     :";
    case LogVerifyTlbFailed:
      return "! 'V' TLBRegister - NEM OK :";
    case LogVerifyDllOk:
      return "  'V' DLLRegister - OK         :";
    case LogVerifyDllFailed:
      return "! 'V' DLLRegister - HIBAS      :";
    case ListCopied:
      return "Másolás rendben";
    case ListExeOk:
      return "EXE SelfReg rendben";
    case ListTlbOk:
      return "TLB Self";
    case ListTlbFailed:
      return "TLB Self Hiba";
    case ListDllOk:
      return "DLL Self OK";
    case ListDllFailed:
      return "DLL Self Hiba";
    case RightsCaption:
      return "Regisztrálási hiba";
    case RightsLine1:
      return "Önnek nincs joga a DLL/OCX regisztrálásához!";
    case RightsLine2:
      return "Lépjen be rendszergazdaként és indítsa újra a programot.";
    case StartMenuRebuild:
      return "Start menű újraépítése.";
    case StartMenuName:
      return "Start menű - sStrName=";
    case StartMenuIcon:
      return "           - sStrIcon=";
    case StartMenuTitle:
      return "           - sStrTitle=";
    case StartMenuBLink:
      return "           - bStrLink=";
    case StartMenuSLink:
      return "           - sStrLink=";
    case StartMenuArgs:
      return "           - sArguments=";
    case DesktopCopy:
      return "Parancs ikon másolása az asztalra: ";
    case FrameCheck:
      return " Ellenőrzés ";
    case FrameOperations:
      return " Telepítés / regisztráció ";
    case FrameErrors:
      return " Hibák ";
    case ExitButton:
      return "&Kilépés";
    case CaptionFull:
      return "Verzió ellenőrzés (teljes körű)";
    case Caption:
      return "Verzió ellenőrzés";
    case SplashBanner:
      return "  A program ellenőrzése folyik, türelmét kérem...";
    case RestartCaption:
      return "Üzenet";
    case Count:
      break;
  }
  return "";
}

}  // namespace ordovan::tx

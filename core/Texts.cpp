/*
 * Maps each text name to its UTF-8 string through one constant table whose position i holds the
 * text of Id i. Because of that, Utf8 finds a text by indexing, with no search. A compile-time
 * check keeps the table and the enum in step, so a text that is added, removed or moved in only
 * one of them stops the build.
 */
#include "core/Texts.h"

#include <iterator>

namespace ordovan::tx {

namespace {

// One table row. The id is never read at run time: it is kept only so that the compile-time check
// can compare it with the row's position.
struct Entry {
  Id id;
  const char* utf8;
};

// Row i must carry Id i. To add a text, put its name in the enum and its row here at the same
// place. Adjacent string literals, as in RestartNtTail, join into one text. Texts that end in a
// blank, such as RestartLead or the ones ending ": ", are meant to be followed by more text.
constexpr Entry kTexts[] = {
    {ProgramTitle, "ORDOVAN"},
    {ProblemCaption, "Probléma"},
    {ServicePackLine1, "Kérem telepítse a Service Pack 4, vagy annál magasabb verziószámú"},
    {ServicePackLine2, "frissítést, majd ismételje meg a telepítést!"},
    {RestartLead, "A program frissebb rendszerfájlokat telepít, amihez "},
    {RestartDefaultTail, "újra kell indítania a számítógépet illetve ezt a programot."},
    {RestartNtTail, "újra kell indítania a számítógépet és rendszergazda jogokkal kell bejelentkeznie és ezt "
     "a programot is újra kell indítania."},
    {Restart9xTail, "újra kell indítania a Windows-t."},
    {HeaderRule, "============================"},
    {HeaderStart, "Indul:"},
    {HeaderDash, "----------------------------"},
    {ClosingDash, "-------------------------------"},
    {ClosingRule, "==============================="},
    {CopyErrors, "Másolási hibák                : "},
    {ProtectedFiles, "Windows File Protection       : "},
    {TlbErrors, "TLB regisztrálási hibák       : "},
    {DllErrors, "DLL/OCX regisztrálási hibák   : "},
    {ClosingEnd, "Vége:"},
    {ExitStatus, "Kilépési kód: "},
    {CentralFieldLog, "KOZPONT.DEF futtatandó = "},
    {ErrorCaption, "Hiba"},
    {CentralMissing, "Nem található a KOZPONT.DEF állomány!"},
    {CentralDamaged, "Sérült a KOZPONT.DEF állomány!"},
    {DateDiffers, "'V' - Dátum eltérés a "},
    {SizeDiffers, "'V' - Méret eltérés a "},
    {LstAnd, ".lst és a "},
    {InstallLstBetween, "INSTALL.LST között ("},
    {OperatingSystem, "Operációs rendszer = "},
    {ColumnHeader, "(Tényleges - Szükséges)"},
    {VersionCheckCaption, "Verzióellenőrzés"},
    {VersionCheckFailed, "A terminál verziószámának ellenőrzése sikertelen!"},
    {CheckError, "Hiba történt a komponensek ellenörzése során."},
    {CheckDone, "A komponensek ellenőrzése hibátlanul lezajlott."},
    {ExitNt, "Kilépés Win NT - újraindítás"},
    {Exit9x, "Kilépés Win 9X - újraindítás"},
    {Starting, ".EXE indítása"},
    {RunTime, "Futási idő = "},
    {Seconds, " másodperc"},
    {NoListLine1, "Az INSTALL könyvtárban nincs INSTALL.LST."},
    {NoListLine2, "Kérem ellenőrizze a telepítést."},
    {OsAll, "Minden"},
    {OsUnknown, "*Ismeretlen*"},
    {MacroUnknownLead, "Nem értelmezhető a >"},
    {MacroUnknownTail, "<. Nincs ellenőrzés!"},
    {SourceMissingLog, "! FÁJL HIÁNYZIK:"},
    {NotFound, "Nem található!"},
    {NoFolderLead, "Nincs ilyen könyvtár ("},
    {NotUpdatableTail, "). Nem frissíthető."},
    {NoFileLead, "Nincs ilyen fájl ("},
    {NotCheckableTail, "). Nem ellenőrizhető."},
    {CopyFailedLead, "Sikertelen másolás ("},
    {RestartRequired, "  Újraindítás kell. File:"},
    {AlreadyRestarted, "Már volt újraindítás: "},
    {SizeLineVer, " VER: ( "},
    {SizeLineSize, ") SIZE: ( "},
    {RepairLockTimedOut, "! Egy másik futás javítja a telepítést; a várakozási idő lejárt, nincs javítás."},
    {WriteFailed, "Sikertelen írás: "},
    {ErrorCode, "hibakód: "},
    {ReasonNotFound, "nincs ilyen könyvtár vagy fájl"},
    {ReasonAccessDenied, "hozzáférés megtagadva"},
    {ReasonInUse, "a fájl használatban van"},
    {ReasonDiskFull, "megtelt a lemez"},
    {LogUnwritable, "A futási napló nem írható: "},
    {ShortcutItem, "parancsikon "},
    {UninstallItem, "eltávolítási bejegyzés "},
    {BootstrapNeeded, "BOOTSTRAP SZÜKSÉGES ("},
    {BootstrapSource, "BOOTSTRAP NT MÁSOLÁS FORRAS = "},
    {BootstrapTarget, "BOOTSTRAP NT MÁSOLÁS CEL    = "},
    {NtMoveFileEx, "NT MOVEFILEEX("},
    {LogCopied, "  SIKERES MASOLAS:"},
    {LogExeOk, "  SIKERES    $(ExeSelfRegister):"},
    {LogTlbOk, "  SIKERES    $(TLBRegister):"},
    {LogTlbFailed, "! SIKERTELEN $(TLBRegister):"},
    {LogDllOk, "  SIKERES    $(DllSelfRegister):"},
    {LogDllFailed, "! SIKERTELEN $(DllSelfRegister):"},
    {LogVerifyTlbOk, "  'V' TLBRegister - OK     :"},
    {LogVerifyTlbFailed, "! 'V' TLBRegister - NEM OK :"},
    {LogVerifyDllOk, "  'V' DLLRegister - OK         :"},
    {LogVerifyDllFailed, "! 'V' DLLRegister - HIBAS      :"},
    {ListCopied, "Másolás rendben"},
    {ListExeOk, "EXE SelfReg rendben"},
    {ListTlbOk, "TLB Self"},
    {ListTlbFailed, "TLB Self Hiba"},
    {ListDllOk, "DLL Self OK"},
    {ListDllFailed, "DLL Self Hiba"},
    {RightsCaption, "Regisztrálási hiba"},
    {RightsLine1, "Önnek nincs joga a DLL/OCX regisztrálásához!"},
    {RightsLine2, "Lépjen be rendszergazdaként és indítsa újra a programot."},
    {StartMenuRebuild, "Start menű újraépítése."},
    {StartMenuName, "Start menű - sStrName="},
    {StartMenuIcon, "           - sStrIcon="},
    {StartMenuTitle, "           - sStrTitle="},
    {StartMenuBLink, "           - bStrLink="},
    {StartMenuSLink, "           - sStrLink="},
    {StartMenuArgs, "           - sArguments="},
    {DesktopCopy, "Parancs ikon másolása az asztalra: "},
    {FrameCheck, " Ellenőrzés "},
    {FrameOperations, " Telepítés / regisztráció "},
    {FrameErrors, " Hibák "},
    {ExitButton, "&Kilépés"},
    {CaptionFull, "Verzió ellenőrzés (teljes körű)"},
    {Caption, "Verzió ellenőrzés"},
    {SplashBanner, "  A program ellenőrzése folyik, türelmét kérem..."},
    {RestartCaption, "Üzenet"},
};

// Runs only at compile time, inside the static_assert. Example: if rows 3 and 4 were swapped,
// kTexts[3].id would be RestartLead (4), not 3, and the check would return false.
constexpr bool InNameOrder() {
  for (int i = 0; i < Count; ++i)
    if (kTexts[i].id != i) return false;
  return true;
}
// The size test comes first and && stops at it, so a table shorter than Count fails there and
// InNameOrder never reads past its end.
static_assert(std::size(kTexts) == Count && InNameOrder(), "one text per name, in the enum's order");

}  // namespace

// Precondition: id lies in 0..Count-1. Count names no text, and any value outside that range reads
// outside the table.
const char* Utf8(Id id) { return kTexts[id].utf8; }

}  // namespace ordovan::tx

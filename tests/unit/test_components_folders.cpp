// Folders, path macros and the small file operations of the pass.
#include <gtest/gtest.h>

#include <string>

#include "components/FileOps.h"
#include "components/PathMacros.h"
#include "core/Paths.h"
#include "tests/scenario/test_pass_fixture.h"

namespace ordovan {
namespace {

using test::PassBench;

TEST(ReplaceMacro, ReplacesEveryOccurrenceAndDropsOneCharacter) {
  // The character right after each macro is dropped with it: "$(AppPath)BIN" loses its B, and
  // "a$(M)b$(M)" gives "avv" because the second macro ends the text.
  struct Case {
    const char* text;
    const char* macro;
    const char* value;
    const char* result;
  } cases[] = {
      {"$(WinSysPath)\\", "$(WinSysPath)", "C:\\S\\", "C:\\S\\"},
      {"$(WinSysPath)", "$(WinSysPath)", "C:\\S\\", "C:\\S\\"},
      {"$(AppPath)\\BIN", "$(AppPath)", "C:\\P\\", "C:\\P\\BIN"},
      {"$(AppPath)BIN", "$(AppPath)", "C:\\P\\", "C:\\P\\IN"},
      {"a$(M)b$(M)", "$(M)", "v", "avv"},
      {"nothing here", "$(M)", "v", "nothing here"},
      {"$(m)\\", "$(M)", "v", "$(m)\\"},  // case-sensitive
      {"$(M)\\", "$(M)", "", ""},
      // a value that holds its own macro must still end
      {"$(M)\\x", "$(M)", "$(M)\\", "$(M)\\x"},
      {"$(M)\\$(M)\\", "$(M)", "<$(M)>", "<$(M)><$(M)>"},
  };
  // The last two cases show that text put in by a value is not searched again, so the call ends.
  for (const Case& c : cases)
    EXPECT_EQ(ReplaceMacro(c.text, c.macro, c.value), c.result) << c.text << " / " << c.value;
}

TEST(ResolveDotDot, FoldsEachStepIntoTheFolderBefore) {
  struct Case {
    const char* path;
    const char* result;
  } cases[] = {
      {"C:\\A\\B\\..\\C\\", "C:\\A\\C\\"},
      {"C:\\PROD\\", "C:\\PROD\\"},
      {"C:\\A\\B\\..\\C\\..\\D", "C:\\A\\D"},
      {"C:\\A\\..\\", "C:\\"},
      {"A\\..\\B", "B"},
  };
  // Each .. removes itself and the folder before it; "C:\A\.." leaves only the root, and a
  // relative path gets no leading separator.
  for (const Case& c : cases) EXPECT_EQ(ResolveDotDot(c.path), c.result) << c.path;
}

TEST(AddDirSep, EndsInOneSeparator) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\WINDOWS", "C:\\WINDOWS\\"}, {"C:\\WINDOWS\\", "C:\\WINDOWS\\"},
      {"C:/X/", "C:/X/"},                {"C:\\X   ", "C:\\X\\"},
      {"C:\\X\\  ", "C:\\X\\  "},
  };
  // A backslash or a slash at the end counts as the separator; trailing spaces after a name are
  // cut before one is added, but spaces after a separator are kept.
  for (const Case& c : cases) {
    std::string s = c.in;
    AddDirSep(s);
    EXPECT_EQ(s, c.out) << "'" << c.in << "'";
  }
  // The string is built with an explicit length, so the NUL and the spaces after it are really
  // there; CutAtNul keeps what precedes the first NUL.
  EXPECT_EQ(CutAtNul(std::string("C:\\W\0   ", 8)), "C:\\W");
  EXPECT_EQ(CutAtNul("no nul"), "no nul");
}

TEST(BaseFolderOf, ParentOfTheProgramFolder) {
  // The last path step is dropped along with its separator; a root leaves only the drive.
  EXPECT_EQ(BaseFolderOf("C:\\PROD\\APP"), "C:\\PROD");
  EXPECT_EQ(BaseFolderOf("C:\\"), "C:");
  EXPECT_EQ(BaseFolderOf("\\\\srv\\share\\APP"), "\\\\srv\\share");
}

TEST(ProductPathsOf, FromTheProgramFile) {
  const struct {
    const char* file;
    const char* folder;
    const char* list;
  } cases[] = {
      {"C:\\PROD\\APP\\ORDOVAN.EXE", "C:\\PROD\\APP", "C:\\PROD\\APP\\INSTALL\\INSTALL.LST"},
      {"C:\\ORDOVAN.EXE", "C:\\", "C:\\INSTALL\\INSTALL.LST"},
      {"\\\\srv\\share\\ORDOVAN.EXE", "\\\\srv\\share", "\\\\srv\\share\\INSTALL\\INSTALL.LST"},
      {"", "", "\\INSTALL\\INSTALL.LST"}};
  // The empty program file shows that the INSTALL paths are built from the folder even when it is
  // empty.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const ProductPaths p = ProductPathsOf(c.file);
    EXPECT_EQ(p.ProgramFile, c.file);
    EXPECT_EQ(p.ProgramFolder, c.folder);
    EXPECT_EQ(p.ComponentList, c.list);
    // Every file of INSTALL lies in the same folder as the list.
    const std::string install = p.InstallFolder + "\\";
    for (const std::string* f : {&p.ComponentList, &p.InstallCentralDefinition,
                                 &p.InstallIconDefinition, &p.VersionFile})
      EXPECT_EQ(f->rfind(install, 0), 0u) << *f;
  }
}

TEST(SystemFolders, TrailingSeparatorOrEmpty) {
  PassBench b;
  EXPECT_EQ(GetWindowsFolder(b.run), "C:\\WINDOWS\\");
  EXPECT_EQ(GetSystemFolder(b.run), "C:\\WINDOWS\\system32\\");
  EXPECT_EQ(GetBaseFolder(b.run), "C:\\PROD");
  // A program file at the drive root moves the base folder up to the bare drive.
  b.m.modulePath = "C:\\ORDOVAN.EXE";
  b.run.Prepare([&](RunSetup& s) { s.Paths = ProductPathsOf(b.m.modulePath); });
  EXPECT_EQ(GetBaseFolder(b.run), "C:");
  // When the Windows folder cannot be found, both folders come back empty.
  b.m.windowsDirFails = true;
  EXPECT_EQ(GetWindowsFolder(b.run), "");
  EXPECT_EQ(GetSystemFolder(b.run), "");
}

TEST(ExpandFolderMacros, ComponentPassTable) {
  PassBench b;
  // The system folder is set by hand, so the table does not depend on the bench's default.
  b.run.Prepare([&](RunSetup& s) { s.SystemFolder = "C:\\WINDOWS\\SYSTEM\\"; });
  struct Case {
    const char* field;
    const char* folder;
  } cases[] = {
      {"$(WinSysPath)", "C:\\WINDOWS\\SYSTEM\\"},
      {"$(WinSysPath)\\", "C:\\WINDOWS\\SYSTEM\\"},
      {"$(WinSysPathSysFile)\\", "C:\\WINDOWS\\SYSTEM\\"},
      {"$(WinPath)\\FONTS", "C:\\WINDOWS\\FONTS\\"},
      {"$(AppPath)\\BIN", "C:\\PROD\\BIN\\"},
      {"$(AppPath)BIN", "C:\\PROD\\IN\\"},
      {"$(BasePath)\\", "C:\\PROD\\"},
      {"$(Shared)", "C:\\PROD\\KOZOS\\"},
      {"$(WinCommonFiles)\\velkor", "C:\\Program Files\\Common Files\\velkor\\"},
      {"$(winpath)\\", "$(winpath)\\"},
      {"D:\\FIXED", "D:\\FIXED\\"},
  };
  // Results always end in a separator; only exact-case macros are replaced, and a plain folder
  // passes through.
  for (const Case& c : cases) EXPECT_EQ(ExpandFolderMacros(b.run, c.field), c.folder) << c.field;

  // A folder that could not be found makes its macro vanish.
  b.run.Prepare([&](RunSetup& s) { s.CommonFilesFolder = ""; });
  EXPECT_EQ(ExpandFolderMacros(b.run, "$(WinCommonFiles)\\X"), "X\\");
}

TEST(FileExists, OrdinaryFilesOnly) {
  PassBench b;
  struct Case {
    uint32_t attributes;
    bool found;
  } cases[] = {
      {0, true},
      {kAttrArchive, true},
      {kAttrReadOnly | kAttrArchive, true},
      {kAttrHidden, false},
      {kAttrSystem | kAttrArchive, false},
  };
  for (const Case& c : cases) {
    // The same path is laid again for each case with new attributes; hidden or system files are
    // not found, read-only ones are.
    b.m.AddFile("C:\\T\\F.DLL").Attributes = c.attributes;
    EXPECT_EQ(FileExists(b.run, "C:\\T\\F.DLL"), c.found) << c.attributes;
  }
  b.m.AddFolder("C:\\T\\SUB");
  // A folder does not count as a file.
  EXPECT_FALSE(FileExists(b.run, "C:\\T\\SUB"));
  EXPECT_FALSE(FileExists(b.run, "C:\\T\\MISSING.DLL"));
}

TEST(SetFileAttrIfPresent, ClearsOrdinaryFilesLeavesHiddenOnes) {
  PassBench b;
  b.m.AddFile("C:\\T\\RO.DLL").Attributes = kAttrReadOnly | kAttrArchive;
  b.m.AddFile("C:\\T\\H.DLL").Attributes = kAttrHidden | kAttrReadOnly;
  // Clearing to 0 affects only the ordinary file; the hidden one keeps its bits, and a missing
  // path is not created.
  SetFileAttrIfPresent(b.run, "C:\\T\\RO.DLL", 0);
  SetFileAttrIfPresent(b.run, "C:\\T\\H.DLL", 0);
  SetFileAttrIfPresent(b.run, "C:\\T\\NONE.DLL", 0);
  EXPECT_EQ(b.m.File("C:\\T\\RO.DLL")->Attributes & (kAttrReadOnly | kAttrArchive), 0u);
  EXPECT_EQ(b.m.File("C:\\T\\H.DLL")->Attributes, kAttrHidden | kAttrReadOnly);
  EXPECT_FALSE(b.m.HasFile("C:\\T\\NONE.DLL"));
}

TEST(PrepareFolder, CreatesOneLevelAndReturnsToTheProgramFolder) {
  PassBench b;
  b.m.AddFolder("C:\\EXISTS");
  struct Case {
    const char* path;
    bool exists;
    const char* created;  // folder that must exist afterwards, or ""
  } cases[] = {
      {"C:\\EXISTS\\FILE.DLL", true, "C:\\EXISTS"},
      {"C:\\EXISTS\\NEW\\FILE.DLL", true, "C:\\EXISTS\\NEW"},
      {"C:\\EXISTS\\NEW2\\", true, "C:\\EXISTS\\NEW2"},
      {"C:\\MISSING\\DEEP\\FILE.DLL", false, ""},
  };
  for (const Case& c : cases) {
    // Each case starts from another folder, so the test sees PrepareFolder move back to the
    // program folder.
    b.m.currentFolder = "C:\\WINDOWS";
    EXPECT_EQ(PrepareFolder(b.run, c.path), c.exists) << c.path;
    EXPECT_EQ(b.m.currentFolder, "C:\\PROD\\APP") << c.path;
    if (*c.created) {
      EXPECT_TRUE(b.m.HasFolder(c.created)) << c.path;
    }
  }
  // With two missing levels nothing is created and the call returns false.
  EXPECT_FALSE(b.m.HasFolder("C:\\MISSING"));
}

TEST(EnsureFolderChain, CreatesEveryMissingLevel) {
  PassBench b;
  b.m.AddFolder("D:\\");
  // Both missing levels are created, from the top down.
  EnsureFolderChain(b.run, "D:\\NEW1\\NEW2\\");
  EXPECT_TRUE(b.m.HasFolder("D:\\NEW1"));
  EXPECT_TRUE(b.m.HasFolder("D:\\NEW1\\NEW2"));
  // The current folder is put back afterwards.
  EXPECT_EQ(b.m.currentFolder, "C:\\PROD\\APP");

  // An existing folder is left alone.
  EnsureFolderChain(b.run, "C:\\WINDOWS\\system32\\");
  EXPECT_TRUE(b.m.HasFolder("C:\\WINDOWS\\system32"));
}

}  // namespace
}  // namespace ordovan

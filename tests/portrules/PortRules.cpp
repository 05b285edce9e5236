/*
 * Builds one table of port rules as cases. Each case is a captureless function that sets up files,
 * DLLs, locks or registry values through a Stage, then drives FilesPort or RegistryPort calls. It
 * folds what happened into one short string, which is compared with the case's expected text.
 * Helpers in the anonymous namespace turn outcomes into fixed words: Refused drops the error code,
 * Outcome keeps it, and Refusal sorts failed renames into in-use and other errors. Bytes and Lines
 * render file contents through Visible. The table is built once, on the first call of Cases.
 */
#include "tests/portrules/PortRules.h"

#include <optional>

namespace ordovan::portrules {

namespace {

// The shared notUnderWine reason for three rights cases: the delayed move, the HKLM case and the
// HKCU case.
const char* const kNoRightsUnderWine =
    "Wine checks no rights of its own: its registry has no access control and the prefix "
    "belongs to the user that runs it";

// Joins every line the reader returns with "|", so "a\r\n\r\nb" gives "a||b". An empty file hits
// End at once and gives "". A read error keeps the lines gathered so far and adds "<error>", so a
// partial read still shows where it stopped.
std::string Lines(Stage& s, const std::string& path) {
  std::unique_ptr<LineReader> reader = s.Files().OpenForReading(path);
  if (!reader) return "cannot open";
  std::string out, line;
  bool first = true;
  for (;;) {
    const ReadResult r = reader->ReadLine(line);
    if (r == ReadResult::End) return out;
    if (r == ReadResult::Error) return out + "<error>";
    // The first flag keeps a leading "|" off the result. Without it, "one|two" would come out as
    // "|one|two".
    out += (first ? "" : "|") + line;
    first = false;
  }
}

std::string ReadLines(Stage& s, const std::string& folder, const std::string& bytes) {
  // The name is fixed, so each case may call ReadLines only once per folder. The file is put with
  // attributes 0, an ordinary file.
  const std::string path = folder + "\\T.TXT";
  s.PutFile(path, bytes, 0);
  return Lines(s, path);
}

std::string Bytes(Stage& s, const std::string& path) {
  std::optional<std::string> all = s.Files().ReadAll(path);
  // Two unreadable files compare equal as "unreadable". Cases that compare Bytes results must rule
  // that word out themselves, as the whole-read sharing case does.
  return all ? Visible(*all) : "unreadable";
}

uint32_t AttributesOf(Stage& s, const std::string& path) {
  std::vector<FoundFile> found = s.Files().Find(path);
  // Returns all bits set when the path matches no file or more than one, rather than any real
  // attribute word.
  return found.size() == 1 ? found[0].Attributes : 0xFFFFFFFFu;
}

// Keeps only success or failure, for cases whose expected text carries no error code.
std::string Refused(const FileDone& done) { return done ? "done" : "refused"; }

// A call's outcome with the error it returned.
std::string Outcome(const FileDone& done) {
  return done ? "done" : "error " + std::to_string(done.error);
}
std::string Outcome(const OpenedWriter& opened) {
  // A null writer counts as failure, and the call's error is shown. On success the writer is
  // destroyed with the temporary, which closes nothing the case still needs.
  return opened.writer ? "done" : "error " + std::to_string(opened.error);
}

// A loaded DLL A and an unloaded B with the same bytes.
void LoadedPair(Stage& s, const std::string& folder) {
  s.PutDll(folder + "\\A.DLL");
  s.PutDll(folder + "\\B.DLL");
  // Only A is loaded. B stays free to read, so comparing A's bytes with B's tells whether A was
  // read whole or left unchanged.
  s.Load(folder + "\\A.DLL");
}

// Returns "refused" only when the open fails. After a write it returns the file's new bytes, so a
// successful rewrite reads "new<CR><LF>".
std::string Rewrite(Stage& s, const std::string& path) {
  std::unique_ptr<LineWriter> w = s.Files().OpenForWriting(path).writer;
  if (!w) return "refused";
  const FileDone written = w->WriteLine("new");
  // Close is evaluated first, so the writer is always closed before the written result is checked
  // and before Bytes reads the file back.
  if (!w->Close() || !written) return "write failed";
  return Bytes(s, path);
}

// Uses the two-step query. The first call passes no buffer to learn the type and size. The second
// reads into data, and got is passed in as the size. Only the first got bytes are shown, so a
// stored "ABC\0" prints "size 4, ABC<NUL>".
std::string QueryString(Stage& s, const std::string& name) {
  RegistryPort& r = s.Registry();
  RegKey key = 0;
  // On an open failure this returns at once, and there is no key to close.
  if (int32_t e = r.RegOpenKeyExA(kHkeyCurrentUser, kRegKey, 0x1, key)) return "open " + std::to_string(e);
  uint32_t type = 0, size = 0;
  std::string out;
  if (int32_t e = r.RegQueryValueExA(key, name, type, nullptr, size)) {
    out = "query " + std::to_string(e);
  } else {
    std::string data;
    uint32_t got = size;
    int32_t e2 = r.RegQueryValueExA(key, name, type, &data, got);
    out = "type " + std::to_string(type) + ", size " + std::to_string(size) + ", " +
          (e2 ? "read " + std::to_string(e2) : Visible(data.substr(0, got)));
  }
  // Reached from both query branches, so the opened key is closed whether the query failed or not.
  r.RegCloseKey(key);
  return out;
}

// What a failed rename left to do: a target in use waits for the restart,
// anything else is an error of its own.
std::string Refusal(const FileDone& done) {
  if (done) return "done";
  const uint32_t e = done.error;
  // These four codes count as a target in use. Every other failure is reported with its own
  // number.
  const bool busy = e == kErrorAccessDenied || e == kErrorSharingViolation ||
                    e == kErrorLockViolation || e == kErrorUserMappedFile;
  return busy ? "refused, in use" : "refused, error " + std::to_string(e);
}

constexpr uint32_t kReplace = kMoveFileReplaceExisting | kMoveFileWriteThrough;

const std::string kAccentedUpper = "\xC1RV\xCDZT\xDBR\xD5.DLL";  // ÁRVÍZTŰRŐ.DLL
const std::string kAccentedLower = "\xE1rv\xEDzt\xFBr\xF5.dll";  // árvíztűrő.dll

}  // namespace

// Escapes each byte that is not printable ASCII as two upper-case hex digits. For example, 0xC1
// becomes \xC1, since 0xC1 >> 4 is 12 ('C') and 0xC1 & 15 is 1. A tab gives \x09. Byte 0x7F passes
// through unchanged because only bytes from 0x80 up are escaped.
std::string Visible(const std::string& bytes) {
  static const char* const hex = "0123456789ABCDEF";
  std::string out;
  for (char c : bytes) {
    // Converting to unsigned char first keeps bytes above 0x7F from turning negative. A negative
    // value would index hex out of range.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u == '\r') out += "<CR>";
    else if (u == '\n') out += "<LF>";
    else if (u == 0) out += "<NUL>";
    else if (u < 0x20 || u >= 0x80) out += std::string("\\x") + hex[u >> 4] + hex[u & 15];
    else out += c;
  }
  return out;
}

const std::vector<Case>& Cases() {
  // A function-local static, built once on first use and returned by reference afterwards. The run
  // field is a plain function pointer, so every case lambda here must capture nothing.
  static const std::vector<Case> cases = {
      // ------------------------------------------------------------ line ends
      {"line ends", "CR LF ends a line",
       [](Stage& s, const std::string& f) { return ReadLines(s, f, "one\r\ntwo\r\n"); },
       "one|two", ""},
      {"line ends", "CR alone ends a line",
       [](Stage& s, const std::string& f) { return ReadLines(s, f, "one\rtwo\r"); }, "one|two", ""},
      {"line ends", "LF alone ends a line",
       [](Stage& s, const std::string& f) { return ReadLines(s, f, "one\ntwo\n"); }, "one|two", ""},
      {"line ends", "mixed ends, empty lines, a last line without an end",
       [](Stage& s, const std::string& f) { return ReadLines(s, f, "a\r\n\r\nb\r\rc\nd"); },
       "a||b||c|d", ""},
      {"line ends", "an empty file has no line",
       [](Stage& s, const std::string& f) { return ReadLines(s, f, ""); }, "", ""},
      {"line ends", "written and appended lines end in CR LF",
       [](Stage& s, const std::string& f) {
         const std::string path = f + "\\W.TXT";
         std::unique_ptr<LineWriter> w = s.Files().OpenForWriting(path).writer;
         // The explicit std::string makes every return in the lambda deduce the same type. Without
         // it, a const char* return would clash with the std::string returned below.
         if (!w) return std::string("cannot write");
         w->WriteLine("x");
         // The writer is closed before AppendLine opens the file again, so "y" lands after the
         // flushed "x" line.
         w->Close();
         s.Files().AppendLine(path, "y");
         return Bytes(s, path);
       },
       "x<CR><LF>y<CR><LF>", ""},

      // -------------------------------------------------------------- sharing
      {"sharing", "a loaded DLL is found and read whole",
       [](Stage& s, const std::string& f) {
         LoadedPair(s, f);
         const std::string a = Bytes(s, f + "\\A.DLL");
         // Requires both one directory match and a successful read equal to the unloaded twin. A
         // read of "unreadable" on both sides would otherwise pass.
         return std::to_string(s.Files().Find(f + "\\A.DLL").size()) + " found, " +
                (a == Bytes(s, f + "\\B.DLL") && a != "unreadable" ? "read" : "not read");
       },
       "1 found, read", ""},
      {"sharing", "a loaded DLL is read in blocks",
       [](Stage& s, const std::string& f) {
         LoadedPair(s, f);
         std::unique_ptr<BlockReader> r = s.Files().OpenBinary(f + "\\A.DLL");
         if (!r) return std::string("cannot open");
         std::string block(64, '\0');
         if (!r->Read(block.data(), 64)) return std::string("cannot read");
         std::optional<std::string> b = s.Files().ReadAll(f + "\\B.DLL");
         // Only the first 64 bytes are compared, because that is all the block read asked for.
         return std::string(b && b->compare(0, 64, block) == 0 ? "same bytes" : "other bytes");
       },
       "same bytes", ""},
      {"sharing", "a loaded DLL is copied to a new name",
       [](Stage& s, const std::string& f) {
         LoadedPair(s, f);
         // Copies to a new name pass true here, while the copies onto an existing file pass false.
         const FileDone copied = s.Files().CopyFile(f + "\\A.DLL", f + "\\C.DLL", true);
         return Refused(copied) + ", " +
                (Bytes(s, f + "\\C.DLL") == Bytes(s, f + "\\B.DLL") ? "same bytes" : "other bytes");
       },
       "done, same bytes", ""},
      {"sharing", "a loaded DLL is not deleted",
       [](Stage& s, const std::string& f) {
         LoadedPair(s, f);
         const std::string deleted = Outcome(s.Files().DeleteFile(f + "\\A.DLL"));
         // The Find count after the delete shows the file stayed, not just that the call failed.
         return deleted + ", " + std::to_string(s.Files().Find(f + "\\A.DLL").size()) + " left";
       },
       "error 5, 1 left", ""},
      {"sharing", "a loaded DLL is not copied onto",
       [](Stage& s, const std::string& f) {
         LoadedPair(s, f);
         s.PutFile(f + "\\N.DLL", "new", 0);
         const std::string copied = Refused(s.Files().CopyFile(f + "\\N.DLL", f + "\\A.DLL", false));
         return copied + ", " +
                (Bytes(s, f + "\\A.DLL") == Bytes(s, f + "\\B.DLL") ? "kept" : "changed");
       },
       "refused, kept", ""},
      {"sharing", "a loaded DLL is not rewritten",
       [](Stage& s, const std::string& f) {
         LoadedPair(s, f);
         // Any result other than an outright refusal, including "write failed", collapses to
         // "rewritten".
         return Rewrite(s, f + "\\A.DLL") == "refused" ? std::string("refused") : "rewritten";
       },
       "refused", ""},
      {"sharing", "a file held open without sharing is neither read nor copied",
       [](Stage& s, const std::string& f) {
         s.PutFile(f + "\\L.DAT", "locked", 0);
         // Locked before any access, so the read, the open and the copy below all meet the held
         // handle.
         s.Lock(f + "\\L.DAT");
         const std::string read = Bytes(s, f + "\\L.DAT");
         const std::string opened = s.Files().OpenBinary(f + "\\L.DAT") ? "opened" : "not opened";
         return read + ", " + opened + ", " +
                Outcome(s.Files().CopyFile(f + "\\L.DAT", f + "\\M.DAT", true));
       },
       "unreadable, not opened, error 32", ""},

      // ----------------------------------------------------------------- case
      {"case", "an accented upper-case name is found by its lower-case letters",
       [](Stage& s, const std::string& f) {
         // Stored under the upper-case name and looked up under the lower-case one. Find reports
         // the stored spelling, so the expected name is the upper-case one, and the length is 5
         // from "12345".
         s.PutFile(f + "\\" + kAccentedUpper, "12345", 0);
         std::vector<FoundFile> found = s.Files().Find(f + "\\" + kAccentedLower);
         std::optional<int64_t> n = s.Files().FileLength(f + "\\" + kAccentedLower);
         return (found.size() == 1 ? Visible(found[0].Name) : "not found") + ", " +
                (n ? std::to_string(*n) : "no length");
       },
       Visible(kAccentedUpper) + ", 5", ""},
      {"case", "a lower-case accented name matches an upper-case pattern",
       [](Stage& s, const std::string& f) {
         s.PutFile(f + "\\" + kAccentedLower, "x", 0);
         // The pattern starts with the same three bytes as kAccentedUpper and ends in a wildcard,
         // so only a case-folding match finds the lower-case file.
         std::vector<FoundFile> found = s.Files().Find(f + "\\\xC1RV*.DLL");
         return found.size() == 1 ? Visible(found[0].Name) : std::string("not found");
       },
       Visible(kAccentedLower), ""},

      // ----------------------------------------------------------- attributes
      // Windows refuses CREATE_ALWAYS with FILE_ATTRIBUTE_NORMAL on an
      // existing hidden or system file; Wine 8 allows it, so under Wine the
      // two rewrite cases show the outcome, not that refusal.
      {"attributes", "a hidden file is rewritten and stays hidden",
       [](Stage& s, const std::string& f) {
         s.PutFile(f + "\\H.LST", "old", kAttrHidden);
         const std::string got = Rewrite(s, f + "\\H.LST");
         // Reads the attributes back after the rewrite, so a rewrite that cleared the hidden bit
         // shows as "shown".
         return got + ((AttributesOf(s, f + "\\H.LST") & kAttrHidden) ? ", hidden" : ", shown");
       },
       "new<CR><LF>, hidden", ""},
      {"attributes", "a system file is rewritten and stays system",
       [](Stage& s, const std::string& f) {
         s.PutFile(f + "\\S.LST", "old", kAttrSystem);
         const std::string got = Rewrite(s, f + "\\S.LST");
         return got + ((AttributesOf(s, f + "\\S.LST") & kAttrSystem) ? ", system" : ", plain");
       },
       "new<CR><LF>, system", ""},
      {"attributes", "a line is appended to a hidden file",
       [](Stage& s, const std::string& f) {
         s.PutFile(f + "\\H.DBG", "a\r\n", kAttrHidden);
         // The file already ends in CR LF, so the appended line follows directly, with no empty
         // line in between.
         const std::string appended = Refused(s.Files().AppendLine(f + "\\H.DBG", "b"));
         return appended + ", " + Bytes(s, f + "\\H.DBG");
       },
       "done, a<CR><LF>b<CR><LF>", ""},
      {"attributes", "a read-only file is not rewritten, appended to, copied onto or deleted",
       [](Stage& s, const std::string& f) {
         s.PutFile(f + "\\R.TXT", "old", kAttrReadOnly);
         s.PutFile(f + "\\N.TXT", "new", 0);
         FilesPort& x = s.Files();
         // All four writes are tried in turn, whatever the earlier ones returned. The final Bytes
         // shows whether any of them got through.
         std::string out = Rewrite(s, f + "\\R.TXT");
         out += ", " + Refused(x.AppendLine(f + "\\R.TXT", "b"));
         out += ", " + Refused(x.CopyFile(f + "\\N.TXT", f + "\\R.TXT", false));
         out += ", " + Refused(x.DeleteFile(f + "\\R.TXT"));
         return out + ", " + Bytes(s, f + "\\R.TXT");
       },
       "refused, refused, refused, refused, old",
       "Wine keeps read-only as a Unix mode without write bits, which root (the bench's user) "
       "writes through; only the delete is refused"},
      {"attributes", "a copy onto a hidden file is refused",
       [](Stage& s, const std::string& f) {
         s.PutFile(f + "\\H.TXT", "old", kAttrHidden);
         s.PutFile(f + "\\N.TXT", "new", 0);
         const std::string copied = Refused(s.Files().CopyFile(f + "\\N.TXT", f + "\\H.TXT", false));
         return copied + ", " + Bytes(s, f + "\\H.TXT");
       },
       "refused, old", "Wine 8 copies onto a hidden file; Windows refuses with ERROR_ACCESS_DENIED"},

      // ------------------------------------------------------------ replacing
      {"replacing", "a copy beside the target, flushed and renamed over it, replaces it",
       [](Stage& s, const std::string& f) {
         s.PutFile(f + "\\OLD.DLL", "old bytes", 0);
         s.PutFile(f + "\\STORED.DLL", "new bytes", 0);
         FilesPort& x = s.Files();
         // The temporary copy sits in the target's own folder. The rename therefore stays in one
         // folder, and the Find count at the end shows it was used up.
         const std::string temp = f + "\\~ordovan-00000000.tmp";
         std::string out = Refused(x.CopyFile(f + "\\STORED.DLL", temp, true));
         out += ", " + Refused(x.FlushFile(temp));
         out += ", " + Refusal(x.MoveFileEx(temp, f + "\\OLD.DLL", kReplace));
         return out + ", " + Bytes(s, f + "\\OLD.DLL") + ", " +
                std::to_string(x.Find(temp).size()) + " left";
       },
       "done, done, done, new bytes, 0 left", ""},
      {"replacing", "a rename over a loaded DLL is refused as in use and leaves both",
       [](Stage& s, const std::string& f) {
         LoadedPair(s, f);
         s.PutFile(f + "\\N.DLL", "new", 0);
         // Refusal rather than Refused, so the case tells a target in use from any other failure.
         // The source N.DLL must still read "new".
         const std::string moved = Refusal(s.Files().MoveFileEx(f + "\\N.DLL", f + "\\A.DLL", kReplace));
         return moved + ", " +
                (Bytes(s, f + "\\A.DLL") == Bytes(s, f + "\\B.DLL") ? "kept" : "changed") + ", " +
                Bytes(s, f + "\\N.DLL");
       },
       "refused, in use, kept, new", ""},
      {"replacing", "a rename over a file held open without sharing is refused as in use",
       [](Stage& s, const std::string& f) {
         s.PutFile(f + "\\L.DAT", "locked", 0);
         s.PutFile(f + "\\N.DAT", "new", 0);
         s.Lock(f + "\\L.DAT");
         const std::string moved = Refusal(s.Files().MoveFileEx(f + "\\N.DAT", f + "\\L.DAT", kReplace));
         return moved + ", " + Bytes(s, f + "\\N.DAT");
       },
       "refused, in use, new", ""},
      {"replacing", "only a file a program holds or runs is refused for sharing when opened for writing",
       [](Stage& s, const std::string& f) {
         LoadedPair(s, f);
         s.PutFile(f + "\\L.DAT", "locked", 0);
         s.Lock(f + "\\L.DAT");
         s.PutFile(f + "\\F.DAT", "free", 0);
         // A local lambda, not a case function, so it may capture the stage by reference. Code 0
         // means the write-open would succeed.
         auto why = [&s](const std::string& path) {
           const uint32_t e = s.Files().WriteOpenError(path);
           return e == 0 ? std::string("opens")
                         : e == kErrorSharingViolation ? std::string("in use") : "error " + std::to_string(e);
         };
         return why(f + "\\A.DLL") + ", " + why(f + "\\L.DAT") + ", " + why(f + "\\F.DAT") + ", " +
                Bytes(s, f + "\\F.DAT");
       },
       "in use, in use, opens, free", ""},
      {"replacing", "a plain rename does not go onto an existing name",
       [](Stage& s, const std::string& f) {
         s.PutFile(f + "\\T.DAT", "there", 0);
         s.PutFile(f + "\\N.DAT", "new", 0);
         FilesPort& x = s.Files();
         std::string out = Refused(x.MoveFile(f + "\\N.DAT", f + "\\T.DAT"));
         out += ", " + Bytes(s, f + "\\T.DAT");
         // Moving the same N.DAT again to a free name proves the refused move left the source in
         // place.
         out += ", " + Refused(x.MoveFile(f + "\\N.DAT", f + "\\xx0.bak"));
         return out + ", " + Bytes(s, f + "\\xx0.bak");
       },
       "refused, there, done, new", ""},
      {"replacing", "a file is flushed only when it is there",
       [](Stage& s, const std::string& f) {
         s.PutFile(f + "\\F.DAT", "data", 0);
         return Refused(s.Files().FlushFile(f + "\\F.DAT")) + ", " +
                Outcome(s.Files().FlushFile(f + "\\NONE.DAT"));
       },
       "done, error 2", ""},

      // --------------------------------------------------------------- errors
      // A failed call returns its own error, whatever an earlier call met.
      {"errors", "each failed call reports its own error",
       [](Stage& s, const std::string& f) {
         s.PutFile(f + "\\T.DAT", "there", 0);
         s.PutFile(f + "\\N.DAT", "new", 0);
         FilesPort& x = s.Files();
         // Each failing call differs from the one before it, and the first move's failure recurs
         // only after three other errors. An error code left over from an earlier call would show
         // as a mismatch in the sequence.
         std::string out = Outcome(x.MoveFile(f + "\\N.DAT", f + "\\T.DAT"));
         out += ", " + Outcome(x.DeleteFile(f + "\\NONE.DAT"));
         // The folder NO does not exist, so both this append and the CreateFolder below fail on a
         // missing parent rather than a missing file.
         out += ", " + Outcome(x.AppendLine(f + "\\NO\\L.TXT", "x"));
         out += ", " + Outcome(x.MoveFile(f + "\\N.DAT", f + "\\T.DAT"));
         out += ", " + Outcome(x.CopyFile(f + "\\NONE.DAT", f + "\\C.DAT", true));
         return out + ", " + Outcome(x.CreateFolder(f + "\\NO\\SUB"));
       },
       "error 183, error 2, error 3, error 183, error 2, error 3", ""},

      // ------------------------------------------------------ registry strings
      {"registry strings", "a REG_SZ stored without its NUL comes back without one",
       [](Stage& s, const std::string&) {
         // "ABC" is three bytes with no terminator, so the reported size is 3.
         s.PutRegBytes("NoNul", kRegSz, "ABC");
         return QueryString(s, "NoNul");
       },
       "type 1, size 3, ABC", ""},
      {"registry strings", "a REG_SZ stored with its NUL keeps it",
       [](Stage& s, const std::string&) {
         // The length constructor is needed: built from a plain char pointer, the string would
         // stop at the NUL and hold only "ABC".
         s.PutRegBytes("WithNul", kRegSz, std::string("ABC\0", 4));
         return QueryString(s, "WithNul");
       },
       "type 1, size 4, ABC<NUL>", ""},
      {"registry strings", "a NUL inside a REG_SZ is kept",
       [](Stage& s, const std::string&) {
         s.PutRegBytes("Inner", kRegSz, std::string("A\0B\0", 4));
         return QueryString(s, "Inner");
       },
       "type 1, size 4, A<NUL>B<NUL>", ""},

      // ---------------------------------------------------------------- rights
      {"rights", "a standard user writes its own folders",
       [](Stage& s, const std::string& f) {
         s.BecomeStandardUser();
         s.PutFile(f + "\\N.TXT", "new", 0);
         // The trailing true sets asStandardUser with no notUnderWine reason, so Wine runs this
         // case only under the bench's other Unix user.
         return Refused(s.Files().CopyFile(f + "\\N.TXT", f + "\\C.TXT", true));
       },
       "done", "", true},
      {"rights", "a standard user makes no file in the system folder",
       [](Stage& s, const std::string& f) {
         s.BecomeStandardUser();
         s.PutFile(f + "\\N.TXT", "new", 0);
         FilesPort& x = s.Files();
         const std::string target = s.AdminFolder() + "\\ORDRULES.TXT";
         std::string out = Outcome(x.CopyFile(f + "\\N.TXT", target, true));
         // This overload reports the open of a writer. A writer that did open is released at the
         // end of the statement.
         out += ", " + Outcome(x.OpenForWriting(target));
         return out + ", " + Outcome(x.AppendLine(target, "x"));
       },
       "error 5, error 5, error 5", "", true},
      {"rights", "a standard user schedules no delayed move",
       [](Stage& s, const std::string& f) {
         s.BecomeStandardUser();
         s.PutFile(f + "\\N.TXT", "new", 0);
         // The delay-until-reboot flag is combined with replace, and the expected result is a
         // refusal before anything is scheduled.
         return Outcome(s.Files().MoveFileEx(f + "\\N.TXT", f + "\\M.TXT",
                                             kMoveFileDelayUntilReboot | kMoveFileReplaceExisting));
       },
       "error 5", kNoRightsUnderWine},
      {"rights", "a standard user reads HKLM but may not write it",
       [](Stage& s, const std::string&) {
         s.BecomeStandardUser();
         RegistryPort& r = s.Registry();
         RegKey key = 0;
         // The key is closed only when this open succeeded, because the same variable is reused by
         // the two calls that follow.
         const int32_t forWriting = r.RegOpenKeyExA(kHkeyLocalMachine, "SOFTWARE", kKeyAccess3F, key);
         if (forWriting == 0) r.RegCloseKey(key);
         const int32_t opened = r.RegOpenKeyA(kHkeyLocalMachine, "SOFTWARE", key);
         // -1 marks a set that was never tried because the plain open failed, so it cannot be
         // mistaken for a returned code.
         const int32_t set = opened == 0 ? r.RegSetValueExA(key, "OrdovanRules", kRegSz, "x") : -1;
         if (opened == 0) r.RegCloseKey(key);
         const int32_t created = r.RegCreateKeyExA(kHkeyLocalMachine, "SOFTWARE\\OrdovanRules",
                                                   kKeyAccess3F, key);
         return "open 0x3F " + std::to_string(forWriting) + ", open " + std::to_string(opened) +
                ", set " + std::to_string(set) + ", create " + std::to_string(created);
       },
       "open 0x3F 5, open 0, set 5, create 5", kNoRightsUnderWine},
      {"rights", "a standard user writes HKCU",
       [](Stage& s, const std::string&) {
         s.BecomeStandardUser();
         RegistryPort& r = s.Registry();
         RegKey key = 0;
         // The same key that PutRegBytes fills, opened through the port as the standard user.
         const int32_t created = r.RegCreateKeyExA(kHkeyCurrentUser, kRegKey, kKeyAccess3F, key);
         // Two bytes, the x and its NUL, stored as a REG_SZ.
         const int32_t set = created == 0 ? r.RegSetValueExA(key, "Own", kRegSz, std::string("x\0", 2)) : -1;
         if (created == 0) r.RegCloseKey(key);
         return "create " + std::to_string(created) + ", set " + std::to_string(set);
       },
       "create 0, set 0", kNoRightsUnderWine},
  };
  // Every caller shares this one table. Cases never copies or rebuilds it.
  return cases;
}

}  // namespace ordovan::portrules

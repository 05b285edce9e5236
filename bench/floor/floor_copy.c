/* floor_copy.exe: the least a durable repair must do per file, to compare
 * Ordovan's copy with: read the list and, per line, copy the stored copy to
 * a temporary name in the target folder (CopyFileA), flush that to the disk
 * (FlushFileBuffers), rename it over the target in one step (MoveFileExA
 * with MOVEFILE_REPLACE_EXISTING and MOVEFILE_WRITE_THROUGH); then start
 * the main program.
 *   floor_copy.exe <list> <target folder> <stored-copy folder> <main program> [copy]
 * With copy 0 it only reads the list and starts the main program: the
 * fixed cost, subtracted from a run that copies. With copy 2 each line is
 * first looked at as a check of an unversioned file does (the target's
 * directory entry, its version block, both lengths, the stored copy's
 * entry), then copied when the lengths differ; with 3 it only looks: the
 * two show what the looks cost when they follow the writes in the folder. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int Found(const char* path) {
  WIN32_FIND_DATAA d;
  HANDLE h = FindFirstFileA(path, &d);
  if (h == INVALID_HANDLE_VALUE) return 0;
  FindClose(h);
  return 1;
}

static LONGLONG Length(const char* path) {
  WIN32_FILE_ATTRIBUTE_DATA d;
  if (!GetFileAttributesExA(path, GetFileExInfoStandard, &d)) return -1;
  return ((LONGLONG)d.nFileSizeHigh << 32) | d.nFileSizeLow;
}

/* True when the installed file's length differs from its stored copy's. */
static int Look(const char* source, const char* target) {
  DWORD handle = 0;
  if (!Found(target)) return 1;
  GetFileVersionInfoSizeA(target, &handle);
  const int differs = Length(target) != Length(source);
  Found(source);
  return differs;
}

static int Replace(const char* source, const char* folder, const char* target, int n) {
  char temp[MAX_PATH * 2];
  snprintf(temp, sizeof temp, "%s\\~floor-%08x.tmp", folder, (unsigned)n);
  if (!CopyFileA(source, temp, FALSE)) return 0;
  HANDLE h = CreateFileA(temp, GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
  if (h == INVALID_HANDLE_VALUE) return 0;
  BOOL flushed = FlushFileBuffers(h);
  CloseHandle(h);
  return flushed && MoveFileExA(temp, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  const int copy = argc > 5 ? atoi(argv[5]) : 1;
  HANDLE f = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  if (f == INVALID_HANDLE_VALUE) return 3;
  DWORD size = GetFileSize(f, NULL), got = 0;
  char* text = (char*)malloc(size + 1);
  ReadFile(f, text, size, &got, NULL);
  CloseHandle(f);
  text[got] = 0;

  int lines = 0, done = 0;
  char source[MAX_PATH * 2], target[MAX_PATH * 2];
  for (char* line = strtok(text, "\r\n"); line; line = strtok(NULL, "\r\n")) {
    if (*line == ';') continue;
    char* fields[8] = {0};
    int k = 0;
    for (char* p = line; k < 8 && p; ++k) {
      fields[k] = p;
      p = strchr(p, ',');
      if (p) *p++ = 0;
    }
    const char* stored = fields[7] && *fields[7] ? fields[7] : fields[0];
    snprintf(source, sizeof source, "%s\\%s", argv[3], stored);
    snprintf(target, sizeof target, "%s\\%s", argv[2], fields[0]);
    if (copy >= 2) {
      if (Look(source, target) && copy == 2 && !Replace(source, argv[2], target, lines)) --done;
      ++done;
    } else if (copy && Replace(source, argv[2], target, lines)) {
      ++done;
    }
    ++lines;
  }

  STARTUPINFOA si;
  PROCESS_INFORMATION pi;
  memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  snprintf(target, sizeof target, "\"%s\"", argv[4]);
  if (CreateProcessA(NULL, target, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  return !copy || done == lines ? 0 : 1;
}

/* floor_quick.exe: the least a quick check must do per component line, to
 * compare Ordovan's cost per line with: read the list, and per line the
 * target's directory search, its version block (size, block, root value),
 * the stored copy's directory search; then start the main program.
 *   floor_quick.exe <list> <target folder> <stored-copy folder> <main program> [extras]
 * extras (a bit mask, 0 by default) adds steps that Ordovan takes per line
 * beyond the floor, to find where its extra cost goes: 1 the folder
 * preparation (create the target folder, make it current, and the program
 * folder current again), 2 the installed file's length. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int Exists(const char* path) {
  WIN32_FIND_DATAA d;
  HANDLE h = FindFirstFileA(path, &d);
  if (h == INVALID_HANDLE_VALUE) return 0;
  FindClose(h);
  return (d.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

static int VersionOf(const char* path, unsigned* ms, unsigned* ls) {
  DWORD handle = 0;
  DWORD n = GetFileVersionInfoSizeA(path, &handle);
  if (n == 0) return 0;
  char* block = (char*)malloc(n);
  int ok = 0;
  if (GetFileVersionInfoA(path, 0, n, block)) {
    VS_FIXEDFILEINFO* fi = NULL;
    UINT len = 0;
    if (VerQueryValueA(block, "\\", (void**)&fi, &len) && fi && len >= sizeof *fi) {
      *ms = fi->dwFileVersionMS;
      *ls = fi->dwFileVersionLS;
      ok = 1;
    }
  }
  free(block);
  return ok;
}

int main(int argc, char** argv) {
  if (argc < 5) return 2;
  HANDLE f = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  if (f == INVALID_HANDLE_VALUE) return 3;
  DWORD size = GetFileSize(f, NULL), got = 0;
  char* text = (char*)malloc(size + 1);
  ReadFile(f, text, size, &got, NULL);
  CloseHandle(f);
  text[got] = 0;

  const int extras = argc > 5 ? atoi(argv[5]) : 0;
  char program[MAX_PATH];
  GetCurrentDirectoryA(sizeof program, program);
  int lines = 0, current = 0;
  char path[MAX_PATH * 2];
  for (char* line = strtok(text, "\r\n"); line; line = strtok(NULL, "\r\n")) {
    if (*line == ';') continue;
    char* fields[8] = {0};
    int k = 0;
    for (char* p = line; k < 8 && p; ++k) {
      fields[k] = p;
      p = strchr(p, ',');
      if (p) *p++ = 0;
    }
    const char* name = fields[0];
    const char* stored = fields[7] ? fields[7] : name;
    unsigned ms = 0, ls = 0;
    if (extras & 1) {
      CreateDirectoryA(argv[2], NULL);
      SetCurrentDirectoryA(argv[2]);
      SetCurrentDirectoryA(program);
    }
    snprintf(path, sizeof path, "%s\\%s", argv[2], name);
    if (extras & 2) {
      WIN32_FILE_ATTRIBUTE_DATA data;
      GetFileAttributesExA(path, GetFileExInfoStandard, &data);
    }
    if (Exists(path) && VersionOf(path, &ms, &ls)) ++current;
    snprintf(path, sizeof path, "%s\\%s", argv[3], stored);
    Exists(path);
    ++lines;
  }

  STARTUPINFOA si;
  PROCESS_INFORMATION pi;
  memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  snprintf(path, sizeof path, "\"%s\"", argv[4]);
  if (CreateProcessA(NULL, path, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  return current == lines ? 0 : 1;
}

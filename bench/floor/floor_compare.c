/* floor_compare.exe: the byte comparison of two files as fast as plain
 * Win32 does it (1 MiB reads, memcmp), for Ordovan's full check to be
 * measured against. Exit status: 0 same, 6 different, 2 lengths differ,
 * 1 not found, 255 read error.
 *   floor_compare.exe <file 1> <file 2>          */
#include <windows.h>
#include <stdlib.h>
#include <string.h>

#ifndef CHUNK
#define CHUNK (1 << 20)
#endif

int main(int argc, char** argv) {
  if (argc < 3) return 1;
  HANDLE a = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, NULL);
  HANDLE b = CreateFileA(argv[2], GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, NULL);
  if (a == INVALID_HANDLE_VALUE || b == INVALID_HANDLE_VALUE) return 1;
  if (GetFileSize(a, NULL) != GetFileSize(b, NULL)) return 2;
  char* x = (char*)malloc(CHUNK);
  char* y = (char*)malloc(CHUNK);
  int result = 0;
  for (;;) {
    DWORD ga = 0, gb = 0;
    if (!ReadFile(a, x, CHUNK, &ga, NULL) || !ReadFile(b, y, CHUNK, &gb, NULL) || ga != gb) {
      result = 255;
      break;
    }
    if (ga == 0) break;
    if (memcmp(x, y, ga) != 0) {
      result = 6;
      break;
    }
  }
  CloseHandle(a);
  CloseHandle(b);
  return result;
}

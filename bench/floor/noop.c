/* noop.exe: a main program that does nothing, so that only the checker's
 * own work is timed. With ORDOVAN_BENCH_STAMP set, it first writes the
 * performance counter at its start into that file: launch.exe turns it into
 * the time from its own start of the checker to the main program's start. */
#include <windows.h>
#include <stdio.h>

int WINAPI WinMain(HINSTANCE h, HINSTANCE p, LPSTR c, int s) {
  (void)h; (void)p; (void)c; (void)s;
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  char path[MAX_PATH];
  DWORD n = GetEnvironmentVariableA("ORDOVAN_BENCH_STAMP", path, sizeof path);
  if (n > 0 && n < sizeof path) {
    char text[32];
    int len = snprintf(text, sizeof text, "%lld", (long long)now.QuadPart);
    /* Written whole under a temporary name, then renamed: the reader never
     * sees half a number. */
    char temp[MAX_PATH + 4];
    snprintf(temp, sizeof temp, "%s.tmp", path);
    HANDLE f = CreateFileA(temp, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (f != INVALID_HANDLE_VALUE) {
      DWORD put = 0;
      WriteFile(f, text, (DWORD)len, &put, NULL);
      CloseHandle(f);
      MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING);
    }
  }
  return 0;
}

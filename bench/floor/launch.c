/* launch.exe: starts a command line, waits for it, and prints one line:
 * the wall time in milliseconds, the peak working set in KiB, the exit
 * status and the milliseconds until the main program started (-1 when
 * not asked for or never seen). The peak is sampled while the child runs (a
 * high-water mark, so the last sample holds it) and once more after it
 * ended. With ORDOVAN_BENCH_STAMP naming a file, the main program
 * (noop.exe) writes its start's performance counter there; launch.exe
 * removes the file first and waits up to 10 s for it after the child ended
 * (the checker need not wait for the program it starts).
 *   launch.exe <program> [arguments...]          */
#include <windows.h>
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void) {
  /* Everything after our own program name is the child's command line. */
  const char* cmd = GetCommandLineA();
  int quoted = 0;
  while (*cmd && (quoted || (*cmd != ' ' && *cmd != '\t'))) {
    if (*cmd == '"') quoted = !quoted;
    ++cmd;
  }
  while (*cmd == ' ' || *cmd == '\t') ++cmd;
  char stamp[MAX_PATH];
  DWORD stampLength = GetEnvironmentVariableA("ORDOVAN_BENCH_STAMP", stamp, sizeof stamp);
  const int wantStamp = stampLength > 0 && stampLength < sizeof stamp;
  if (wantStamp) DeleteFileA(stamp);
  char line[32768];
  strncpy(line, cmd, sizeof line - 1);
  line[sizeof line - 1] = 0;

  STARTUPINFOA si;
  PROCESS_INFORMATION pi;
  memset(&si, 0, sizeof si);
  si.cb = sizeof si;
  LARGE_INTEGER freq, t0, t1;
  QueryPerformanceFrequency(&freq);
  QueryPerformanceCounter(&t0);
  if (!CreateProcessA(NULL, line, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) {
    fprintf(stderr, "launch: cannot start %s (%lu)\n", line, GetLastError());
    return 2;
  }
  SIZE_T peak = 0;
  PROCESS_MEMORY_COUNTERS pmc;
  while (WaitForSingleObject(pi.hProcess, 2) == WAIT_TIMEOUT) {
    if (GetProcessMemoryInfo(pi.hProcess, &pmc, sizeof pmc) && pmc.PeakWorkingSetSize > peak)
      peak = pmc.PeakWorkingSetSize;
  }
  QueryPerformanceCounter(&t1);
  if (GetProcessMemoryInfo(pi.hProcess, &pmc, sizeof pmc) && pmc.PeakWorkingSetSize > peak)
    peak = pmc.PeakWorkingSetSize;
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  double ms = (double)(t1.QuadPart - t0.QuadPart) * 1000.0 / (double)freq.QuadPart;
  double toMain = -1;
  for (int i = 0; wantStamp && i < 1000; ++i) {
    HANDLE f = CreateFileA(stamp, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, NULL,
                           OPEN_EXISTING, 0, NULL);
    if (f != INVALID_HANDLE_VALUE) {
      char text[32] = {0};
      DWORD got = 0;
      ReadFile(f, text, sizeof text - 1, &got, NULL);
      CloseHandle(f);
      toMain = (double)(_atoi64(text) - t0.QuadPart) * 1000.0 / (double)freq.QuadPart;
      break;
    }
    Sleep(10);
  }
  printf("%.3f %lu %lu %.3f\n", ms, (unsigned long)(peak / 1024), (unsigned long)code, toMain);
  return 0;
}

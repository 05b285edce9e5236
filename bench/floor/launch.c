/* launch.exe: starts a command line, waits for it, and prints one line:
 * the wall time in milliseconds, the peak working set in KiB and the exit
 * status. The peak is sampled while the child runs (a high-water mark, so
 * the last sample holds it) and once more after it ended.
 *   launch.exe <program> [arguments...]          */
#include <windows.h>
#include <psapi.h>
#include <stdio.h>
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
  printf("%.3f %lu %lu\n", ms, (unsigned long)(peak / 1024), (unsigned long)code);
  return 0;
}

/* noop.exe: a main program that does nothing, so that only the checker's
 * own work is timed. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE h, HINSTANCE p, LPSTR c, int s) {
  (void)h; (void)p; (void)c; (void)s;
  return 0;
}

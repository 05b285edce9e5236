/* floor_quick.exe: the least a quick check must do per component line, to
 * compare Ordovan's cost per line with: read the list, and per line the
 * target's directory search, its version block (size, block, root value),
 * the stored copy's directory search; then start the main program.
 *   floor_quick.exe <list> <target folder> <stored-copy folder> <main program> [extras]
 * extras (a bit mask, 0 by default) adds steps that Ordovan takes per line
 * beyond the floor, to find where its extra cost goes: 1 the folder
 * preparation (create the target folder, make it current, and the program
 * folder current again), 2 the installed file's length; and, before the
 * list is read, the splash: 4 its window with the label under the picture's
 * place, centred, shown and its messages processed once, 8 the 425 x 300
 * picture in it (the bitmap resource 101 that bench/run links in, made from
 * app/res/splash.jpg as ORDOVAN.EXE's is, drawn with StretchDIBits: no
 * decoder, no OLE), 16 the splash made on a thread of its own, as Ordovan's
 * windows are: the list waits until it has painted, and the thread answers
 * its messages until the end; 32, first thing, a thread that does nothing,
 * started and waited for: what a second thread costs a process, whatever
 * it does; 64, with the splash (4), the first thread keeps it and answers
 * its messages, and the list's work and the main program's start run on a
 * thread made after it has painted. */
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

static const BITMAPINFO* picture;
static const void* pictureBits;
static SIZE pictureSize = {425, 300};

/* A 24-bit bitmap resource: its BITMAPINFOHEADER, then the pixels. */
static const BITMAPINFO* LoadPicture(void) {
  HRSRC res = FindResourceW(NULL, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(2));
  HGLOBAL data = res ? LoadResource(NULL, res) : NULL;
  const BITMAPINFO* info = data ? (const BITMAPINFO*)LockResource(data) : NULL;
  if (!info) return NULL;
  pictureBits = (const BYTE*)info + info->bmiHeader.biSize;
  pictureSize.cx = info->bmiHeader.biWidth;
  pictureSize.cy = abs(info->bmiHeader.biHeight);
  return info;
}

static LRESULT CALLBACK SplashProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (picture)
      StretchDIBits(dc, 0, 0, pictureSize.cx, pictureSize.cy, 0, 0, pictureSize.cx,
                    pictureSize.cy, pictureBits, picture, DIB_RGB_COLORS, SRCCOPY);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

static void ShowSplash(int withPicture) {
  if (withPicture) picture = LoadPicture();
  WNDCLASSW wc;
  memset(&wc, 0, sizeof wc);
  wc.lpfnWndProc = SplashProc;
  wc.hInstance = GetModuleHandleW(NULL);
  wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
  wc.lpszClassName = L"floor_splash";
  RegisterClassW(&wc);
  const int bannerHeight = 19;
  const int w = pictureSize.cx, h = pictureSize.cy + bannerHeight;
  HWND splash = CreateWindowExW(WS_EX_TOOLWINDOW, L"floor_splash", L"", WS_POPUP | WS_CLIPCHILDREN,
                                (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                                (GetSystemMetrics(SM_CYSCREEN) - h) / 2 - 50, w, h, NULL, NULL,
                                wc.hInstance, NULL);
  CreateWindowExW(0, L"STATIC", L"  A program ellen\x151rz\xe9se folyik, t\xfcrelm\xe9t k\xe9rem...",
                  WS_CHILD | WS_VISIBLE | WS_BORDER | SS_CENTER | SS_NOPREFIX, 0,
                  pictureSize.cy, w, bannerHeight, splash, NULL, wc.hInstance, NULL);
  ShowWindow(splash, SW_SHOWNOACTIVATE);
  UpdateWindow(splash);
  MSG msg;
  while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

static HANDLE splashShown;

static DWORD WINAPI Nothing(void* unused) {
  (void)unused;
  return 0;
}

static DWORD WINAPI SplashThread(void* withPicture) {
  ShowSplash(withPicture != NULL);
  SetEvent(splashShown);
  MSG msg;
  while (GetMessageW(&msg, NULL, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

struct RunArgs {
  char** argv;
  int extras;
};

static int Run(char** argv, int extras) {
  HANDLE f = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
  if (f == INVALID_HANDLE_VALUE) return 3;
  DWORD size = GetFileSize(f, NULL), got = 0;
  char* text = (char*)malloc(size + 1);
  ReadFile(f, text, size, &got, NULL);
  CloseHandle(f);
  text[got] = 0;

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

static DWORD WINAPI RunThread(void* param) {
  const struct RunArgs* a = (const struct RunArgs*)param;
  return (DWORD)Run(a->argv, a->extras);
}

int main(int argc, char** argv) {
  const int extras = argc > 5 ? atoi(argv[5]) : 0;
  if (argc < 5) return 2;
  if (extras & 32) {
    HANDLE idle = CreateThread(NULL, 0, Nothing, NULL, 0, NULL);
    if (idle) {
      WaitForSingleObject(idle, INFINITE);
      CloseHandle(idle);
    }
  }
  if ((extras & 4) && (extras & 16)) {
    splashShown = CreateEventW(NULL, TRUE, FALSE, NULL);
    HANDLE thread = CreateThread(NULL, 0, SplashThread, (void*)(INT_PTR)(extras & 8), 0, NULL);
    if (thread) {
      WaitForSingleObject(splashShown, INFINITE);
      CloseHandle(thread);
    }
  } else if (extras & 4) {
    ShowSplash(extras & 8);
  }
  if (extras & 64) {
    /* The first thread keeps the splash and answers its messages; the list's
     * work and the main program's start run on a thread made after it. */
    struct RunArgs args = {argv, extras};
    HANDLE run = CreateThread(NULL, 0, RunThread, &args, 0, NULL);
    if (!run) return Run(argv, extras);
    for (;;) {
      if (MsgWaitForMultipleObjects(1, &run, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0) break;
      MSG msg;
      while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
    DWORD code = 1;
    GetExitCodeThread(run, &code);
    return (int)code;
  }
  return Run(argv, extras);
}

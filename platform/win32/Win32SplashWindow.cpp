/*
 * Shows a borderless splash window that draws a device-independent bitmap straight from the
 * program's resources, with a static banner child above it. PictureSize loads and checks the
 * bitmap once and keeps pointers into the resource memory. Show uses those pointers after the
 * first call, which creates the window; the window procedure's WM_PAINT then draws them with
 * StretchDIBits. Destroy tears the window down and clears its handles, so a later Show makes the
 * window again.
 */
#include "platform/win32/Win32SplashWindow.h"

#include "platform/win32/Win32Trace.h"

namespace ordovan {

namespace {

constexpr wchar_t kSplashClass[] = L"ORDOVAN_frmStart";
constexpr int kSplashResource = 101;  // RT_BITMAP

}  // namespace

void Win32SplashWindow::Register(const WindowKit& kit) {
  WNDCLASSEXW wc = kit.ClassOf(kSplashClass, Proc);
  // The white class brush fills whatever the picture leaves uncovered, and the whole window when
  // there is no picture.
  wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
  RegisterWindowClass(wc, "splash");
}

// Checks the resource before trusting it: a sane header, an uncompressed or bitfields format, and
// pixel rows that fit inside the resource's size. The kept pointers point into the loaded resource
// and are not copied.
bool Win32SplashWindow::LoadPicture() {
  // A bitmap resource is the file's BITMAPINFO and pixels, without the
  // file header: drawn as it is, no decoder needed.
  HRSRC res = ::FindResourceW(kit_.instance, MAKEINTRESOURCEW(kSplashResource),
                              MAKEINTRESOURCEW(2));  // RT_BITMAP
  if (!res) return false;  // a program without a picture shows only the banner
  const DWORD size = ::SizeofResource(kit_.instance, res);
  HGLOBAL loaded = ::LoadResource(kit_.instance, res);
  const auto* data = static_cast<const BYTE*>(loaded ? ::LockResource(loaded) : nullptr);
  if (!data) TraceFailure("LoadResource", "splash picture");
  if (!data || size < sizeof(BITMAPINFOHEADER)) return false;
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(data);
  if (header->biSize < sizeof(BITMAPINFOHEADER) || header->biSize > size ||
      header->biWidth <= 0 || header->biHeight == 0 || header->biPlanes != 1 ||
      (header->biCompression != BI_RGB && header->biCompression != BI_BITFIELDS))
    return false;
  const int bits = header->biBitCount;
  // With biClrUsed at 0, a format of 8 bits or fewer carries 2^bits palette entries. An 8-bit
  // picture thus has 256 entries, or 1024 bytes.
  const uint64_t colors = header->biClrUsed ? header->biClrUsed : (bits <= 8 ? 1u << bits : 0);
  const uint64_t masks =
      header->biCompression == BI_BITFIELDS && header->biSize == sizeof(BITMAPINFOHEADER) ? 12 : 0;
  // The pixels begin after header, masks and palette: 40 + 0 + 256 × 4 = 1064 for an 8-bit
  // picture.
  const uint64_t offset = header->biSize + masks + colors * sizeof(RGBQUAD);
  // A negative height marks a top-down bitmap; the row count is its magnitude.
  const uint64_t height = header->biHeight < 0 ? -static_cast<int64_t>(header->biHeight)
                                               : header->biHeight;
  // Rows are padded to whole DWORDs: 100 pixels at 24 bits give (2400 + 31) / 32 × 4 = 300 bytes.
  const uint64_t stride = ((static_cast<uint64_t>(header->biWidth) * bits + 31) / 32) * 4;
  // Computed in 64 bits, so a huge width or height cannot wrap around and pass this check.
  if (offset + stride * height > size) return false;
  pictureInfo_ = reinterpret_cast<const BITMAPINFO*>(data);
  pictureBits_ = data + offset;
  pictureSize_.cx = header->biWidth;
  pictureSize_.cy = static_cast<LONG>(height);
  return true;
}

std::optional<PixelRect> Win32SplashWindow::PictureSize() {
  // Loaded at most once; a missing or rejected picture is not tried again.
  if (!pictureTried_) {
    pictureTried_ = true;
    LoadPicture();
  }
  if (!pictureBits_) return std::nullopt;
  return PixelRect{0, 0, pictureSize_.cx, pictureSize_.cy};
}

void Win32SplashWindow::Show(const SplashPlacement& placement) {
  // Only the first call creates the windows; later calls only show the existing window again.
  if (!window_) {
    const PixelRect& w = placement.Window;
    const PixelRect& b = placement.Banner;
    // The logic has placed the window around the picture's own size.
    window_ = ::CreateWindowExW(WS_EX_TOOLWINDOW, kSplashClass, L"", WS_POPUP | WS_CLIPCHILDREN,
                                w.Left, w.Top, w.Width, w.Height, nullptr, nullptr,
                                kit_.instance, this);
    if (!window_) {
      TraceFailure("CreateWindowExW", "splash");
      return;
    }
    // A banner that fails to be created is traced, and the splash shows without it.
    banner_ = ::CreateWindowExW(0, L"STATIC", FromUtf8(kit_.design.SplashBanner).c_str(),
                                WS_CHILD | WS_VISIBLE | WS_BORDER | SS_CENTER | SS_NOPREFIX,
                                b.Left, b.Top, b.Width, b.Height, window_, nullptr, kit_.instance,
                                nullptr);
    if (!banner_) TraceFailure("CreateWindowExW", "splash banner");
    if (banner_)
      ::SendMessageW(banner_, WM_SETFONT, reinterpret_cast<WPARAM>(kit_.bannerFont), FALSE);
  }
  ::ShowWindow(window_, SW_SHOWNOACTIVATE);
  ::UpdateWindow(window_);
}

// DestroyWindow also destroys the child banner, so clearing both handles lets the next Show start
// from scratch.
void Win32SplashWindow::Destroy() {
  if (window_) ::DestroyWindow(window_);
  window_ = nullptr;
  banner_ = nullptr;
}

void Win32SplashWindow::Paint(HDC dc) {
  // Without a picture nothing is drawn and the white background shows through.
  if (!pictureBits_) return;
  ::StretchDIBits(dc, 0, 0, pictureSize_.cx, pictureSize_.cy, 0, 0, pictureSize_.cx,
                  pictureSize_.cy, pictureBits_, pictureInfo_, DIB_RGB_COLORS, SRCCOPY);
}

LRESULT CALLBACK Win32SplashWindow::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Null for messages that arrive before WM_NCCREATE has stored the owner, hence the check before
  // Paint.
  auto* self = OwnerOf<Win32SplashWindow>(hwnd);
  switch (msg) {
    case WM_NCCREATE:
      KeepOwner(hwnd, lParam);
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      if (self) self->Paint(dc);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    // Draws the banner's text and background in the system window colours instead of the white
    // class background.
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
      ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
    }
    default:
      break;
  }
  return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace ordovan

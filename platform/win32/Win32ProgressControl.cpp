#include "platform/win32/Win32ProgressControl.h"

#include <algorithm>

#include "platform/win32/Win32Trace.h"

namespace ordovan {

namespace {

constexpr wchar_t kProgressClass[] = L"VK_ProgressIndicator";

}  // namespace

const wchar_t* Win32ProgressControl::ClassName() { return kProgressClass; }

void Win32ProgressControl::Register(const WindowKit& kit) {
  WNDCLASSEXW wc = kit.ClassOf(kProgressClass, Proc);
  // A DC of its own: the control measures its text for each percent, and
  // such a DC is had without a trip to the window server.
  wc.style = CS_OWNDC;
  wc.hbrBackground = nullptr;  // paints every pixel itself
  wc.hIcon = wc.hIconSm = nullptr;
  RegisterWindowClass(wc, "progress control");
}

void Win32ProgressControl::SetFirst(const ProgressPaint& paint) {
  paint_ = paint;
  if (hwnd_) ::SetWindowTextW(hwnd_, FromAnsi(paint_.Text).c_str());
}

// Percents that come quicker than the window thread looks at its messages
// are painted once, at its next WM_PAINT.
void Win32ProgressControl::Show(const ProgressPaint& paint) {
  const ProgressPaint before = paint_;
  paint_ = paint;
  HWND h = hwnd_;
  if (!h) return;
  // The window text carries the percentage for readers of the window.
  if (paint.Text != before.Text) ::SetWindowTextW(h, FromAnsi(paint.Text).c_str());
  if (!::IsWindowVisible(h)) return;  // WM_PAINT draws it when it shows
  HDC dc = ::GetDC(h);
  if (!dc) return;
  RECT area;
  const bool part = Change(dc, before, paint, area);
  ::ReleaseDC(h, dc);
  if (!part) {
    ::InvalidateRect(h, nullptr, FALSE);
  } else if (!::IsRectEmpty(&area)) {
    ::InvalidateRect(h, &area, FALSE);
  }
}

// Where a new picture differs from the one before, when only the bar's
// length and the text moved (the case of every percent of a range): the
// strip between the bar's old and new ends, and the band where either text
// lies. False when more changed, and the whole control is to be painted.
bool Win32ProgressControl::Change(HDC dc, const ProgressPaint& a, const ProgressPaint& b,
                             RECT& changed) {
  ProgressPaint rest = b;
  rest.Text = a.Text;
  rest.Bar = a.Bar;
  rest.BarVisible = a.BarVisible;
  const bool onlyBarAndText =
      rest.Background == a.Background && rest.Label == a.Label &&
      rest.Horizontal == a.Horizontal && rest.ForeColor == a.ForeColor &&
      rest.BackColor == a.BackColor && rest.ProgressColor == a.ProgressColor &&
      rest.BorderStyle == a.BorderStyle && rest.Appearance == a.Appearance &&
      a.Bar.Left == b.Bar.Left && a.Bar.Top == b.Bar.Top &&
      (b.Horizontal ? a.Bar.Height == b.Bar.Height : a.Bar.Width == b.Bar.Width);
  if (!onlyBarAndText) return false;
  RECT client;
  ::GetClientRect(hwnd_, &client);
  ::SetRectEmpty(&changed);

  // The bar's rectangle when it shows; the strip below is widened by a pixel
  // each way for the edge pixel that the painting's Rectangle adds.
  auto painted = [this](const ProgressPaint& p) {
    RECT r = kit_.ToPixels(p.Bar);
    if (!p.BarVisible || r.right <= r.left || r.bottom <= r.top) return RECT{0, 0, 0, 0};
    return r;
  };
  const RECT was = painted(a), now = painted(b);
  if (!::EqualRect(&was, &now)) {
    RECT strip;
    if (::IsRectEmpty(&was) || ::IsRectEmpty(&now)) {
      ::UnionRect(&strip, &was, &now);
    } else if (b.Horizontal) {
      strip = {std::min(was.right, now.right), now.top, std::max(was.right, now.right), now.bottom};
    } else {
      strip = {now.left, std::min(was.bottom, now.bottom), now.right, std::max(was.bottom, now.bottom)};
    }
    ::InflateRect(&strip, 1, 1);
    ::UnionRect(&changed, &changed, &strip);
  }

  if (a.Text != b.Text) {
    // The text is centred in the label's rectangle: the band from the left
    // of the wider text to its right, the whole height, with room for
    // glyphs that reach past their advance.
    HGDIOBJ oldFont = ::SelectObject(dc, kit_.formFont);
    LONG width = 0;
    for (const std::string* t : {&a.Text, &b.Text}) {
      const std::wstring w = FromAnsi(*t);
      SIZE size = {0, 0};
      ::GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), &size);
      width = std::max(width, size.cx);
    }
    ::SelectObject(dc, oldFont);
    const RECT label = kit_.ToPixels(b.Label);
    const LONG middle = (label.left + label.right) / 2;
    RECT band = {middle - width / 2 - 4, client.top, middle + width / 2 + 4, client.bottom};
    ::UnionRect(&changed, &changed, &band);
  }
  ::IntersectRect(&changed, &changed, &client);
  return true;
}

// The off-screen picture is made anew only when the control's size
// changes; each paint draws the whole picture clipped to the part being
// painted and copies just that part.
void Win32ProgressControl::Paint(HWND hwnd, HDC target, const RECT& area) {
  RECT client;
  ::GetClientRect(hwnd, &client);
  const int w = client.right, h = client.bottom;
  if (w <= 0 || h <= 0) return;
  if (!bufferDC_ || size_.cx != w || size_.cy != h) {
    ReleaseBuffer();
    bufferDC_ = ::CreateCompatibleDC(target);
    if (!bufferDC_) TraceFailure("CreateCompatibleDC", "progress control");
    bitmap_ = ::CreateCompatibleBitmap(target, w, h);
    if (!bitmap_) TraceFailure("CreateCompatibleBitmap", "progress control");
    if (!bufferDC_ || !bitmap_) {
      ReleaseBuffer();
      return;
    }
    oldBitmap_ = ::SelectObject(bufferDC_, bitmap_);
    size_ = {w, h};
  }
  HDC dc = bufferDC_;
  ::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));

  const ProgressPaint& p = paint_;
  RECT back = kit_.ToPixels(p.Background);
  HBRUSH backBrush = ::CreateSolidBrush(p.BackColor);
  ::FillRect(dc, &back, backBrush);
  ::DeleteObject(backBrush);

  RECT label = kit_.ToPixels(p.Label);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, p.ProgressColor);
  HGDIOBJ oldFont = ::SelectObject(dc, kit_.formFont);
  const std::wstring text = FromAnsi(p.Text);
  ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &label,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  ::SelectObject(dc, oldFont);

  if (p.BorderStyle != 0) {
    if (p.Appearance != 0) {
      ::DrawEdge(dc, &client, EDGE_SUNKEN, BF_RECT);
    } else {
      ::FrameRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    }
  }

  if (p.BarVisible) {
    // The bar merges with the inverse of what lies beneath, so the text
    // under it turns light.
    RECT bar = kit_.ToPixels(p.Bar);
    if (bar.right > bar.left && bar.bottom > bar.top) {
      HBRUSH barBrush = ::CreateSolidBrush(p.ForeColor);
      HGDIOBJ oldBrush = ::SelectObject(dc, barBrush);
      HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
      const int oldRop = ::SetROP2(dc, R2_MERGEPENNOT);
      ::Rectangle(dc, bar.left, bar.top, bar.right + 1, bar.bottom + 1);
      ::SetROP2(dc, oldRop);
      ::SelectObject(dc, oldPen);
      ::SelectObject(dc, oldBrush);
      ::DeleteObject(barBrush);
    }
  }
  ::SelectClipRgn(dc, nullptr);

  ::BitBlt(target, area.left, area.top, area.right - area.left, area.bottom - area.top, dc,
           area.left, area.top, SRCCOPY);
}

void Win32ProgressControl::ReleaseBuffer() {
  if (bufferDC_ && oldBitmap_) ::SelectObject(bufferDC_, oldBitmap_);
  if (bitmap_) ::DeleteObject(bitmap_);
  if (bufferDC_) ::DeleteDC(bufferDC_);
  bufferDC_ = nullptr;
  bitmap_ = nullptr;
  oldBitmap_ = nullptr;
  size_ = {0, 0};
}

LRESULT CALLBACK Win32ProgressControl::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_NCCREATE:
      KeepOwner(hwnd, lParam);
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      if (auto* self = OwnerOf<Win32ProgressControl>(hwnd)) self->Paint(hwnd, dc, ps.rcPaint);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NCDESTROY:
      if (auto* self = OwnerOf<Win32ProgressControl>(hwnd)) {
        self->ReleaseBuffer();
        self->hwnd_ = nullptr;
      }
      break;
    default:
      break;
  }
  return ::DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace ordovan

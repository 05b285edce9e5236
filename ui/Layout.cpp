#include "ui/Layout.h"

#include <algorithm>
#include <cmath>

namespace ordovan::ui {

int32_t RoundHalfEven(double x) {
  const double lower = std::floor(x);
  const double diff = x - lower;
  double r = lower;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(lower, 2.0) != 0.0)) r = lower + 1.0;
  return static_cast<int32_t>(r);
}

namespace {

// A list sits 6 px in from its frame's sides and 6 px above its bottom. Its
// top clears the frame's caption: 25 px as designed at 15 twips per pixel,
// and never less than those 375 twips, since the caption's font is sized in
// points and grows with the dots per inch (at 144 it would touch the list).
TwipsRect ListInFrame(const TwipsRect& frame, int32_t px, int32_t py) {
  const int32_t top = std::max(25 * py, kCaptionClearanceTwips);
  return {6 * px, top, frame.Width - 12 * px, frame.Height - top - 6 * py};
}

int32_t Bottom(const TwipsRect& r) { return r.Top + r.Height; }

}  // namespace

CheckLayout ComputeCheckLayout(bool bVerbose, bool bFullCheck, int32_t px, int32_t py,
                               int32_t W, int32_t H, int32_t B) {
  CheckLayout l;
  if (bVerbose) {
    const int32_t C = RoundHalfEven((W - 18.0 * px) / 4.0);
    l.ShowMutat = l.ShowMuveletek = true;
    l.fraMutat = {6 * px, 6 * py, C, H - 18 * py - B};
    l.fraMuveletek = {l.fraMutat.Left + C + 6 * px, 6 * py, 3 * C,
                      RoundHalfEven((H - 24.0 * py - B) / 2.0)};
    l.fraHibak = l.fraMuveletek;
    l.fraHibak.Top = Bottom(l.fraMuveletek) + 6 * py;
    l.lstVerzio = ListInFrame(l.fraMutat, px, py);
    l.lstMuveletek = ListInFrame(l.fraMuveletek, px, py);
    l.lstHibak = ListInFrame(l.fraHibak, px, py);
    if (bFullCheck) {
      l.ShowProgress = true;
      l.Progress = {12 * px, Bottom(l.fraMutat) + 6 * py, l.fraMutat.Width - 12 * px, B};
      l.cmdKilepes = {l.fraHibak.Left, Bottom(l.fraHibak) + 6 * py, l.fraHibak.Width, B};
    } else {
      l.cmdKilepes = {l.fraMutat.Left, Bottom(l.fraHibak) + 6 * py,
                      l.fraMutat.Width + l.fraHibak.Width + 6 * px, B};
    }
  } else {
    l.fraHibak = {6 * px, 6 * py, W - 12 * px, H - 18 * py - B};
    l.lstHibak = ListInFrame(l.fraHibak, px, py);
    l.cmdKilepes = {6 * px, Bottom(l.fraHibak) + 6 * py, l.fraHibak.Width, B};
  }
  return l;
}

RestartLayout ComputeRestartLayout(int32_t px, int32_t py, int32_t B) {
  const int32_t W = kRestartClientWidth, H = kRestartClientHeight;
  RestartLayout l;
  l.frmKeret = {6 * px, 6 * py, W - 12 * px, H - 18 * py - B};
  l.lblUzenet = {6 * px, 12 * py, l.frmKeret.Width - 12 * px, l.frmKeret.Height - 24 * py};
  l.cmdKilepes = {6 * px, Bottom(l.frmKeret) + 6 * py, l.frmKeret.Width, B};
  return l;
}

SplashLayout ComputeSplashLayout(int32_t nScreenWidth, int32_t nScreenHeight,
                                 int32_t nPictureWidth, int32_t nPictureHeight,
                                 int32_t nTwipsY) {
  SplashLayout l;
  l.PictureWidth = nPictureWidth;
  l.PictureHeight = nPictureHeight;
  l.BannerTop = nPictureHeight;
  l.BannerWidth = nPictureWidth;
  l.BannerHeight = RoundHalfEven(static_cast<double>(kBannerHeightTwips) / (nTwipsY > 0 ? nTwipsY : 15));
  l.WindowWidth = nPictureWidth;
  l.WindowHeight = nPictureHeight + l.BannerHeight;
  l.Left = (nScreenWidth - l.WindowWidth) / 2.0;
  l.Top = (nScreenHeight - l.WindowHeight) / 2.0 - 50.0;
  l.PixelLeft = static_cast<int32_t>(std::floor(l.Left));
  l.PixelTop = static_cast<int32_t>(std::floor(l.Top));
  return l;
}

}  // namespace ordovan::ui

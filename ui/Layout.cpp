/*
 * Pure arithmetic for the check, restart and splash windows. Each rectangle is derived from the
 * client size, the screen's twips per pixel and the button height, with 6-pixel gaps, and halves
 * are rounded to even.
 */
#include "ui/Layout.h"

#include <algorithm>
#include <cmath>

namespace ordovan::ui {

int32_t RoundHalfEven(double x) {
  const double lower = std::floor(x);
  const double diff = x - lower;
  double r = lower;
  // A half goes up only from an odd floor: 1825.5 has floor 1825 and gives 1826; -2.5 has floor -3
  // and gives -2.
  if (diff > 0.5 || (diff == 0.5 && std::fmod(lower, 2.0) != 0.0)) r = lower + 1.0;
  return static_cast<int32_t>(r);
}

namespace {

// A list sits 6 px in from its frame's sides and 6 px above its bottom. Its
// top clears the frame's caption: 25 px as designed at 15 twips per pixel,
// and never less than those 375 twips, since the caption's font is sized in
// points and grows with the dots per inch (at 144 it would touch the list).
TwipsRect ListInFrame(const TwipsRect& frame, int32_t px, int32_t py) {
  // At 15 twips per pixel this gives 375; at 12 it would give 300, which is raised to 375.
  const int32_t top = std::max(25 * py, kCaptionClearanceTwips);
  return {6 * px, top, frame.Width - 12 * px, frame.Height - top - 6 * py};
}

int32_t Bottom(const TwipsRect& r) { return r.Top + r.Height; }

}  // namespace

CheckLayout ComputeCheckLayout(bool verbose, bool fullCheck, int32_t px, int32_t py,
                               int32_t W, int32_t H, int32_t B) {
  CheckLayout l;
  if (verbose) {
    // The width less three gaps is split 1:3 between the check column and the right one. At 7572
    // and 15, (7572 - 270) / 4 = 1825.5, which rounds to 1826.
    const int32_t C = RoundHalfEven((W - 18.0 * px) / 4.0);
    l.ShowCheckList = l.ShowOperations = true;
    l.CheckFrame = {6 * px, 6 * py, C, H - 18 * py - B};
    l.OperationsFrame = {l.CheckFrame.Left + C + 6 * px, 6 * py, 3 * C,
                      RoundHalfEven((H - 24.0 * py - B) / 2.0)};
    l.ErrorsFrame = l.OperationsFrame;
    l.ErrorsFrame.Top = Bottom(l.OperationsFrame) + 6 * py;
    l.CheckList = ListInFrame(l.CheckFrame, px, py);
    l.OperationsList = ListInFrame(l.OperationsFrame, px, py);
    l.ErrorsList = ListInFrame(l.ErrorsFrame, px, py);
    if (fullCheck) {
      l.ShowProgress = true;
      // At the defaults both the bar and the exit button start at 4206, 6 pixels below the frames'
      // common bottom of 4116.
      l.Progress = {12 * px, Bottom(l.CheckFrame) + 6 * py, l.CheckFrame.Width - 12 * px, B};
      l.ExitButton = {l.ErrorsFrame.Left, Bottom(l.ErrorsFrame) + 6 * py, l.ErrorsFrame.Width, B};
    } else {
      // Without the bar, the button spans both columns and the gap between them.
      l.ExitButton = {l.CheckFrame.Left, Bottom(l.ErrorsFrame) + 6 * py,
                      l.CheckFrame.Width + l.ErrorsFrame.Width + 6 * px, B};
    }
  } else {
    l.ErrorsFrame = {6 * px, 6 * py, W - 12 * px, H - 18 * py - B};
    l.ErrorsList = ListInFrame(l.ErrorsFrame, px, py);
    l.ExitButton = {6 * px, Bottom(l.ErrorsFrame) + 6 * py, l.ErrorsFrame.Width, B};
  }
  return l;
}

RestartLayout ComputeRestartLayout(int32_t px, int32_t py, int32_t B) {
  const int32_t W = kRestartClientWidth, H = kRestartClientHeight;
  RestartLayout l;
  l.Frame = {6 * px, 6 * py, W - 12 * px, H - 18 * py - B};
  l.Message = {6 * px, 12 * py, l.Frame.Width - 12 * px, l.Frame.Height - 24 * py};
  l.ExitButton = {6 * px, Bottom(l.Frame) + 6 * py, l.Frame.Width, B};
  return l;
}

SplashLayout ComputeSplashLayout(int32_t screenWidth, int32_t screenHeight,
                                 int32_t pictureWidth, int32_t pictureHeight,
                                 int32_t twipsY) {
  SplashLayout l;
  l.PictureWidth = pictureWidth;
  l.PictureHeight = pictureHeight;
  l.BannerTop = pictureHeight;
  l.BannerWidth = pictureWidth;
  // 285 twips is 19 pixels at 15 twips per pixel, and 23.75, rounded to 24, at 12. A non-positive
  // twipsY falls back to 15.
  l.BannerHeight = RoundHalfEven(static_cast<double>(kBannerHeightTwips) / (twipsY > 0 ? twipsY : 15));
  l.WindowWidth = pictureWidth;
  l.WindowHeight = pictureHeight + l.BannerHeight;
  l.Left = (screenWidth - l.WindowWidth) / 2.0;
  // For a 1920 by 1080 screen and a 425 by 319 window, Left is 747.5 and Top is 330.5, which floor
  // to 747 and 330.
  l.Top = (screenHeight - l.WindowHeight) / 2.0 - 50.0;
  l.PixelLeft = static_cast<int32_t>(std::floor(l.Left));
  l.PixelTop = static_cast<int32_t>(std::floor(l.Top));
  return l;
}

}  // namespace ordovan::ui

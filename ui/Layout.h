// Design sizes and the layout arithmetic of the program's windows. Pure
// functions: the check window's logic and the Win32 side share them, and the
// native tests check the figures.
#pragma once

#include <cstdint>

#include "platform/Ports.h"

namespace ordovan::ui {

// Rounds to the nearest whole number, halves to the even one (1825.5 -> 1826,
// 2.5 -> 2), as the layouts and the progress percentage need.
int32_t RoundHalfEven(double x);

// CheckWindowView: client area and the exit button's height, in twips.
inline constexpr int32_t kCheckClientWidth = 7572;
inline constexpr int32_t kCheckClientHeight = 4740;
inline constexpr int32_t kExitButtonHeight = 444;

// A list's top below its frame's top, at least: room for the frame's caption.
inline constexpr int32_t kCaptionClearanceTwips = 375;

// Where the outcome column of "name<TAB>outcome" list entries starts: 150
// pixels at 15 twips per pixel, and as far in twips at any other, so that
// it keeps its place beside the names as the list's font grows.
inline constexpr int32_t kListTabStopTwips = 2250;

// Lists inside a frame are placed relative to their frame.
struct CheckLayout {
  bool ShowCheckList = false, ShowOperations = false, ShowProgress = false;
  TwipsRect CheckFrame, CheckList, OperationsFrame, OperationsList, ErrorsFrame, ErrorsList;
  TwipsRect Progress, ExitButton;
};

// The check window's layout for a run mode; tx, ty are twips per pixel.
CheckLayout ComputeCheckLayout(bool verbose, bool fullCheck, int32_t twipsX, int32_t twipsY,
                               int32_t width = kCheckClientWidth,
                               int32_t height = kCheckClientHeight,
                               int32_t buttonHeight = kExitButtonHeight);

// The restart window: client area in twips; the label is placed relative to its frame.
inline constexpr int32_t kRestartClientWidth = 5304;
inline constexpr int32_t kRestartClientHeight = 3972;

struct RestartLayout {
  TwipsRect Frame, Message, ExitButton;
};
RestartLayout ComputeRestartLayout(int32_t twipsX, int32_t twipsY,
                                   int32_t buttonHeight = kExitButtonHeight);

// The splash window, in pixels: the picture at (0, 0), the banner below it as wide as
// the picture, the borderless window exactly around both, 50 pixels above
// the screen's centre. Left and Top keep their halves; the window goes to
// the whole pixel below them.
inline constexpr int32_t kSplashPictureWidth = 425;
inline constexpr int32_t kSplashPictureHeight = 300;
inline constexpr int32_t kBannerHeightTwips = 285;

struct SplashLayout {
  int32_t PictureWidth = 0, PictureHeight = 0;
  int32_t BannerTop = 0, BannerWidth = 0, BannerHeight = 0;
  int32_t WindowWidth = 0, WindowHeight = 0;
  double Left = 0, Top = 0;
  int32_t PixelLeft = 0, PixelTop = 0;
};
SplashLayout ComputeSplashLayout(int32_t screenWidth, int32_t screenHeight,
                                 int32_t pictureWidth, int32_t pictureHeight,
                                 int32_t twipsY);

}  // namespace ordovan::ui

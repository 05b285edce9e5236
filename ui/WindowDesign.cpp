/*
 * Builds what the windows port draws from: the texts converted to UTF-8, the check window's
 * control places, the restart window's frame, label and button, and the splash's place in pixels.
 * HandOverDesign and ShowSplash read the screen's measures from the port and hand the result
 * straight back to it.
 */
#include "ui/WindowDesign.h"

#include "core/Texts.h"
#include "ui/Layout.h"

namespace ordovan::ui {

WindowDesign DesignWindows(int32_t twipsX, int32_t twipsY) {
  WindowDesign d;
  d.ProgramTitle = tx::Utf8(tx::ProgramTitle);
  d.CheckCaption = tx::Utf8(tx::Caption);
  d.FrameCheck = tx::Utf8(tx::FrameCheck);
  d.FrameOperations = tx::Utf8(tx::FrameOperations);
  d.FrameErrors = tx::Utf8(tx::FrameErrors);
  d.ExitButton = tx::Utf8(tx::ExitButton);
  d.RestartCaption = tx::Utf8(tx::RestartCaption);
  d.SplashBanner = tx::Utf8(tx::SplashBanner);

  d.CheckClientWidth = kCheckClientWidth;
  d.CheckClientHeight = kCheckClientHeight;
  d.ListTabStop = kListTabStopTwips;
  // Laid out as a verbose full check, the only mode in which every control, the progress bar
  // included, gets a place.
  const CheckLayout l = ComputeCheckLayout(true, true, twipsX, twipsY);
  d.CheckPlaces = {
      {Control::CheckFrame, l.CheckFrame},         {Control::CheckList, l.CheckList},
      {Control::OperationsFrame, l.OperationsFrame}, {Control::OperationsList, l.OperationsList},
      {Control::ErrorsFrame, l.ErrorsFrame},         {Control::ErrorsList, l.ErrorsList},
      {Control::Progress, l.Progress}, {Control::ExitButton, l.ExitButton},
  };

  d.RestartClientWidth = kRestartClientWidth;
  d.RestartClientHeight = kRestartClientHeight;
  const RestartLayout r = ComputeRestartLayout(twipsX, twipsY, kExitButtonHeight);
  d.RestartFrame = r.Frame;
  d.RestartLabel = r.Message;
  d.RestartButton = r.ExitButton;
  return d;
}

void HandOverDesign(WindowsPort& windows) {
  windows.SetDesign(DesignWindows(windows.ScreenTwipsX(), windows.ScreenTwipsY()));
}

SplashPlacement PlaceSplash(int32_t screenWidth, int32_t screenHeight,
                            const std::optional<PixelRect>& picture, int32_t twipsY) {
  // Without a picture size from the port, the design size of 425 by 300 pixels is used.
  const int32_t width = picture ? picture->Width : kSplashPictureWidth;
  const int32_t height = picture ? picture->Height : kSplashPictureHeight;
  const SplashLayout l = ComputeSplashLayout(screenWidth, screenHeight, width, height, twipsY);
  SplashPlacement p;
  p.Window = {l.PixelLeft, l.PixelTop, l.WindowWidth, l.WindowHeight};
  // The banner's rect is relative to the window, directly under the picture.
  p.Banner = {0, l.BannerTop, l.BannerWidth, l.BannerHeight};
  return p;
}

void ShowSplash(WindowsPort& windows) {
  windows.ShowSplash(PlaceSplash(windows.ScreenWidth(), windows.ScreenHeight(),
                                 windows.SplashPictureSize(), windows.ScreenTwipsY()));
}

}  // namespace ordovan::ui

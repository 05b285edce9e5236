#include "ui/WindowDesign.h"

#include "core/Texts.h"
#include "ui/Layout.h"

namespace ordovan::ui {

WindowDesign DesignWindows(int32_t twipsX, int32_t twipsY) {
  WindowDesign d;
  d.ProgramTitle = tx::ProgramTitle;
  d.CheckCaption = tx::Caption;
  d.FrameCheck = tx::FrameCheck;
  d.FrameOperations = tx::FrameOperations;
  d.FrameErrors = tx::FrameErrors;
  d.ExitButton = tx::ExitButton;
  d.RestartCaption = tx::RestartCaption;
  d.SplashBanner = tx::SplashBanner;

  d.CheckClientWidth = kCheckClientWidth;
  d.CheckClientHeight = kCheckClientHeight;
  d.ListTabStop = kListTabStopTwips;
  const CheckLayout l = ComputeCheckLayout(true, true, twipsX, twipsY);
  d.CheckPlaces = {
      {Control::fraMutat, l.CheckFrame},         {Control::lstVerzio, l.CheckList},
      {Control::fraMuveletek, l.OperationsFrame}, {Control::lstMuveletek, l.OperationsList},
      {Control::fraHibak, l.ErrorsFrame},         {Control::lstHibak, l.ErrorsList},
      {Control::ProgressIndicator, l.Progress}, {Control::cmdKilepes, l.ExitButton},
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
  const int32_t width = picture ? picture->Width : kSplashPictureWidth;
  const int32_t height = picture ? picture->Height : kSplashPictureHeight;
  const SplashLayout l = ComputeSplashLayout(screenWidth, screenHeight, width, height, twipsY);
  SplashPlacement p;
  p.Window = {l.PixelLeft, l.PixelTop, l.WindowWidth, l.WindowHeight};
  p.Banner = {0, l.BannerTop, l.BannerWidth, l.BannerHeight};
  return p;
}

void ShowSplash(WindowsPort& windows) {
  windows.ShowSplash(PlaceSplash(windows.ScreenWidth(), windows.ScreenHeight(),
                                 windows.SplashPictureSize(), windows.ScreenTwipsY()));
}

}  // namespace ordovan::ui

#include "ui/WindowDesign.h"

#include "core/Texts.h"
#include "ui/Layout.h"

namespace ordovan::ui {

WindowDesign DesignWindows(int32_t nTwipsX, int32_t nTwipsY) {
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
  const CheckLayout l = ComputeCheckLayout(true, true, nTwipsX, nTwipsY);
  d.CheckPlaces = {
      {Control::CheckFrame, l.fraMutat},         {Control::CheckList, l.lstVerzio},
      {Control::OperationsFrame, l.fraMuveletek}, {Control::OperationsList, l.lstMuveletek},
      {Control::ErrorsFrame, l.fraHibak},         {Control::ErrorsList, l.lstHibak},
      {Control::Progress, l.Progress}, {Control::ExitButton, l.cmdKilepes},
  };

  d.RestartClientWidth = kRestartClientWidth;
  d.RestartClientHeight = kRestartClientHeight;
  const RestartLayout r = ComputeRestartLayout(nTwipsX, nTwipsY, kExitButtonHeight);
  d.RestartFrame = r.frmKeret;
  d.RestartLabel = r.lblUzenet;
  d.RestartButton = r.cmdKilepes;
  return d;
}

void HandOverDesign(WindowsPort& windows) {
  windows.SetDesign(DesignWindows(windows.ScreenTwipsX(), windows.ScreenTwipsY()));
}

SplashPlacement PlaceSplash(int32_t nScreenWidth, int32_t nScreenHeight,
                            const std::optional<PixelRect>& picture, int32_t nTwipsY) {
  const int32_t width = picture ? picture->Width : kSplashPictureWidth;
  const int32_t height = picture ? picture->Height : kSplashPictureHeight;
  const SplashLayout l = ComputeSplashLayout(nScreenWidth, nScreenHeight, width, height, nTwipsY);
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

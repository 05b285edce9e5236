// The windows port: message boxes and the program's windows.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ordovan {

// Message box flags (MessageBoxA).
constexpr uint32_t kMbOk = 0x0;
constexpr uint32_t kMbIconError = 0x10;     // MB_ICONHAND / MB_ICONERROR / critical
constexpr uint32_t kMbIconInformation = 0x40;  // MB_ICONASTERISK / MB_ICONINFORMATION

// Controls of the program's windows, addressed by the logic.
enum class Control {
  // the check window
  CheckFrame,
  CheckList,
  OperationsFrame,
  OperationsList,
  ErrorsFrame,
  ErrorsList,
  Progress,
  ExitButton,
  // the restart window
  RestartFrame,
  RestartMessage,
  RestartExitButton,
};

struct TwipsRect {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const TwipsRect&) const = default;
};

// What the progress control shows; the logic of the control decides it,
// the window draws it.
struct ProgressPaint {
  bool BarVisible = false;
  std::string Text;         // "37 %"
  TwipsRect Bar;            // within the control, twips
  TwipsRect Background;
  TwipsRect Label;
  bool Horizontal = true;
  uint32_t ForeColor = 0, BackColor = 0xFFFFFF, ProgressColor = 0;
  int32_t BorderStyle = 1, Appearance = 1;
};

struct PixelRect {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool operator==(const PixelRect&) const = default;
};

// The fixed look of the program's windows, decided by the logic and handed
// to the port before any window is made. Texts in UTF-8 (the windows draw
// them through the W APIs, so they show right whatever the code page);
// sizes and places in twips.
struct WindowDesign {
  std::string ProgramTitle;  // the caption of message boxes that name none
  std::string CheckCaption, FrameCheck, FrameOperations, FrameErrors, ExitButton;
  std::string RestartCaption, SplashBanner;
  int32_t CheckClientWidth = 0, CheckClientHeight = 0;
  // Where the check window's controls stand until the logic arranges them.
  std::vector<std::pair<Control, TwipsRect>> CheckPlaces;
  // Where the text after a TAB starts in the lists (the outcome column).
  int32_t ListTabStop = 0;
  int32_t RestartClientWidth = 0, RestartClientHeight = 0;
  // The restart window's frame, its label (relative to the frame) and button.
  TwipsRect RestartFrame, RestartLabel, RestartButton;
};

// The splash in pixels: the window on the screen, the banner in the window.
struct SplashPlacement {
  PixelRect Window, Banner;
  bool operator==(const SplashPlacement&) const = default;
};

class WindowsPort {
 public:
  // The windows' texts and sizes; called once, before anything else.
  virtual void SetDesign(const WindowDesign& design) = 0;
  virtual ~WindowsPort() = default;
  // Modal MessageBoxA-like box; texts in ANSI. An empty caption shows the
  // program's title.
  virtual int32_t MessageBox(const std::string& text, const std::string& caption,
                             uint32_t flags) = 0;
  // Screen twips per pixel, rounded (the Load event of the check window).
  virtual int32_t ScreenTwipsX() = 0;
  virtual int32_t ScreenTwipsY() = 0;

  // The check window and the restart window. A window may be made only when
  // it is first shown; what was set on it before shows then.
  virtual void SetCheckCaption(const std::string& caption) = 0;
  virtual void PlaceControl(Control control, const TwipsRect& rect) = 0;
  virtual void ShowControl(Control control, bool visible) = 0;
  virtual void EnableControl(Control control, bool enabled) = 0;
  virtual void AddListItem(Control list, const std::string& text) = 0;  // and select it
  virtual void RepaintControl(Control control) = 0;
  virtual void ShowCheckWindow() = 0;
  virtual void RepaintCheckWindow() = 0;
  virtual void PaintProgress(const ProgressPaint& paint) = 0;

  virtual void SetRestartText(const std::string& text) = 0;
  // Shows the restart window modally; returns when it closed without its
  // button (the button ends the program through the callback).
  virtual void ShowRestartWindowModal() = 0;

  // The screen in pixels, and the splash picture's own size in pixels
  // (none when the program carries no picture).
  virtual int32_t ScreenWidth() = 0;
  virtual int32_t ScreenHeight() = 0;
  virtual std::optional<PixelRect> SplashPictureSize() = 0;
  // The splash: shown modeless at its place; returns once it has painted.
  virtual void ShowSplash(const SplashPlacement& placement) = 0;

  // What the exit buttons do when clicked (set once by the logic).
  virtual void SetExitHandlers(std::function<void()> onCheckExit,
                               std::function<void()> onRestartExit) = 0;

  // Entered when the check window stays open: waits for the exit button,
  // whose click calls back into the logic on the caller's thread. Returns
  // when the windows are gone.
  //
  // The windows answer their messages during the whole run, whatever the
  // logic does meanwhile; nothing the user does to them calls into the
  // logic before the finish enables the exit button.
  virtual void RunMessageLoop() = 0;
};

}  // namespace ordovan

// The windows port of the in-memory machine: what the program's windows
// show, the message boxes with their scripted answers, and what the user
// does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/WindowsPort.h"
#include "sim/MachineCore.h"

namespace ordovan::sim {

struct MessageBoxRecord {
  std::string Text, Caption;
  uint32_t Flags = 0;
};

class FakeWindows : protected MachinePart, public WindowsPort {
 public:
  explicit FakeWindows(FakeMachine& machine) : MachinePart(machine) {}

  std::vector<MessageBoxRecord> messageBoxes;
  std::deque<int32_t> messageBoxAnswers;  // default answer 1 (IDOK)
  std::map<Control, std::vector<std::string>> listItems;
  std::map<Control, TwipsRect> placed;
  std::map<Control, bool> visible;
  std::map<Control, bool> enabled;
  std::map<Control, int32_t> repaints;
  int32_t windowRepaints = 0;
  std::string checkCaption;
  bool checkWindowShown = false;
  std::optional<WindowDesign> design;
  int32_t screenWidth = 1024, screenHeight = 768;
  std::optional<PixelRect> splashPicture = PixelRect{0, 0, 425, 300};
  bool splashShown = false;
  SplashPlacement splashPlacement;
  std::string restartText;
  int32_t restartShown = 0;
  size_t boxesBeforeRestart = 0;  // message boxes shown before the restart window
  bool messageLoopEntered = false;
  std::vector<ProgressPaint> progressPaints;
  // What the user does: press the restart window's button (default), and
  // press the check window's exit button once the message loop runs.
  bool pressRestartButton = true;
  bool pressExitInLoop = false;
  int32_t twipsX = 15, twipsY = 15;
  // Windows that waited for a person while this process held the repair
  // lock ("message box", "restart window", "check window").
  std::vector<std::string> windowsWithLockHeld;
  // What another process does while a window of this one waits for a
  // person (called with the window's name).
  std::function<void(const std::string& window)> whileWindowOpen;

  int32_t MessageBox(const std::string& text, const std::string& caption, uint32_t flags) override;
  int32_t ScreenTwipsX() override { return twipsX; }
  int32_t ScreenTwipsY() override { return twipsY; }
  void SetCheckCaption(const std::string& caption) override { checkCaption = caption; }
  void PlaceControl(Control control, const TwipsRect& rect) override { placed[control] = rect; }
  void ShowControl(Control control, bool v) override { visible[control] = v; }
  void EnableControl(Control control, bool e) override { enabled[control] = e; }
  void AddListItem(Control list, const std::string& text) override {
    listItems[list].push_back(text);
  }
  void RepaintControl(Control control) override { ++repaints[control]; }
  void ShowCheckWindow() override { checkWindowShown = true; }
  void RepaintCheckWindow() override { ++windowRepaints; }
  void PaintProgress(const ProgressPaint& paint) override { progressPaints.push_back(paint); }
  void SetRestartText(const std::string& text) override { restartText = text; }
  void ShowRestartWindowModal() override;
  void SetDesign(const WindowDesign& d) override { design = d; }
  int32_t ScreenWidth() override { return screenWidth; }
  int32_t ScreenHeight() override { return screenHeight; }
  std::optional<PixelRect> SplashPictureSize() override { return splashPicture; }
  void ShowSplash(const SplashPlacement& placement) override {
    splashShown = true;
    splashPlacement = placement;
  }
  void SetExitHandlers(std::function<void()> onCheckExit,
                       std::function<void()> onRestartExit) override;
  void RunMessageLoop() override;

 private:
  // A window that waits for a person: notes whether the lock was held.
  void WindowWaits(const std::string& window);

  std::function<void()> onCheckExit_, onRestartExit_;
};

}  // namespace ordovan::sim

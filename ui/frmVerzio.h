// The check window: its layout by run mode and the one way to report into
// its three lists. The window itself is drawn by the windows port.
#pragma once

#include <string>

#include "platform/Ports.h"
#include "ui/Layout.h"
#include "ui/VK_ProgressIndicator.h"

namespace ordovan {
class Run;
}

namespace ordovan::ui {

class frmVerzio {
 public:
  explicit frmVerzio(Run& run);

  // Load event: stores ScreenTwipsX / ScreenTwipsY in the run state and
  // loads the progress control with its saved properties. Runs once.
  void Load();

  // Caption and layout for the run's mode; disables cmdKilepes.
  void ArrangeControls();

  // Adds " " & text to the lists named by the non-empty arguments.
  void SendMessage(const std::string& sMessage, const std::string& sMuvelet,
                   const std::string& sError);

  // For the byte check: adds " " & name to lstVerzio, selects it and
  // repaints the whole window.
  void AddCheckEntry(const std::string& sName);
  void RepaintList(Control list);
  void Repaint();

  // The finish: enable the exit button, show the window, show lstHibak.
  void EnableExit();
  void Show();
  void ShowErrorList();

  VK_ProgressIndicator& Progress() { return progress_; }
  int32_t ExitButtonHeight() const { return kExitButtonHeight; }

 private:
  Run& run_;
  bool loaded_ = false;
  VK_ProgressIndicator progress_;
};

}  // namespace ordovan::ui

// The check window: its layout by run mode and the one way to report into
// its three lists. The window itself is drawn by the windows port.
#pragma once

#include <string>

#include "core/Run.h"
#include "platform/Ports.h"
#include "ui/Layout.h"
#include "ui/ProgressBar.h"

namespace ordovan::ui {

class CheckWindowView : public CheckWindow {
 public:
  explicit CheckWindowView(Run& run);

  // Load event: measures the screen's twips per pixel and loads the
  // progress control with its saved properties. Runs once.
  void Load() override;
  void ArrangeControls() override;
  void SendMessage(const std::string& message, const std::string& operation,
                   const std::string& error) override;
  void AddCheckEntry(const std::string& name) override;
  void RepaintList(Control list) override;
  void Repaint() override;
  void SetProgressMax(double maximum) override { progress_.SetMax(maximum); }
  void SetProgressValue(double value) override { progress_.SetValue(value); }
  void EnableExit() override;
  void Show() override;
  void ShowErrorList() override;

  ProgressBar& Progress() { return progress_; }
  int32_t ScreenTwipsX() const { return twipsX_; }
  int32_t ScreenTwipsY() const { return twipsY_; }

 private:
  Run& run_;
  bool loaded_ = false;
  int32_t twipsX_ = 15;
  int32_t twipsY_ = 15;
  ProgressBar progress_;
};

}  // namespace ordovan::ui

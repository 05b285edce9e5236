/*
 * Drives the check window through the windows port. Load measures the screen's twips per pixel
 * once and readies the progress bar. ArrangeControls lays out the controls for the run's verbose
 * and full-check mode, and the other methods fill the lists, repaint and finish. ArrangeControls
 * calls Load itself, so either may come first.
 */
#include "ui/CheckWindow.h"

#include "core/Texts.h"

namespace ordovan::ui {

CheckWindowView::CheckWindowView(Run& run) : run_(run) {}

void CheckWindowView::Load() {
  // Guards against a second Load, which would re-attach the bar and reset its range and value to
  // the stored ones.
  if (loaded_) return;
  loaded_ = true;
  WindowsPort& w = run_.platform.windows;
  twipsX_ = w.ScreenTwipsX();
  twipsY_ = w.ScreenTwipsY();
  // Attached before ReadProperties so that the paint ReadProperties emits already reaches the port
  // and uses the measured twips.
  progress_.Attach([&w](const ProgressPaint& p) { w.PaintProgress(p); }, twipsX_, twipsY_);
  // The window's instance is stored with a white background and the
  // window's own font; everything else at the control's defaults.
  PropertyBag bag;
  bag.Numbers["BackColor"] = 0xFFFFFF;
  // Only BackColor is stored, so Min and Value read 0, Max 100, Appearance and BorderStyle 1, and
  // the other colours 0.
  progress_.ReadProperties(bag, FontSpec{"Arial", 10.8, false, 238});
}

void CheckWindowView::ArrangeControls() {
  Load();
  WindowsPort& w = run_.platform.windows;
  const bool full = run_.setup.FullCheck;
  w.SetCheckCaption(run_.Text(full ? tx::CaptionFull : tx::Caption));

  const CheckLayout l = ComputeCheckLayout(run_.state.Verbose, full, twipsX_, twipsY_);
  if (l.ShowCheckList) {
    w.PlaceControl(Control::CheckFrame, l.CheckFrame);
    w.PlaceControl(Control::CheckList, l.CheckList);
  }
  if (l.ShowOperations) {
    w.PlaceControl(Control::OperationsFrame, l.OperationsFrame);
    w.PlaceControl(Control::OperationsList, l.OperationsList);
  }
  w.PlaceControl(Control::ErrorsFrame, l.ErrorsFrame);
  w.PlaceControl(Control::ErrorsList, l.ErrorsList);
  w.ShowControl(Control::CheckFrame, l.ShowCheckList);
  w.ShowControl(Control::OperationsFrame, l.ShowOperations);
  if (l.ShowProgress) {
    w.PlaceControl(Control::Progress, l.Progress);
    w.ShowControl(Control::Progress, true);
    // The bar is resized after its rect is placed, so its bar and text geometry follow the new
    // size in twips.
    progress_.Resize(l.Progress.Width, l.Progress.Height);
  } else {
    w.ShowControl(Control::Progress, false);
  }
  w.PlaceControl(Control::ExitButton, l.ExitButton);
  w.EnableControl(Control::ExitButton, false);
}

void CheckWindowView::SendMessage(const std::string& message, const std::string& operation,
                            const std::string& error) {
  WindowsPort& w = run_.platform.windows;
  // The check list takes messages only in a verbose run that is not a full check; operations and
  // errors go in whenever they are non-empty.
  if (!message.empty() && run_.state.Verbose && !run_.setup.FullCheck) {
    w.AddListItem(Control::CheckList, " " + message);
    w.RepaintControl(Control::CheckList);
  }
  if (!operation.empty()) {
    w.AddListItem(Control::OperationsList, " " + operation);
    w.RepaintControl(Control::OperationsList);
  }
  if (!error.empty()) {
    // Shown at the window's next repaint, not now.
    w.AddListItem(Control::ErrorsList, " " + error);
    run_.tally.ErrorWasReported();
  }
}

void CheckWindowView::AddCheckEntry(const std::string& name) {
  run_.platform.windows.AddListItem(Control::CheckList, " " + name);
  // The whole window is repainted after each entry, not only the list.
  Repaint();
}

void CheckWindowView::RepaintList(Control list) { run_.platform.windows.RepaintControl(list); }

void CheckWindowView::Repaint() { run_.platform.windows.RepaintCheckWindow(); }

void CheckWindowView::EnableExit() { run_.platform.windows.EnableControl(Control::ExitButton, true); }

void CheckWindowView::Show() { run_.platform.windows.ShowCheckWindow(); }

void CheckWindowView::ShowErrorList() { run_.platform.windows.ShowControl(Control::ErrorsList, true); }

}  // namespace ordovan::ui

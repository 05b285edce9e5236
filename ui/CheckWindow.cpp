#include "ui/CheckWindow.h"

#include "core/Texts.h"

namespace ordovan::ui {

CheckWindowView::CheckWindowView(Run& run) : run_(run) {}

void CheckWindowView::Load() {
  if (loaded_) return;
  loaded_ = true;
  WindowsPort& w = run_.platform.windows;
  run_.state.ScreenTwipsX = w.ScreenTwipsX();
  run_.state.ScreenTwipsY = w.ScreenTwipsY();
  progress_.Attach([&w](const ProgressPaint& p) { w.PaintProgress(p); }, run_.state.ScreenTwipsX,
                   run_.state.ScreenTwipsY);
  // The window's instance is stored with a white background and the
  // window's own font; everything else at the control's defaults.
  PropertyBag bag;
  bag.Numbers["BackColor"] = 0xFFFFFF;
  progress_.ReadProperties(bag, FontSpec{"Arial", 10.8, false, 238});
}

void CheckWindowView::ArrangeControls() {
  Load();
  WindowsPort& w = run_.platform.windows;
  const RunState& st = run_.state;
  w.SetCheckCaption(run_.Text(st.FullCheck ? tx::CaptionFull : tx::Caption));

  const CheckLayout l = ComputeCheckLayout(st.Verbose, st.FullCheck, st.ScreenTwipsX,
                                           st.ScreenTwipsY);
  if (l.ShowCheckList) {
    w.PlaceControl(Control::fraMutat, l.CheckFrame);
    w.PlaceControl(Control::lstVerzio, l.CheckList);
  }
  if (l.ShowOperations) {
    w.PlaceControl(Control::fraMuveletek, l.OperationsFrame);
    w.PlaceControl(Control::lstMuveletek, l.OperationsList);
  }
  w.PlaceControl(Control::fraHibak, l.ErrorsFrame);
  w.PlaceControl(Control::lstHibak, l.ErrorsList);
  w.ShowControl(Control::fraMutat, l.ShowCheckList);
  w.ShowControl(Control::fraMuveletek, l.ShowOperations);
  if (l.ShowProgress) {
    w.PlaceControl(Control::ProgressIndicator, l.Progress);
    w.ShowControl(Control::ProgressIndicator, true);
    progress_.Resize(l.Progress.Width, l.Progress.Height);
  } else {
    w.ShowControl(Control::ProgressIndicator, false);
  }
  w.PlaceControl(Control::cmdKilepes, l.ExitButton);
  w.EnableControl(Control::cmdKilepes, false);
}

void CheckWindowView::SendMessage(const std::string& message, const std::string& operation,
                            const std::string& error) {
  WindowsPort& w = run_.platform.windows;
  RunState& st = run_.state;
  if (!message.empty() && st.Verbose && !st.FullCheck) {
    w.AddListItem(Control::lstVerzio, " " + message);
    w.RepaintControl(Control::lstVerzio);
  }
  if (!operation.empty()) {
    w.AddListItem(Control::lstMuveletek, " " + operation);
    w.RepaintControl(Control::lstMuveletek);
  }
  if (!error.empty()) {
    // Shown at the window's next repaint, not now.
    w.AddListItem(Control::lstHibak, " " + error);
    st.ErrorReported = true;
  }
}

void CheckWindowView::AddCheckEntry(const std::string& name) {
  run_.platform.windows.AddListItem(Control::lstVerzio, " " + name);
  Repaint();
}

void CheckWindowView::RepaintList(Control list) { run_.platform.windows.RepaintControl(list); }

void CheckWindowView::Repaint() { run_.platform.windows.RepaintCheckWindow(); }

void CheckWindowView::EnableExit() { run_.platform.windows.EnableControl(Control::cmdKilepes, true); }

void CheckWindowView::Show() { run_.platform.windows.ShowCheckWindow(); }

void CheckWindowView::ShowErrorList() { run_.platform.windows.ShowControl(Control::lstHibak, true); }

}  // namespace ordovan::ui

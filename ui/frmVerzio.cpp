/*
 * Drives the check window through the windows port and keeps the measured twips per pixel in the
 * shared run state. Load runs once and is called by ArrangeControls. ArrangeControls sets the
 * caption, places, shows and hides the controls for the run's mode, and disables the exit button.
 * The other methods add list entries, repaint and finish the window.
 */
#include "ui/frmVerzio.h"

#include "core/Texts.h"

namespace ordovan::ui {

frmVerzio::frmVerzio(Run& run) : run_(run) {}

void frmVerzio::Load() {
  if (loaded_) return;
  loaded_ = true;
  WindowsPort& w = run_.platform.windows;
  // Written to the run state, from which ArrangeControls reads them back for the layout.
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

void frmVerzio::ArrangeControls() {
  // Load comes first, so the twips are in the run state before the layout reads them.
  Load();
  WindowsPort& w = run_.platform.windows;
  const RunState& st = run_.state;
  w.SetCheckCaption(run_.Text(st.FullCheck ? tx::CaptionFull : tx::Caption));

  const CheckLayout l = ComputeCheckLayout(st.Verbose, st.FullCheck, st.ScreenTwipsX,
                                           st.ScreenTwipsY);
  if (l.ShowMutat) {
    w.PlaceControl(Control::CheckFrame, l.fraMutat);
    w.PlaceControl(Control::CheckList, l.lstVerzio);
  }
  if (l.ShowMuveletek) {
    w.PlaceControl(Control::OperationsFrame, l.fraMuveletek);
    w.PlaceControl(Control::OperationsList, l.lstMuveletek);
  }
  w.PlaceControl(Control::ErrorsFrame, l.fraHibak);
  w.PlaceControl(Control::ErrorsList, l.lstHibak);
  // Only the check and operations frames follow the mode; the errors frame and the exit button are
  // placed in every mode.
  w.ShowControl(Control::CheckFrame, l.ShowMutat);
  w.ShowControl(Control::OperationsFrame, l.ShowMuveletek);
  if (l.ShowProgress) {
    w.PlaceControl(Control::Progress, l.Progress);
    w.ShowControl(Control::Progress, true);
    progress_.Resize(l.Progress.Width, l.Progress.Height);
  } else {
    w.ShowControl(Control::Progress, false);
  }
  w.PlaceControl(Control::ExitButton, l.cmdKilepes);
  // The button stays disabled until EnableExit is called.
  w.EnableControl(Control::ExitButton, false);
}

void frmVerzio::SendMessage(const std::string& sMessage, const std::string& sMuvelet,
                            const std::string& sError) {
  WindowsPort& w = run_.platform.windows;
  RunState& st = run_.state;
  // Messages reach the check list only in a verbose run that is not a full check; operation and
  // error texts are added whenever they are non-empty.
  if (!sMessage.empty() && st.Verbose && !st.FullCheck) {
    w.AddListItem(Control::CheckList, " " + sMessage);
    w.RepaintControl(Control::CheckList);
  }
  if (!sMuvelet.empty()) {
    w.AddListItem(Control::OperationsList, " " + sMuvelet);
    w.RepaintControl(Control::OperationsList);
  }
  if (!sError.empty()) {
    // Shown at the window's next repaint, not now.
    w.AddListItem(Control::ErrorsList, " " + sError);
    // The flag is only ever set here, so one error marks the whole run.
    st.ErrorReported = true;
  }
}

void frmVerzio::AddCheckEntry(const std::string& sName) {
  run_.platform.windows.AddListItem(Control::CheckList, " " + sName);
  // The whole window is repainted after each entry, not only the list.
  Repaint();
}

void frmVerzio::RepaintList(Control list) { run_.platform.windows.RepaintControl(list); }

void frmVerzio::Repaint() { run_.platform.windows.RepaintCheckWindow(); }

void frmVerzio::EnableExit() { run_.platform.windows.EnableControl(Control::ExitButton, true); }

void frmVerzio::Show() { run_.platform.windows.ShowCheckWindow(); }

void frmVerzio::ShowErrorList() { run_.platform.windows.ShowControl(Control::ErrorsList, true); }

}  // namespace ordovan::ui

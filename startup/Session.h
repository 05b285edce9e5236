// A run together with its check window: what WinMain, the tests and the
// lint's dry run build to run the program's logic.
#pragma once

#include "core/Run.h"
#include "startup/Unattended.h"
#include "ui/CheckWindow.h"

namespace ordovan {

namespace detail {
// The machine's ports with the windows port behind the unattended gate;
// a base of Session, so that it exists before the run that refers to it.
struct GatedPlatform {
  explicit GatedPlatform(Platform& p)
      : gate(p.windows),
        platform{p.machine,   p.clock,   p.security, p.locks,      p.files,
                 p.registry,  p.versions, p.processes, p.toolkit, p.protection,
                 p.links,     gate} {}
  GatedWindows gate;
  Platform platform;
};
}  // namespace detail

class Session : private detail::GatedPlatform, public Run {
 public:
  explicit Session(Platform& machine)
      : detail::GatedPlatform(machine), Run(detail::GatedPlatform::platform), window_(*this) {
    gate.Attach(*this);
    AttachCheckWindow(window_);
    // The first thing a run learns: where it runs from, and so where the
    // product's files lie. Asked once; nothing moves the program meanwhile.
    Prepare([&machine](RunSetup& setup) {
      setup.Paths = ProductPathsOf(machine.machine.ModulePath());
    });
  }
  ui::CheckWindowView& Window() { return window_; }

 private:
  ui::CheckWindowView window_;
};

}  // namespace ordovan

// A run together with its check window: what WinMain, the tests and the
// lint's dry run build to run the program's logic.
#pragma once

#include "core/Run.h"
#include "ui/frmVerzio.h"

namespace ordovan {

class Session : public Run {
 public:
  explicit Session(Platform& platform) : Run(platform), window_(*this) {
    AttachCheckWindow(window_);
  }
  ui::frmVerzio& Window() { return window_; }

 private:
  ui::frmVerzio window_;
};

}  // namespace ordovan

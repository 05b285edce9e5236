#include "ui/ProgressBar.h"

#include "ui/Layout.h"

namespace ordovan::ui {

namespace {

// Built into the control's parts: blue bar on white, black text, 3-D single
// frame.
constexpr uint32_t kBuiltInBar = 0xFF0000;
constexpr uint32_t kWhite = 0xFFFFFF;

double Number(const PropertyBag& bag, const char* key, double fallback) {
  auto it = bag.Numbers.find(key);
  return it == bag.Numbers.end() ? fallback : it->second;
}

bool SamePaint(const ProgressPaint& a, const ProgressPaint& b) {
  return a.BarVisible == b.BarVisible && a.Text == b.Text && a.Bar == b.Bar &&
         a.Background == b.Background && a.Label == b.Label && a.Horizontal == b.Horizontal &&
         a.ForeColor == b.ForeColor && a.BackColor == b.BackColor &&
         a.ProgressColor == b.ProgressColor && a.BorderStyle == b.BorderStyle &&
         a.Appearance == b.Appearance;
}

}  // namespace

ProgressBar::ProgressBar() {
  paint_.ForeColor = kBuiltInBar;
  paint_.BackColor = kWhite;
  paint_.ProgressColor = 0;
  paint_.Appearance = 1;
  paint_.BorderStyle = 1;
  paint_.BarVisible = false;
}

void ProgressBar::Attach(std::function<void(const ProgressPaint&)> sink, int32_t x,
                                  int32_t y) {
  sink_ = std::move(sink);
  twipsX_ = x > 0 ? x : 15;
  twipsY_ = y > 0 ? y : 15;
  lastEmitted_.reset();
}

void ProgressBar::ReadProperties(const PropertyBag& bag, const FontSpec& containerFont) {
  // Taken as stored: the range checks are for callers, not for the store.
  min_ = Number(bag, "Min", 0);
  max_ = Number(bag, "Max", 100);
  value_ = Number(bag, "Value", 0);
  orientation_ = static_cast<int32_t>(Number(bag, "Orientation", 0));
  Layout();
  paint_.ForeColor = static_cast<uint32_t>(Number(bag, "ForeColor", 0));
  paint_.BackColor = static_cast<uint32_t>(Number(bag, "BackColor", 0));
  paint_.ProgressColor = static_cast<uint32_t>(Number(bag, "ProgressColor", 0));
  paint_.Appearance = static_cast<int16_t>(Number(bag, "Appearance", 1));
  paint_.BorderStyle = static_cast<int16_t>(Number(bag, "BorderStyle", 1));
  font_ = bag.Font.value_or(containerFont);
  RedrawBar();
  Emit();
}

// --------------------------------------------------------------- properties

void ProgressBar::SetValue(double x) {
  if (x < min_ || x > max_) return;  // refused silently
  value_ = x;
  RedrawBar();
}

void ProgressBar::SetMax(double x) {
  if (x < min_ || x < value_) return;
  max_ = x;
  SetValue(min_);  // a new range starts again from the bottom
  RedrawBar();
}

// ------------------------------------------------------------ layout, paint

void ProgressBar::Resize(int32_t w, int32_t h) {
  width_ = w;
  height_ = h;
  Layout();
}

void ProgressBar::Layout() {
  const int32_t px = twipsX_, py = twipsY_;
  const int32_t W = width_, H = height_;
  if (W <= 40 * px) return;  // too narrow to lay out at all
  paint_.BarVisible = false;
  const bool horizontal = orientation_ == 0;
  paint_.Horizontal = horizontal;
  if (paint_.BorderStyle != 0) {
    paint_.Background = {2 * px, 2 * py, W - 4 * px, H - 4 * py};
    paint_.Bar = horizontal ? TwipsRect{2 * px, 2 * py, 0, H - 3 * py}
                            : TwipsRect{2 * px, 2 * py, W - 4 * px, 0};
  } else {
    paint_.Background = {0, 0, W, H};
    paint_.Bar = horizontal ? TwipsRect{0, 0, 0, H} : TwipsRect{0, 0, W, 0};
  }
  // The text is drawn centred in the whole frame, so it stays centred
  // whatever its length.
  paint_.Label = {0, 0, W, H};
  RedrawBar();
  Emit();
}

void ProgressBar::RedrawBar() {
  const bool wasVisible = paint_.BarVisible;
  if (value_ > min_) paint_.BarVisible = true;  // the redraw never hides it
  if (!(min_ < max_)) {
    Emit();
    return;
  }
  const double span = max_ - min_;
  const double F = (value_ - min_) / span;
  const int32_t P = RoundHalfEven(100.0 * (value_ - min_) / span);
  if (P == lastPercent_ && value_ != max_) {
    // The same percent: the picture moved only if the bar just appeared
    // (every other change of the picture was handed on by its setter).
    // The byte check comes here for every block, so nothing more is done.
    if (paint_.BarVisible != wasVisible || !lastEmitted_) Emit();
    return;
  }
  lastPercent_ = P;
  paint_.Text = std::to_string(P) + " %";
  paint_.Horizontal = orientation_ == 0;
  const bool reduce = paint_.BorderStyle == 1;
  if (paint_.Horizontal) {
    int32_t w = RoundHalfEven(width_ * F);
    if (w > 4 * twipsX_ && reduce) w -= 4 * twipsX_;
    paint_.Bar.Width = w;
  } else {
    int32_t h = RoundHalfEven(height_ * F);
    if (h > 4 * twipsY_ && reduce) h -= 4 * twipsY_;
    paint_.Bar.Height = h;
  }
  ++redraws_;
  Emit();
}

// Hands the picture to the window only when it differs from what was drawn.
void ProgressBar::Emit() {
  if (lastEmitted_ && SamePaint(*lastEmitted_, paint_)) return;
  lastEmitted_ = paint_;
  if (sink_) sink_(paint_);
}

}  // namespace ordovan::ui

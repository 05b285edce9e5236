// The program's own progress bar: a range, a position, a bar and a centred
// "P %" text. This class decides what to draw and when; the windows port
// draws it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/Ports.h"

namespace ordovan::ui {

struct FontSpec {
  std::string Name = "Arial";
  double Size = 12.0;
  bool Bold = true;
  int32_t Charset = 0;
  bool operator==(const FontSpec&) const = default;
};

// The container's stored properties: numeric keys ("Min", "Max", "Value",
// "Orientation", "ForeColor", "BackColor", "ProgressColor", "Appearance",
// "BorderStyle") and the font. A missing key reads as its default.
struct PropertyBag {
  std::map<std::string, double> Numbers;
  std::optional<FontSpec> Font;
};

class ProgressBar {
 public:
  ProgressBar();

  // Where the paints go, and the screen's twips per pixel.
  void Attach(std::function<void(const ProgressPaint&)> sink, int32_t twipsX, int32_t twipsY);

  // Loading saved properties; containerFont stands for a missing "Font".
  void ReadProperties(const PropertyBag& bag, const FontSpec& containerFont);

  double Min() const { return min_; }
  double Max() const { return max_; }
  double Value() const { return value_; }
  int32_t Orientation() const { return orientation_; }
  uint32_t ForeColor() const { return paint_.ForeColor; }
  uint32_t BackColor() const { return paint_.BackColor; }
  uint32_t ProgressColor() const { return paint_.ProgressColor; }
  int32_t Appearance() const { return paint_.Appearance; }
  int32_t BorderStyle() const { return paint_.BorderStyle; }
  const FontSpec& Font() const { return font_; }

  // A new range starts again from Min; a maximum below Min or the value is
  // refused.
  void SetMax(double maximum);
  // A value outside the range is refused.
  void SetValue(double value);

  // Lays the control out for its size in twips (every resize).
  void Resize(int32_t widthTwips, int32_t heightTwips);

  const ProgressPaint& Paint() const { return paint_; }
  int32_t LastPercent() const { return lastPercent_; }
  // How often the bar and the text were drawn anew.
  int32_t RedrawCount() const { return redraws_; }

 private:
  void Layout();
  void RedrawBar();
  void Emit();

  double min_ = 0, max_ = 100, value_ = 0;
  int32_t orientation_ = 0;
  int32_t lastPercent_ = -1;
  int32_t width_ = 0, height_ = 0;
  int32_t twipsX_ = 15, twipsY_ = 15;
  int32_t redraws_ = 0;
  FontSpec font_;
  ProgressPaint paint_;
  std::optional<ProgressPaint> lastEmitted_;
  std::function<void(const ProgressPaint&)> sink_;
};

}  // namespace ordovan::ui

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

// The container's property store: numeric keys ("Min", "Max", "Value",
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
  // The Resize event.
  void OnResize(std::function<void()> handler) { resizeHandler_ = std::move(handler); }

  // ---- lifecycle handlers of the container
  // First placement on a form: the built-in defaults.
  void InitProperties();
  // Loading saved properties; containerFont stands for a missing "Font".
  void ReadProperties(const PropertyBag& bag, const FontSpec& containerFont);
  // Saving: a property equal to its default is left out.
  PropertyBag WriteProperties(const FontSpec& containerFont) const;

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

  void SetMin(double minimum);
  void SetMax(double maximum);
  void SetValue(double value);
  // Value given as text: a text that is not a number counts as 0.
  void SetValueText(const std::string& value);
  void SetOrientation(int32_t orientation);
  void SetBorderStyle(int32_t borderStyle);
  void SetAppearance(int32_t appearance);
  void SetForeColor(uint32_t color);
  void SetBackColor(uint32_t color);
  void SetProgressColor(uint32_t color);
  void SetFont(const FontSpec& font);

  // Lays the control out for its size in twips (every resize).
  void Resize(int32_t widthTwips, int32_t heightTwips);

  const ProgressPaint& Paint() const { return paint_; }
  int32_t LastPercent() const { return lastPercent_; }
  // How often the bar and the text were drawn anew.
  int32_t RedrawCount() const { return redraws_; }
  int32_t ResizeEvents() const { return resizeEvents_; }
  // How often a property was reported changed to the container.
  int32_t PropertyChanges() const { return propertyChanges_; }

  // A variant's number: text that is not a number, or nothing, gives 0.
  static double ToDouble(const std::string& text);

 private:
  void Layout();
  void RedrawBar();
  void Emit();

  double min_ = 0, max_ = 100, value_ = 0;
  int32_t orientation_ = 0;
  int32_t lastPercent_ = -1;
  int32_t width_ = 0, height_ = 0;
  int32_t twipsX_ = 15, twipsY_ = 15;
  int32_t redraws_ = 0, resizeEvents_ = 0, propertyChanges_ = 0;
  FontSpec font_;
  ProgressPaint paint_;
  std::optional<ProgressPaint> lastEmitted_;
  std::function<void(const ProgressPaint&)> sink_;
  std::function<void()> resizeHandler_;
};

}  // namespace ordovan::ui

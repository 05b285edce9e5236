// The progress control: range rules, the percentage, when it draws, layout.
#include <gtest/gtest.h>

#include <vector>

#include "ui/ProgressBar.h"

namespace ordovan::ui {
namespace {

// A control as the check window holds it: 1646 x 444 twips at 15 twips per
// pixel, the paints it sends recorded.
struct Bar {
  ProgressBar c;
  std::vector<ProgressPaint> paints;
  explicit Bar(int32_t w = 1646, int32_t h = 444) {
    c.Attach([this](const ProgressPaint& p) { paints.push_back(p); }, 15, 15);
    c.Resize(w, h);
  }
};

TEST(ProgressRange, CreationDefaults) {
  ProgressBar c;
  EXPECT_EQ(c.Min(), 0);
  EXPECT_EQ(c.Max(), 100);
  EXPECT_EQ(c.Value(), 0);
  EXPECT_EQ(c.Orientation(), 0);
  EXPECT_EQ(c.LastPercent(), -1);
  EXPECT_EQ(c.ForeColor(), 0xFF0000u);  // built-in blue bar
  EXPECT_EQ(c.BackColor(), 0xFFFFFFu);
  EXPECT_EQ(c.BorderStyle(), 1);
  EXPECT_EQ(c.Appearance(), 1);
}

TEST(ProgressRange, ValuesOutsideTheRangeAreRefused) {
  Bar b;
  b.c.SetValue(40);
  for (double v : {-1.0, -0.001, 100.001, 1e9}) {
    b.c.SetValue(v);
    EXPECT_EQ(b.c.Value(), 40) << v;
  }
  b.c.SetValue(0);
  EXPECT_EQ(b.c.Value(), 0);
  b.c.SetValue(100);
  EXPECT_EQ(b.c.Value(), 100);
}

TEST(ProgressRange, MaxResetsValueAndCannotDropBelowIt) {
  Bar b;
  b.c.SetValue(60);
  b.c.SetMax(50);  // below the current value: refused
  EXPECT_EQ(b.c.Max(), 100);
  EXPECT_EQ(b.c.Value(), 60);
  b.c.SetMax(200);
  EXPECT_EQ(b.c.Max(), 200);
  EXPECT_EQ(b.c.Value(), 0);  // starts again from Min
  b.c.SetMax(-5);  // below Min
  EXPECT_EQ(b.c.Max(), 200);
  // The caller's way to start a smaller range: Value to Min first.
  b.c.SetValue(150);
  b.c.SetValue(0);
  b.c.SetMax(10);
  EXPECT_EQ(b.c.Max(), 10);
}

TEST(ProgressPercent, HalvesToEvenOnARangeOf10000) {
  const struct { double value; const char* text; } cases[] = {
      {0, "0 %"},   {50, "0 %"},   {51, "1 %"},     {149, "1 %"},   {150, "2 %"},
      {250, "2 %"}, {350, "4 %"},  {3749, "37 %"},  {9950, "100 %"}, {10000, "100 %"},
  };
  for (const auto& c : cases) {
    Bar b;
    b.c.SetMax(10000);
    b.c.SetValue(c.value);
    EXPECT_EQ(b.c.Paint().Text, c.text) << c.value;
  }
}

TEST(ProgressPercent, NonZeroMinMeasuresFromMin) {
  Bar b;
  PropertyBag stored;
  stored.Numbers = {{"Min", 100}, {"Max", 300}, {"Value", 150}};
  b.c.ReadProperties(stored, FontSpec{});
  EXPECT_EQ(b.c.Paint().Text, "25 %");
  b.c.SetValue(50);  // below Min: refused
  EXPECT_EQ(b.c.Value(), 150);
  b.c.SetValue(200);
  EXPECT_EQ(b.c.Paint().Text, "50 %");
  b.c.SetValue(300);
  EXPECT_EQ(b.c.Paint().Text, "100 %");
}

TEST(ProgressRedraw, OnlyWhenTheWholePercentChanges) {
  Bar b;
  b.c.SetMax(10000);
  const int32_t before = b.c.RedrawCount();
  const size_t paints = b.paints.size();
  for (int v = 1; v <= 49; ++v) b.c.SetValue(v);
  EXPECT_EQ(b.c.RedrawCount(), before);
  // Only the bar's becoming visible reached the window, and it did.
  ASSERT_EQ(b.paints.size(), paints + 1);
  EXPECT_TRUE(b.paints.back().BarVisible);
  EXPECT_EQ(b.paints.back().Text, "0 %");
  b.c.SetValue(51);
  EXPECT_EQ(b.c.RedrawCount(), before + 1);
  EXPECT_EQ(b.c.LastPercent(), 1);
}

TEST(ProgressRedraw, AtMostAboutAHundredPerRange) {
  for (double max : {101.0, 4096.0 * 3, 1e6}) {
    Bar b;
    b.c.SetMax(max);
    const int32_t before = b.c.RedrawCount();
    const size_t paints = b.paints.size();
    for (double v = 0; v <= max; v += (max > 1e5 ? 37 : 1)) b.c.SetValue(v);
    b.c.SetValue(max);
    EXPECT_LE(b.c.RedrawCount() - before, 102) << max;
    EXPECT_LE(b.paints.size() - paints, 103u) << max;
    EXPECT_EQ(b.c.Paint().Text, "100 %");
  }
}

TEST(ProgressRedraw, ReachingMaxAlwaysDraws) {
  Bar b;
  b.c.SetMax(1000);
  b.c.SetValue(999);  // 99.9 -> 100 %
  const int32_t n = b.c.RedrawCount();
  b.c.SetValue(1000);
  EXPECT_EQ(b.c.RedrawCount(), n + 1);
}

TEST(ProgressRedraw, EmptyRangeDrawsNothing) {
  Bar b;
  b.c.SetValue(0);
  b.c.SetMax(0);  // Min = Max = 0
  const int32_t n = b.c.RedrawCount();
  b.c.SetValue(0);
  EXPECT_EQ(b.c.RedrawCount(), n);
}

TEST(ProgressBar, WidthFollowsTheFractionInsideTheBorder) {
  // 1646 twips wide: 100 % is W - 4 px = 1586, ending 2 px inside the right edge.
  const struct { double value; int32_t width; } cases[] = {
      {100, 1586}, {50, 823 - 60}, {0, 0},
      {3, 49},   // 1646 * 0.03 = 49.38 -> 49 twips, not more than 4 px: kept
      {4, 6},    // 65.84 -> 66 twips, more than 4 px: 66 - 60
  };
  for (const auto& c : cases) {
    Bar b;
    b.c.SetValue(c.value == 0 ? 1 : 0);
    b.c.SetValue(c.value);
    EXPECT_EQ(b.c.Paint().Bar.Width, c.width) << c.value;
    EXPECT_EQ(b.c.Paint().Bar.Left, 30);
    EXPECT_EQ(b.c.Paint().Bar.Top, 30);
    EXPECT_EQ(b.c.Paint().Bar.Height, 444 - 45);  // H - 3 px
  }
}

// A control stored without a border, laid out as the check window does:
// its properties first, then its size.
TEST(ProgressBar, WithoutBorderTheBarFillsTheWholeControl) {
  PropertyBag stored;
  stored.Numbers["BorderStyle"] = 0;
  Bar b;
  b.c.ReadProperties(stored, FontSpec{});
  b.c.Resize(1646, 444);
  EXPECT_EQ(b.c.Paint().Background, (TwipsRect{0, 0, 1646, 444}));
  b.c.SetValue(100);
  EXPECT_EQ(b.c.Paint().Bar, (TwipsRect{0, 0, 1646, 444}));
}

TEST(ProgressBar, VerticalGrowsDownwards) {
  ProgressBar c;
  c.Attach(nullptr, 15, 15);
  PropertyBag stored;
  stored.Numbers["Orientation"] = 1;
  c.ReadProperties(stored, FontSpec{});
  c.Resize(900, 3000);
  EXPECT_EQ(c.Paint().Bar, (TwipsRect{30, 30, 900 - 60, 0}));
  c.SetValue(50);
  EXPECT_FALSE(c.Paint().Horizontal);
  EXPECT_EQ(c.Paint().Bar, (TwipsRect{30, 30, 840, 1500 - 60}));
}

TEST(ProgressBar, VisibleOnceValuePassesMinAndHiddenByLayout) {
  Bar b;
  EXPECT_FALSE(b.c.Paint().BarVisible);
  b.c.SetValue(10);
  EXPECT_TRUE(b.c.Paint().BarVisible);
  b.c.SetValue(0);  // the redraw never hides it
  EXPECT_TRUE(b.c.Paint().BarVisible);
  b.c.Resize(1646, 444);
  EXPECT_FALSE(b.c.Paint().BarVisible);
}

TEST(ProgressLayout, BorderInsets) {
  ProgressBar c;
  c.Attach(nullptr, 15, 15);
  c.Resize(1646, 444);
  EXPECT_EQ(c.Paint().Background, (TwipsRect{30, 30, 1646 - 60, 444 - 60}));
  EXPECT_EQ(c.Paint().Label, (TwipsRect{0, 0, 1646, 444}));
  EXPECT_EQ(c.Paint().Text, "0 %");  // the first layout always draws
}

TEST(ProgressLayout, FortyPixelsOrNarrowerIsNeverLaidOut) {
  ProgressBar c;
  std::vector<ProgressPaint> paints;
  c.Attach([&](const ProgressPaint& p) { paints.push_back(p); }, 15, 15);
  c.Resize(600, 444);  // exactly 40 px
  EXPECT_TRUE(paints.empty());
  EXPECT_EQ(c.LastPercent(), -1);
  c.Resize(615, 444);
  EXPECT_FALSE(paints.empty());
  EXPECT_EQ(c.LastPercent(), 0);
}

TEST(ProgressProperties, LoadedAsStoredWithTheContainersFontForAMissingOne) {
  const FontSpec form{"Arial", 10.8, false, 238};
  ProgressBar c;
  c.Attach(nullptr, 15, 15);
  PropertyBag in;
  in.Numbers["BackColor"] = 0xFFFFFF;
  c.ReadProperties(in, form);
  // The check window's instance: black bar on white, black text, 3-D frame.
  EXPECT_EQ(c.ForeColor(), 0u);
  EXPECT_EQ(c.BackColor(), 0xFFFFFFu);
  EXPECT_EQ(c.ProgressColor(), 0u);
  EXPECT_EQ(c.Appearance(), 1);
  EXPECT_EQ(c.BorderStyle(), 1);
  EXPECT_EQ(c.Font(), form);

  // Stored values are taken without the range checks.
  PropertyBag odd;
  odd.Numbers = {{"Min", 5}, {"Max", 3}, {"Value", 9}, {"Orientation", 2}};
  c.ReadProperties(odd, form);
  EXPECT_EQ(c.Min(), 5);
  EXPECT_EQ(c.Max(), 3);
  EXPECT_EQ(c.Value(), 9);
  EXPECT_EQ(c.Orientation(), 2);
}

}  // namespace
}  // namespace ordovan::ui

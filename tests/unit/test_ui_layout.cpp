// Layout arithmetic of the check, restart and splash windows.
#include <gtest/gtest.h>

#include "ui/Layout.h"
#include "ui/WindowDesign.h"

namespace ordovan::ui {
namespace {

TEST(UiRounding, HalvesGoToTheEvenNumber) {
  const struct { double in; int32_t out; } cases[] = {
      {1825.5, 1826}, {1826.5, 1826}, {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4},
      {2.4999, 2},    {2.5001, 3},    {0.0, 0}, {-0.5, 0}, {-1.5, -2}, {7.0, 7},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

struct Expected {
  const char* name;
  bool verbose, full;
  bool showCheckList, showOperations, showProgress;
  TwipsRect CheckFrame, OperationsFrame, ErrorsFrame, ExitButton, progress;
};

// 15 twips per pixel, the design client area.
const Expected kModes[] = {
    {"visible run", true, false, true, true, false,
     {90, 90, 1826, 4026}, {2006, 90, 5478, 1968}, {2006, 2148, 5478, 1968},
     {90, 4206, 7394, 444}, {}},
    {"full check", true, true, true, true, true,
     {90, 90, 1826, 4026}, {2006, 90, 5478, 1968}, {2006, 2148, 5478, 1968},
     {2006, 4206, 5478, 444}, {180, 4206, 1646, 444}},
    {"hidden run", false, false, false, false, false,
     {}, {}, {90, 90, 7392, 4026}, {90, 4206, 7392, 444}, {}},
    // FullCheck never comes without Verbose; without Verbose it is a hidden run.
    {"hidden run, full flag alone", false, true, false, false, false,
     {}, {}, {90, 90, 7392, 4026}, {90, 4206, 7392, 444}, {}},
};

TEST(CheckWindowLayout, TwipsFiguresOfTheThreeModes) {
  for (const auto& m : kModes) {
    SCOPED_TRACE(m.name);
    const CheckLayout l = ComputeCheckLayout(m.verbose, m.full, 15, 15);
    EXPECT_EQ(l.ShowCheckList, m.showCheckList);
    EXPECT_EQ(l.ShowOperations, m.showOperations);
    EXPECT_EQ(l.ShowProgress, m.showProgress);
    if (m.showCheckList) {
      EXPECT_EQ(l.CheckFrame, m.CheckFrame);
    }
    if (m.showOperations) {
      EXPECT_EQ(l.OperationsFrame, m.OperationsFrame);
    }
    EXPECT_EQ(l.ErrorsFrame, m.ErrorsFrame);
    EXPECT_EQ(l.ExitButton, m.ExitButton);
    if (m.showProgress) {
      EXPECT_EQ(l.Progress, m.progress);
    }
    // Every list sits inside its frame: 6 px in, 25 px down, 6 px clear at
    // the bottom.
    EXPECT_EQ(l.ErrorsList, (TwipsRect{90, 375, m.ErrorsFrame.Width - 180, m.ErrorsFrame.Height - 465}));
    if (m.showCheckList) {
      EXPECT_EQ(l.CheckList, (TwipsRect{90, 375, m.CheckFrame.Width - 180, m.CheckFrame.Height - 465}));
    }
  }
}

TEST(CheckWindowLayout, ButtonKeepsItsHeightAndEverythingFitsTheClientArea) {
  for (int32_t t : {12, 15, 20}) {
    for (const auto& m : kModes) {
      SCOPED_TRACE(std::string(m.name) + " at " + std::to_string(t));
      const CheckLayout l = ComputeCheckLayout(m.verbose, m.full, t, t);
      EXPECT_EQ(l.ExitButton.Height, kExitButtonHeight);
      EXPECT_LE(l.ExitButton.Left + l.ExitButton.Width, kCheckClientWidth);
      EXPECT_LE(l.ExitButton.Top + l.ExitButton.Height, kCheckClientHeight);
      EXPECT_LE(l.ErrorsFrame.Left + l.ErrorsFrame.Width, kCheckClientWidth);
      // The button starts one margin below the lowest frame.
      EXPECT_EQ(l.ExitButton.Top, l.ErrorsFrame.Top + l.ErrorsFrame.Height + 6 * t);
    }
  }
}

TEST(CheckWindowLayout, MeasuresHorizontalAndVerticalWithTheirOwnTwips) {
  const CheckLayout l = ComputeCheckLayout(true, false, 10, 20);
  EXPECT_EQ(l.CheckFrame.Left, 60);
  EXPECT_EQ(l.CheckFrame.Top, 120);
  EXPECT_EQ(l.CheckFrame.Width, RoundHalfEven((7572 - 180) / 4.0));  // 1848
  EXPECT_EQ(l.CheckFrame.Height, 4740 - 360 - 444);
  EXPECT_EQ(l.CheckList, (TwipsRect{60, 500, 1848 - 120, l.CheckFrame.Height - 620}));
}

TEST(CheckWindowLayout, ListsClearTheFrameCaptionAtHigherDpi) {
  // 10 twips per pixel is 144 dots per inch: the caption's font is half as
  // high again in pixels, while 25 px would shrink to 250 twips.
  for (const auto& m : kModes) {
    SCOPED_TRACE(m.name);
    const CheckLayout l = ComputeCheckLayout(m.verbose, m.full, 10, 10);
    EXPECT_EQ(l.ErrorsList, (TwipsRect{60, 375, l.ErrorsFrame.Width - 120, l.ErrorsFrame.Height - 435}));
    if (m.showCheckList) {
      EXPECT_EQ(l.CheckList, (TwipsRect{60, 375, l.CheckFrame.Width - 120, l.CheckFrame.Height - 435}));
      EXPECT_EQ(l.OperationsList,
                (TwipsRect{60, 375, l.OperationsFrame.Width - 120, l.OperationsFrame.Height - 435}));
    }
  }
}

TEST(RestartWindowLayout, FrameLabelAndButton) {
  const RestartLayout l = ComputeRestartLayout(15, 15);
  EXPECT_EQ(l.Frame, (TwipsRect{90, 90, 5124, 3258}));
  EXPECT_EQ(l.Message, (TwipsRect{90, 180, 4944, 2898}));  // relative to the frame
  EXPECT_EQ(l.ExitButton, (TwipsRect{90, 3438, 5124, 444}));
  // The same button height as the check window's.
  EXPECT_EQ(l.ExitButton.Height, ComputeCheckLayout(true, false, 15, 15).ExitButton.Height);
}

TEST(SplashLayout, On1024x768) {
  const SplashLayout l = ComputeSplashLayout(1024, 768, 425, 300, 15);
  EXPECT_EQ(l.WindowWidth, 425);
  EXPECT_EQ(l.WindowHeight, 319);
  EXPECT_EQ(l.BannerTop, 300);  // touches the picture's lower edge
  EXPECT_EQ(l.BannerWidth, 425);
  EXPECT_EQ(l.BannerHeight, 19);
  EXPECT_DOUBLE_EQ(l.Left, 299.5);
  EXPECT_DOUBLE_EQ(l.Top, 174.5);
  EXPECT_EQ(l.PixelLeft, 299);
  EXPECT_EQ(l.PixelTop, 174);
}

TEST(SplashLayout, FollowsThePictureAndTheScreen) {
  const SplashLayout l = ComputeSplashLayout(800, 600, 200, 100, 12);
  EXPECT_EQ(l.BannerHeight, 24);  // 285 / 12 = 23.75
  EXPECT_EQ(l.WindowHeight, 124);
  EXPECT_DOUBLE_EQ(l.Left, 300);
  EXPECT_DOUBLE_EQ(l.Top, 188);
}

// The splash sits around the picture's own size, 50 pixels above the
// screen's centre; a program without a picture keeps the design size.
TEST(UiSplash, PlacedAroundThePicture) {
  const struct {
    const char* name;
    int32_t screenW, screenH;
    std::optional<PixelRect> picture;
    int32_t twipsY;
    PixelRect window, banner;
  } cases[] = {
      {"design picture", 1024, 768, PixelRect{0, 0, 425, 300}, 15, {299, 174, 425, 319},
       {0, 300, 425, 19}},
      {"no picture", 1024, 768, std::nullopt, 15, {299, 174, 425, 319}, {0, 300, 425, 19}},
      {"small picture, large fonts", 800, 600, PixelRect{0, 0, 200, 100}, 12, {300, 188, 200, 124},
       {0, 100, 200, 24}},
  };
  for (const auto& c : cases) {
    const SplashPlacement p = PlaceSplash(c.screenW, c.screenH, c.picture, c.twipsY);
    EXPECT_EQ(p.Window, c.window) << c.name;
    EXPECT_EQ(p.Banner, c.banner) << c.name;
  }
}

}  // namespace
}  // namespace ordovan::ui

// What the windows port needs to draw the program's windows: their texts,
// sizes and first places, and the splash's place on the screen. The logic
// decides them here; the port only draws.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/Ports.h"

namespace ordovan::ui {

// The design for a screen of twipsX, twipsY twips per pixel. Until the
// run arranges it, the check window shows its full-check layout.
WindowDesign DesignWindows(int32_t twipsX, int32_t twipsY);
void HandOverDesign(WindowsPort& windows);

// The splash for a screen (pixels) and a picture that sizes itself; without
// a picture the window keeps its design size.
SplashPlacement PlaceSplash(int32_t screenWidth, int32_t screenHeight,
                            const std::optional<PixelRect>& picture, int32_t twipsY);
void ShowSplash(WindowsPort& windows);

}  // namespace ordovan::ui

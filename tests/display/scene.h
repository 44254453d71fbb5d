// Scenes for the display tests: a fresh machine for a set installed by the
// set builder (support/set_builder.h), and a plain back-to-front painter
// that shares nothing with the compositor.
#pragma once
#include <cstdint>
#include <vector>

#include "support/set_builder.h"

// Fresh machine and tables: 640 x 480, ten scratch buffers (or fewer), an
// empty store handle; then SetBuilder ... Install() puts the scene in.
void StartDisplayTest(int scratchBuffers = 10);

// The whole screen block as it is now.
std::vector<uint8_t> ScreenBlock();

// What the screen should hold after redrawing the scene rectangle
// (x, y, w, h), already clipped and widened, over the block `before`.
std::vector<uint8_t> PaintReference(const std::vector<uint8_t>& before, int x, int y, int w,
                                    int h);

// The rectangle RedrawRect is expected to compose, or false when nothing.
bool ExpectedRect(int x, int y, int w, int h, int& ox, int& oy, int& ow, int& oh);

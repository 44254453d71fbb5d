// Scenes for the display tests: cels put straight into the set tables, their
// pixels written into a store handle through the EMS window, and a plain
// back-to-front painter that shares nothing with the compositor.
#pragma once
#include <cstdint>
#include <vector>

struct SceneCel {
  uint8_t bitsPerPixel = 8;
  uint16_t width = 0, height = 0;
  int16_t xOffset = 0, yOffset = 0;
  uint16_t object = 1;
  uint16_t sets = 1;
  uint8_t palette = 0;
  std::vector<uint8_t> bytes;   // packed rows as the store holds them
  uint32_t storeAt = 0;         // linear store position; 0 = append
};

// Fresh machine and tables: 640 x 480, ten scratch buffers (or fewer), an
// empty store handle.
void StartDisplayTest(int scratchBuffers = 10);

// The panel's cel, hidden (sets 0), so that the scene is only the test's cels.
SceneCel HiddenPanel();

// Writes bytes into the store at a linear position through the window,
// growing the handle as needed.
void StoreWrite(uint32_t position, const std::vector<uint8_t>& bytes);

// ObjectTable with `objects` slots (positions given per object for the
// current set) and CelTable from the cels; cels[0] is the panel, whose bytes
// go into PanelImage.
void BuildScene(const std::vector<int16_t>& objectX, const std::vector<int16_t>& objectY,
                std::vector<SceneCel> cels);

// The whole screen block as it is now.
std::vector<uint8_t> ScreenBlock();

// What the screen should hold after redrawing the scene rectangle
// (x, y, w, h), already clipped and widened, over the block `before`.
std::vector<uint8_t> PaintReference(const std::vector<uint8_t>& before, int x, int y, int w,
                                    int h);

// The rectangle RedrawRect is expected to compose, or false when nothing.
bool ExpectedRect(int x, int y, int w, int h, int& ox, int& oy, int& ow, int& oh);

// Byte-exact packed rows from pixel values (4-bit values are nibbles).
std::vector<uint8_t> PackRows(int bitsPerPixel, int width, const std::vector<uint8_t>& pixels);

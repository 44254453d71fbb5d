// Where the compositors and the opacity rule read cel pixels from: the
// store handle's pages as one run. Only the pages the store counts as in
// use are visible, as through the window, which never maps pages at or
// beyond StorePages. Private to display/.
#pragma once
#include <cstddef>
#include <cstdint>

struct StoreView {
  const uint8_t* bytes;
  size_t size;
};

// The run as it stands now; {nullptr, 0} when the store has no handle.
StoreView CurrentStore();

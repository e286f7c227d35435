// The wait cursor, shown while at least one WaitCursor lives. There is no screen here; the depth
// is what tests look at.
#pragma once

#include <cstdint>

namespace win {

class WaitCursor {
public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

  // How many wait cursors live now; the cursor shows while this is above 0.
  static std::int32_t Depth();
};

}  // namespace win

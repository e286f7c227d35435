// Where each bar of a docking frame is, as the frame saves it and takes it back: docked along a
// side (its band counted from the frame's edge inward, its place along the band and its share of
// the band's length) or floating at a screen point, shown or hidden. A state is kept in the
// registry under a profile name, in the keys "<name>-Summary" (the bar count) and "<name>-Bar<n>".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/types.h"

namespace ui {

// The docking sides, as the frame's dock bar ids.
inline constexpr UINT AFX_IDW_DOCKBAR_TOP = 0xE81B;
inline constexpr UINT AFX_IDW_DOCKBAR_LEFT = 0xE81C;
inline constexpr UINT AFX_IDW_DOCKBAR_RIGHT = 0xE81D;
inline constexpr UINT AFX_IDW_DOCKBAR_BOTTOM = 0xE81E;

struct BarPlacement {
  UINT side = AFX_IDW_DOCKBAR_TOP;
  int row = 0;        // the band, from the frame's edge inward
  int column = 0;     // the place along the band
  int percent = 100;  // share of the band's length asked for
  friend bool operator==(const BarPlacement&, const BarPlacement&) = default;
};

struct BarState {
  int id = 0;
  bool visible = true;
  bool floating = false;
  BarPlacement docked;  // also where a floating bar goes back to
  POINT float_point;    // the floating window's top left corner on the screen
  friend bool operator==(const BarState&, const BarState&) = default;
};

// A saved state holds at most this many bars; a longer one is not taken.
inline constexpr std::size_t kMaxSavedBars = 64;

class CDockState {
public:
  std::vector<BarState> bars;

  // Under HKEY_CURRENT_USER `key` (the module's profile key), replacing what was saved there.
  bool SaveState(std::string_view key, std::string_view name) const;
  // False, and the state left empty, when nothing was saved or a saved value is out of range.
  bool LoadState(std::string_view key, std::string_view name);
  void Clear() { bars.clear(); }
};

}  // namespace ui

/*
 * Saves a docking layout to the registry and reads it back. Both directions go through
 * RegistryKey, which holds one open key and moves single DWORD values. Saving writes the count
 * first, then the bars as they stand; loading checks each value and gives back either the whole
 * layout or an empty one.
 */
#include "ui/docking/dock_state.h"

#include <optional>

#include "win/registry.h"

namespace ui {

namespace {

constexpr int kMaxBand = 63;
constexpr std::int32_t kMaxCoordinate = 32767;

// With key "K", name "Main" and BarSection(2) the path is "K\Main-Bar2": the section extends the
// name, so a profile's keys are siblings.
std::string KeyOf(std::string_view key, std::string_view name, std::string_view section) {
  return std::string(key) + "\\" + std::string(name) + std::string(section);
}

std::string BarSection(int index) { return "-Bar" + std::to_string(index); }

class RegistryKey {
public:
  // A failed call shows only as a null key_, so callers test the object before using it. Creating
  // also opens an existing key with its values, which lets SaveState read the earlier count.
  RegistryKey(const std::string& path, bool create) {
    if (create)
      win::RegCreateKeyEx(win::HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, win::KEY_ALL_ACCESS,
                          nullptr, &key_, nullptr);
    else
      win::RegOpenKeyEx(win::HKEY_CURRENT_USER, path.c_str(), 0, win::KEY_READ, &key_);
  }
  ~RegistryKey() {
    if (key_) win::RegCloseKey(key_);
  }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  explicit operator bool() const { return key_ != nullptr; }

  bool Write(const char* name, std::int32_t value) {
    // -5 is stored as 0xFFFFFFFB, and the cast in Read turns it back into -5.
    const auto data = static_cast<std::uint32_t>(value);
    return win::RegSetValueEx(key_, name, 0, win::REG_DWORD,
                              reinterpret_cast<const std::uint8_t*>(&data), sizeof data) == 0;
  }
  std::optional<std::int32_t> Read(const char* name) const {
    std::uint32_t type = 0, data = 0, size = sizeof data;
    // `size` goes in as the four bytes of room, so a longer value fails the call; the type test
    // turns away other types that would fit.
    if (win::RegQueryValueEx(key_, name, nullptr, &type, reinterpret_cast<std::uint8_t*>(&data),
                             &size) != 0 ||
        type != win::REG_DWORD)
      return std::nullopt;
    return static_cast<std::int32_t>(data);
  }
  // The value when it lies in [low, high].
  std::optional<std::int32_t> Read(const char* name, std::int32_t low, std::int32_t high) const {
    const auto value = Read(name);
    if (!value || *value < low || *value > high) return std::nullopt;
    return value;
  }

private:
  win::HKEY key_ = nullptr;
};

bool IsSide(std::int32_t side) {
  return side == static_cast<std::int32_t>(AFX_IDW_DOCKBAR_TOP) ||
         side == static_cast<std::int32_t>(AFX_IDW_DOCKBAR_LEFT) ||
         side == static_cast<std::int32_t>(AFX_IDW_DOCKBAR_RIGHT) ||
         side == static_cast<std::int32_t>(AFX_IDW_DOCKBAR_BOTTOM);
}

bool WriteBar(RegistryKey& key, const BarState& bar) {
  return key.Write("BarID", bar.id) && key.Write("Visible", bar.visible) &&
         key.Write("Floating", bar.floating) &&
         key.Write("Side", static_cast<std::int32_t>(bar.docked.side)) &&
         key.Write("Row", bar.docked.row) && key.Write("Column", bar.docked.column) &&
         key.Write("Percent", bar.docked.percent) && key.Write("XPos", bar.float_point.x) &&
         key.Write("YPos", bar.float_point.y);
}

std::optional<BarState> ReadBar(const RegistryKey& key) {
  const auto id = key.Read("BarID", 1, 0xFFFF);
  const auto visible = key.Read("Visible", 0, 1);
  const auto floating = key.Read("Floating", 0, 1);
  const auto side = key.Read("Side");
  const auto row = key.Read("Row", 0, kMaxBand);
  const auto column = key.Read("Column", 0, kMaxBand);
  const auto percent = key.Read("Percent", 1, 100);
  const auto x = key.Read("XPos", -kMaxCoordinate, kMaxCoordinate);
  const auto y = key.Read("YPos", -kMaxCoordinate, kMaxCoordinate);
  // One absent or out-of-range value refuses the whole bar; no default stands in for it.
  if (!id || !visible || !floating || !side || !IsSide(*side) || !row || !column || !percent ||
      !x || !y)
    return std::nullopt;
  return BarState{*id,
                  *visible != 0,
                  *floating != 0,
                  {static_cast<UINT>(*side), *row, *column, *percent},
                  {*x, *y}};
}

}  // namespace

bool CDockState::SaveState(std::string_view key, std::string_view name) const {
  // Refused before any key is opened, so an earlier saved state stays untouched.
  if (bars.size() > kMaxSavedBars) return false;
  RegistryKey summary(KeyOf(key, name, "-Summary"), true);
  // Must be read before the next line overwrites it. With 5 bars saved earlier and 3 now, the last
  // loop deletes Bar3 and Bar4; without a readable count it deletes nothing.
  const auto earlier = summary ? summary.Read("Bars", 0, kMaxSavedBars) : std::nullopt;
  if (!summary || !summary.Write("Bars", static_cast<std::int32_t>(bars.size()))) return false;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    RegistryKey bar(KeyOf(key, name, BarSection(static_cast<int>(i))), true);
    if (!bar || !WriteBar(bar, bars[i])) return false;
  }
  // Bars of a longer earlier state would be read back as this one's.
  for (int i = static_cast<int>(bars.size()); i < earlier.value_or(0); ++i) {
    const std::string path = KeyOf(key, name, BarSection(i));
    win::RegDeleteKey(win::HKEY_CURRENT_USER, path.c_str());
  }
  return true;
}

bool CDockState::LoadState(std::string_view key, std::string_view name) {
  bars.clear();
  const RegistryKey summary(KeyOf(key, name, "-Summary"), false);
  const auto count = summary ? summary.Read("Bars", 0, kMaxSavedBars) : std::nullopt;
  // A saved count of 0 passes and gives an empty state with true, unlike a missing count.
  if (!count) return false;
  for (int i = 0; i < *count; ++i) {
    const RegistryKey key_of_bar(KeyOf(key, name, BarSection(i)), false);
    const auto bar = key_of_bar ? ReadBar(key_of_bar) : std::nullopt;
    if (!bar) {
      // Drops the bars already taken: if Bar2 is refused, Bar0 and Bar1 go too.
      bars.clear();
      return false;
    }
    bars.push_back(*bar);
  }
  return true;
}

}  // namespace ui

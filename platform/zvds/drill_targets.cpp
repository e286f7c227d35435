/*
 * Checks drill targets and picks the ones that apply to a measure and a cell, then writes them out
 * as one separated list or as the text of a single link. The list and the lookup by type and
 * identifier both pass through the same applicability test, so a target can be found exactly where
 * it is listed. The checks keep separators and line ends out of the fields, because the list and
 * the link are joined without any escaping.
 */
#include "zvds/drill_targets.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "win/ascii_case.h"
#include "zvds/context_text.h"

namespace zvds {
namespace {

bool HasAny(std::string_view text, std::string_view bytes) {
  return text.find_first_of(bytes) != std::string_view::npos;
}

// Properties are "name=value" items, each closed by a field separator.
bool CheckProperties(std::string_view properties, std::string& reason) {
  // The separator is a single char with no terminating NUL, hence the explicit length of 1.
  if (HasAny(properties, {&kDrillEntrySeparator, 1})) {
    reason = "A drill target's properties hold an entry separator (0x1E).";
    return false;
  }
  while (!properties.empty()) {
    const std::size_t end = properties.find(kDrillFieldSeparator);
    const std::string_view item = properties.substr(0, end);
    const std::size_t equals = item.find('=');
    // The last item needs its closing separator too: "a=1" with nothing after it is refused, which
    // also keeps `end + 1` below from wrapping. An empty name is refused, an empty value is not.
    if (end == std::string_view::npos || equals == 0 || equals == std::string_view::npos) {
      reason = "A drill target's properties are not name=value items each closed by 0x1C.";
      return false;
    }
    properties.remove_prefix(end + 1);
  }
  return true;
}

std::string_view FileNameOf(std::string_view path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Whether `category` is `within` or lies below it, through primary or step parents.
bool IsWithin(const CubeModel& model, std::uint32_t category, std::uint32_t within) {
  const std::uint32_t depth = model.categories[within].depth;
  std::vector<std::uint32_t> pending{category};
  while (!pending.empty()) {
    const std::uint32_t index = pending.back();
    pending.pop_back();
    if (index == within) return true;
    const Category& entry = model.categories[index];
    // Relies on parents having a smaller depth than their children: with `within` at depth 2, a
    // climb from depth 4 ends at depth 2, where another category can no longer lead to it.
    if (entry.depth <= depth) continue;
    if (entry.parent != kNone) pending.push_back(entry.parent);
    pending.insert(pending.end(), entry.step_parents.begin(), entry.step_parents.end());
  }
  return false;
}

// Per dimension that the target names categories of, the cell (at the dimension's root when it
// names none there) must lie within one of them.
bool CellWithin(const CubeModel& model, const DrillTarget& target,
                const std::vector<std::uint32_t>& cell) {
  // Categories of one dimension are alternatives, while the dimensions must all match. A target
  // that names no categories leaves this empty and so matches any cell.
  std::map<std::uint32_t, bool> within;  // by dimension index
  for (std::uint32_t id : target.categories) {
    const Category* category = model.FindCategory(id);
    // The index is the offset in model.categories, so each ID must be one the model holds.
    const auto index = static_cast<std::uint32_t>(category - model.categories.data());
    bool& found = within[category->dimension];
    bool named = false;
    for (std::uint32_t c : cell)
      if (model.categories[c].dimension == category->dimension) {
        named = true;
        found = found || IsWithin(model, c, index);
      }
    if (!named) found = found || index == model.dimensions[category->dimension].root;
  }
  return std::ranges::all_of(within, [](const auto& entry) { return entry.second; });
}

// The properties come last because they hold field separators themselves: all that follows the
// fourth one, up to the entry separator, belongs to them.
void AppendEntry(std::string& list, const DrillTarget& target) {
  if (!list.empty()) list += kDrillEntrySeparator;
  list += std::to_string(target.type) + kDrillFieldSeparator + std::to_string(target.scope) +
          kDrillFieldSeparator + target.identifier + kDrillFieldSeparator + target.description +
          kDrillFieldSeparator + target.properties;
}

}  // namespace

bool CheckDrillTarget(const DrillTarget& target, std::string& reason) {
  if (target.scope < 1 || target.scope > 3) {
    reason = "A drill target has the scope " + std::to_string(target.scope) +
             "; scopes are 1 cube, 2 measure and 3 cell.";
    return false;
  }
  if (target.identifier.empty()) {
    reason = "A drill target has no identifier.";
    return false;
  }
  constexpr std::string_view kSeparators{"\x1C\x1E"};
  for (const std::string* field :
       {&target.identifier, &target.description, &target.open_text, &target.info})
    if (HasAny(*field, kSeparators)) {
      reason = "A drill target's text holds a separator of the drill list (0x1C or 0x1E).";
      return false;
    }
  // DrillLink ends the identifier at a TAB or line end and the open text at a line end, so a TAB
  // within the open text does no harm.
  if (HasAny(target.identifier, "\t\r\n") || HasAny(target.open_text, "\r\n")) {
    reason = "A drill target's identifier holds a TAB or a line end, or its open text a line end.";
    return false;
  }
  return CheckProperties(target.properties, reason);
}

// A cube target (1) is listed whatever its measure or categories; a measure target (2) ignores the
// cell; a cell target (3) must pass both tests. A measure ID of 0 in the target stands for any
// measure.
bool ListsDrillTarget(const CubeModel& model, const DrillTarget& target, std::uint32_t measure_id,
                      const std::vector<std::uint32_t>& cell) {
  if (target.scope == 1) return true;
  if (target.measure_id != 0 && target.measure_id != measure_id) return false;
  return target.scope == 2 || CellWithin(model, target, cell);
}

std::string DrillList(const CubeModel& model, std::uint32_t measure_id,
                      const std::vector<std::uint32_t>& cell, std::size_t& count) {
  std::string list;
  count = 0;
  for (const DrillTarget& target : model.drill_targets)
    if (ListsDrillTarget(model, target, measure_id, cell)) {
      AppendEntry(list, target);
      ++count;
    }
  return list;
}

// Compares file names without their folders, so "a/sales.txt" finds "b\sales.txt"; the first match
// in the model's order wins. The result points into model.drill_targets, or is null when nothing
// applies.
const DrillTarget* FindDrillTarget(const CubeModel& model, std::uint32_t measure_id,
                                   const std::vector<std::uint32_t>& cell, std::uint32_t type,
                                   const std::string& identifier) {
  for (const DrillTarget& target : model.drill_targets)
    if (target.type == type &&
        win::SameName(FileNameOf(target.identifier), FileNameOf(identifier)) &&
        ListsDrillTarget(model, target, measure_id, cell))
      return &target;
  return nullptr;
}

std::string DrillLink(const CubeModel& model, const DrillTarget& target,
                      const std::string& identifier, const std::vector<std::uint32_t>& cell) {
  std::vector<ContextItem> items;
  for (std::uint32_t index : cell) {
    const Category& category = model.categories[index];
    const Dimension& dimension = model.dimensions[category.dimension];
    // The root of a dimension restricts nothing, so it is left out of the context, as are
    // measures.
    if (dimension.measures || dimension.root == index) continue;
    items.push_back({dimension.code, category.code});
  }
  std::string link = identifier;
  if (!target.open_text.empty()) link += '\t' + target.open_text;
  return link + '\n' + EncodeContext(items);
}

}  // namespace zvds

#include "zvds/cell_selection.h"

#include <algorithm>
#include <unordered_set>

namespace zvds {
namespace {

// Adds a category to a dimension's selection: it replaces an ancestor, gives way to a
// descendant, and is kept beside unrelated ones.
void Narrow(const CubeModel& model, std::vector<std::uint32_t>& selected, std::uint32_t category) {
  for (std::uint32_t& kept : selected) {
    if (kept == category || IsBelow(model, kept, category)) return;
    if (IsBelow(model, category, kept)) {
      kept = category;
      // The new category may also lie below other kept ones.
      selected.erase(std::remove_if(selected.begin(), selected.end(),
                                    [&](std::uint32_t other) {
                                      return other != category && IsBelow(model, category, other);
                                    }),
                     selected.end());
      return;
    }
  }
  selected.push_back(category);
}

// The first measure at or below a category of the measures dimension, in primary child order.
std::uint32_t FirstMeasure(const CubeModel& model, std::uint32_t category) {
  const auto measure = model.measure_by_category.find(category);
  if (measure != model.measure_by_category.end()) return measure->second;
  std::vector<std::uint32_t> pending{category};
  while (!pending.empty()) {
    const std::uint32_t index = pending.back();
    pending.pop_back();
    const auto it = model.measure_by_category.find(index);
    if (it != model.measure_by_category.end()) return it->second;
    const auto& children = model.categories[index].children;
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return kNone;
}

}  // namespace

bool IsBelow(const CubeModel& model, std::uint32_t lower, std::uint32_t upper) {
  if (model.categories[lower].dimension != model.categories[upper].dimension) return false;
  const std::uint32_t upper_depth = model.categories[upper].depth;
  // Up the primary parents while no category on the way has others: no search needed.
  for (std::uint32_t at = lower; model.categories[at].step_parents.empty();) {
    at = model.categories[at].parent;
    if (at == upper) return true;
    if (at == kNone || model.categories[at].depth <= upper_depth) return false;
  }
  std::vector<std::uint32_t> pending{lower};
  std::unordered_set<std::uint32_t> seen;
  while (!pending.empty()) {
    const Category& category = model.categories[pending.back()];
    pending.pop_back();
    auto visit = [&](std::uint32_t parent) {
      if (parent == upper) return true;
      if (model.categories[parent].depth > upper_depth && seen.insert(parent).second)
        pending.push_back(parent);
      return false;
    };
    if (category.parent != kNone && visit(category.parent)) return true;
    for (std::uint32_t parent : category.step_parents)
      if (visit(parent)) return true;
  }
  return false;
}

Selection::Selection(const CubeModel& model) : model_(&model), per_dim_(model.dimensions.size()) {
  for (std::size_t d = 0; d < per_dim_.size(); ++d) per_dim_[d] = {model.dimensions[d].root};
}

void Selection::Overlay(const std::vector<std::uint32_t>& categories) {
  named_.resize(per_dim_.size());
  for (auto& named : named_) named.clear();
  for (std::uint32_t category : categories)
    Narrow(*model_, named_[model_->categories[category].dimension], category);
  for (std::size_t d = 0; d < per_dim_.size(); ++d)
    if (!named_[d].empty()) per_dim_[d].swap(named_[d]);
}

std::uint32_t Selection::Measure() const {
  const auto& selected = per_dim_[model_->measures_dimension];
  // Unrelated measures share no value: the cell has none.
  return selected.size() == 1 ? FirstMeasure(*model_, selected.front()) : kNone;
}

bool Selection::Denied() const {
  for (const auto& selected : per_dim_)
    for (std::uint32_t category : selected)
      if (model_->categories[category].denied) return true;
  return false;
}

}  // namespace zvds

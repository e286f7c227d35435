/*
 * Gives out and takes back the memory of fact columns, and answers lookups by ID on a loaded cube.
 * A lookup goes through the shared `ids` map, which gives a kind and an index, and then into the
 * vector of that kind; formats and text references lie in maps of their own. The pointers answered
 * point into the model's vectors, so they hold only while those vectors stay unchanged.
 */
#include "zvds/cube_model.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>

#include "win/huge_pages.h"

namespace zvds {
namespace {

// Columns from this size on lie in huge pages.
constexpr std::size_t kLargeColumnBytes = std::size_t{4} << 20;

}  // namespace

void* AllocateColumn(std::size_t bytes) {
  if (bytes >= kLargeColumnBytes) return win::AllocateInHugePages(bytes);
  // malloc(0) may answer null, so an empty column asks for one byte and null means only that
  // memory ran out.
  void* memory = std::malloc(bytes ? bytes : 1);
  if (!memory) throw std::bad_alloc();
  return memory;
}

void ReleaseColumnPart(void* bytes, std::size_t count) {
  // Rounds the start up and the end down, since a page only partly inside the range may hold
  // values still in use. With 4096-byte pages, 10000 bytes at address 5000 give 8192 to 12288, one
  // page.
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(bytes) + page - 1) / page * page;
  const auto end = (reinterpret_cast<std::uintptr_t>(bytes) + count) / page * page;
  // A range within one page can put `end` below `begin`, and the unsigned difference would then
  // wrap to a huge length.
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

std::optional<std::uint8_t> CubeModel::UnitsInMemory(const FactColumn& column) const {
  if (measures[column.measure].record.value_kind != ZVDS_VALUE_DOUBLE || !column.doubles.empty())
    return std::nullopt;
  return column.decimals;
}

const Category* CubeModel::FindCategory(std::uint32_t id) const {
  const auto it = ids.find(id);
  if (it == ids.end() || it->second.kind != Kind::Category) return nullptr;
  return &categories[it->second.index];
}

const Dimension* CubeModel::FindDimension(std::uint32_t id) const {
  const auto it = ids.find(id);
  if (it == ids.end() || it->second.kind != Kind::Dimension) return nullptr;
  return &dimensions[it->second.index];
}

const Level* CubeModel::FindLevel(std::uint32_t id) const {
  const auto it = ids.find(id);
  if (it == ids.end() || it->second.kind != Kind::Level) return nullptr;
  // The index packs both places, so a depth must stay below 256: 770 is dimension 3, depth 2.
  return &dimensions[it->second.index / 256].levels[it->second.index % 256];
}

// `text` is written only when the answer is true.
bool CubeModel::FindText(std::uint32_t id, std::uint16_t kind, std::string& text) const {
  const auto it = ids.find(id);
  if (it == ids.end()) return false;
  const Entry entry = it->second;
  switch (entry.kind) {
    case Kind::Dimension: {
      const Dimension& dimension = dimensions[entry.index];
      if (kind == ZVDS_TEXT_CODE) return text = dimension.code, true;
      if (kind == ZVDS_TEXT_LABEL) return text = dimension.label, true;
      return false;
    }
    case Kind::Level: {
      // Not null here, as the entry's kind was checked by the switch.
      const Level* level = FindLevel(id);
      if (kind == ZVDS_TEXT_CODE) return text = level->code, true;
      if (kind == ZVDS_TEXT_LABEL) return text = level->label, true;
      return false;
    }
    case Kind::Category: {
      const Category& category = categories[entry.index];
      if (kind == ZVDS_TEXT_CODE) return text = category.code, true;
      if (kind == ZVDS_TEXT_LABEL) return text = category.label, true;
      if (kind == ZVDS_TEXT_FORMAT) {
        // Keyed by the category's index, not its ID; a category that is no measure has no format.
        const auto measure = measure_by_category.find(entry.index);
        if (measure == measure_by_category.end()) return false;
        return text = measures[measure->second].format, true;
      }
      return false;
    }
    case Kind::Currency: {
      const Currency& currency = currencies[entry.index];
      if (kind == ZVDS_TEXT_CODE) return text = currency.code, true;
      if (kind == ZVDS_TEXT_SYMBOL) return text = currency.symbol, true;
      if (kind == ZVDS_TEXT_LABEL) return text = currency.name, true;
      return false;
    }
    case Kind::CellFormat:
      if (kind != ZVDS_TEXT_FORMAT) return false;
      return text = cell_formats.at(id), true;
    case Kind::Text: {
      const Text& entry_text = texts.at(id);
      if (entry_text.kind != kind) return false;
      return text = entry_text.text, true;
    }
  }
  return false;
}

ZVDS_CATEGORY CubeModel::Record(const Category& category) const {
  const Dimension& dimension = dimensions[category.dimension];
  ZVDS_CATEGORY record{};
  record.category_id = category.id;
  record.level_id = dimension.levels[category.depth].id;
  record.dimension_id = dimension.id;
  record.flags = category.flags;
  // The model marks a missing parent with kNone, the record with 0.
  record.parent_id = category.parent == kNone ? 0 : categories[category.parent].id;
  record.child_count = static_cast<std::uint16_t>(category.children.size());
  record.step_child_count = static_cast<std::uint16_t>(category.step_children.size());
  // The primary parent counts along with the step parents: one primary and two step parents give
  // 3.
  record.parent_count = static_cast<std::uint16_t>((category.parent == kNone ? 0 : 1) +
                                                   category.step_parents.size());
  record.non_rollup = category.non_rollup;
  return record;
}

}  // namespace zvds

// Dimensions, categories, texts, levels, parents, browsing programs, contexts and measures.
#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "zvds/answers.h"
#include "zvds/api_support.h"
#include "zvds/cell_requests.h"
#include "zvds/context_text.h"
#include "zvds/faults.h"
#include "zvds/query_program.h"
#include "win/code_page.h"
#include "zvds/zvds.h"

using namespace zvds;

namespace {

// Records the failure on the connection and hands back its status, so a caller can return the
// result directly.
std::uint16_t NoCategory(std::uint16_t connection, std::uint32_t id) {
  return Fail(connection, ZVDS_E_NOT_FOUND,
              "The cube has no category " + std::to_string(id) + ".");
}

std::uint16_t MissingArgument(std::uint16_t connection) {
  return Fail(connection, ZVDS_E_INVALID_ARGUMENT, "A required argument is missing.");
}

// The text of that kind of an ID, for zvdsGetText and zvdsGetTextLength.
std::uint16_t FindText(std::uint16_t connection, const Connection& open, std::uint32_t id,
                       std::uint16_t kind, std::string& text) {
  // A refused combination of ID and kind keeps the status TextRefusal gave it. A combination that
  // is allowed but has no text in the model becomes ZVDS_E_NOT_FOUND, and both cases share the
  // message below.
  std::uint16_t status = TextRefusal(id, kind);
  if (status == ZVDS_OK) {
    if (open.model->FindText(id, kind, text)) return ZVDS_OK;
    status = ZVDS_E_NOT_FOUND;
  }
  return Fail(connection, status,
              "ID " + std::to_string(id) + " has no text of kind " + std::to_string(kind) + ".");
}

// The depths of the levels below a category (through primary and alternate paths).
void AddDepthsBelow(const CubeModel& model, std::uint32_t index, std::vector<bool>& depths) {
  // Walks down with an explicit stack instead of recursion. The start category's own depth is not
  // marked here, because flags are set for children alone. The caller must have sized depths to
  // the number of levels in the dimension, since it is indexed without a check.
  std::vector<std::uint32_t> pending{index};
  std::unordered_set<std::uint32_t> seen{index};
  while (!pending.empty()) {
    const Category& category = model.categories[pending.back()];
    pending.pop_back();
    for (const auto* list : {&category.children, &category.step_children})
      for (std::uint32_t child : *list) {
        depths[model.categories[child].depth] = true;
        // With alternate paths a category can be reached more than once. Only its first arrival
        // puts it on the stack, so a shared branch is walked once and the loop ends even if paths
        // were to lead back to a category.
        if (seen.insert(child).second) pending.push_back(child);
      }
  }
}

}  // namespace

// BeginCall must succeed before open is used, as it supplies the connection; any nonzero status
// ends the call. The caller's record is written only after the category is found, so a failed
// lookup leaves it untouched. The handler can use the connection number because parameters, unlike
// locals, are still in scope there.
std::uint16_t zvdsGetCategory(std::uint16_t connection, std::uint32_t category_id,
                              ZVDS_CATEGORY* category) try {
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  if (!category) return MissingArgument(connection);
  const Category* found = open->model->FindCategory(category_id);
  if (!found) return NoCategory(connection, category_id);
  *category = open->model->Record(*found);
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}

std::uint16_t zvdsFindDimension(std::uint16_t connection, const char* code,
                                std::uint32_t* dimension_id) try {
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  if (!code || !dimension_id) return MissingArgument(connection);
  // The caller's bytes are compared with the stored code as they are, case included. Conversion to
  // UTF-8 is needed for the message alone.
  for (const Dimension& dimension : open->model->dimensions)
    if (dimension.code == code) {
      *dimension_id = dimension.id;
      return ZVDS_OK;
    }
  return Fail(connection, ZVDS_E_NOT_FOUND,
              "The cube has no dimension with the code " + win::Windows1252ToUtf8(code) + ".");
} catch (...) {
  return CaughtAtBoundary(connection);
}

std::uint16_t zvdsGetDimensionList(std::uint16_t connection, std::uint32_t* dimension_ids,
                                   std::uint16_t capacity, std::uint16_t* count) try {
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  if (!count) return MissingArgument(connection);
  // The IDs follow the order of the model's dimensions. Only the count is required by the check
  // above; the array and its capacity are passed on as given.
  std::vector<std::uint32_t> ids;
  for (const Dimension& dimension : open->model->dimensions) ids.push_back(dimension.id);
  CopyCounted(ids, dimension_ids, capacity, count);
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}

std::uint16_t zvdsFindCategory(std::uint16_t connection, std::uint32_t dimension_id,
                               const char* code, ZVDS_CATEGORY* category) try {
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  if (!code || !category) return MissingArgument(connection);
  const CubeModel& model = *open->model;
  const Dimension* dimension = model.FindDimension(dimension_id);
  if (!dimension)
    return Fail(connection, ZVDS_E_NOT_FOUND,
                "The cube has no dimension " + std::to_string(dimension_id) + ".");
  // The code is looked up within one dimension, so an equal code in another dimension cannot be
  // returned. The map gives an index into model.categories, not a category ID.
  const auto it = dimension->categories_by_code.find(code);
  if (it == dimension->categories_by_code.end())
    return Fail(connection, ZVDS_E_NOT_FOUND,
                "Dimension " + win::Windows1252ToUtf8(dimension->code) + " has no category " +
                    win::Windows1252ToUtf8(code) + ".");
  *category = model.Record(model.categories[it->second]);
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}

std::uint16_t zvdsGetText(std::uint16_t connection, std::uint32_t id, std::uint16_t kind,
                          char* buffer, std::uint16_t length) try {
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  if (!buffer) return MissingArgument(connection);
  std::string text;
  if (const auto status = FindText(connection, *open, id, kind, text)) return status;
  // length counts characters without the terminator, so the buffer must have room for length + 1
  // bytes. With length 4 the text "Sales" is cut to "Sale" and the terminator goes into the fifth
  // byte; a shorter text is copied whole.
  const std::size_t copied = std::min<std::size_t>(text.size(), length);
  std::memcpy(buffer, text.data(), copied);
  buffer[copied] = '\0';
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}

std::uint16_t zvdsGetTextLength(std::uint16_t connection, std::uint32_t id, std::uint16_t kind,
                                std::uint16_t* length) try {
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  if (!length) return MissingArgument(connection);
  std::string text;
  if (const auto status = FindText(connection, *open, id, kind, text)) return status;
  *length = static_cast<std::uint16_t>(text.size());
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}

// Gathers one set of depth flags per dimension from all listed categories, then turns the flags
// into level IDs. A null list is accepted when id_count is 0 and gives an empty result.
std::uint16_t zvdsGetChildLevels(std::uint16_t connection, const std::uint32_t* category_ids,
                                 std::uint16_t id_count, std::uint32_t* level_ids,
                                 std::uint16_t capacity, std::uint16_t* count) try {
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  if ((!category_ids && id_count) || !count) return MissingArgument(connection);
  const CubeModel& model = *open->model;
  // Per dimension (in the cube's order), which depths lie below the listed categories.
  std::vector<std::vector<bool>> depths(model.dimensions.size());
  for (std::uint16_t i = 0; i < id_count; ++i) {
    const Category* category = model.FindCategory(category_ids[i]);
    // One unknown ID fails the whole call before any level is handed out.
    if (!category) return NoCategory(connection, category_ids[i]);
    // Categories of the same dimension share one set of flags. The resize gives the set its full
    // length the first time; for a further category of that dimension the size is unchanged and
    // the flags already set are kept.
    auto& below = depths[category->dimension];
    below.resize(model.dimensions[category->dimension].levels.size());
    // FindCategory returns a pointer into model.categories, so the distance from the start of that
    // array is the category's index, which the walk needs.
    AddDepthsBelow(model, static_cast<std::uint32_t>(category - model.categories.data()), below);
  }
  std::vector<std::uint32_t> levels;
  // Dimensions without a listed category have empty flags and add nothing. The rest give their
  // levels from the smallest depth up, each depth once however many categories reached it. For
  // example, flags 0, 0, 1, 1 yield the IDs of levels[2] and levels[3].
  for (std::size_t d = 0; d < depths.size(); ++d)
    for (std::size_t depth = 0; depth < depths[d].size(); ++depth)
      if (depths[d][depth]) levels.push_back(model.dimensions[d].levels[depth].id);
  CopyCountedIds(levels, level_ids, capacity, count);
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}

std::uint16_t zvdsGetParents(std::uint16_t connection, std::uint32_t category_id,
                             std::uint32_t* parent_ids, std::uint16_t capacity,
                             std::int32_t ancestors, std::uint16_t* count) try {
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  if (!count) return MissingArgument(connection);
  const CubeModel& model = *open->model;
  const Category* category = model.FindCategory(category_id);
  if (!category) return NoCategory(connection, category_id);
  std::vector<std::uint32_t> parents;
  // A nonzero value asks for the chain of primary parents up to the top, nearest first, and leaves
  // step parents out. Zero asks for the direct parents only: the primary one first, then the step
  // parents. A category with neither gives an empty list.
  if (ancestors) {
    for (std::uint32_t p = category->parent; p != kNone; p = model.categories[p].parent)
      parents.push_back(model.categories[p].id);
  } else {
    if (category->parent != kNone) parents.push_back(model.categories[category->parent].id);
    for (std::uint32_t p : category->step_parents) parents.push_back(model.categories[p].id);
  }
  CopyCountedIds(parents, parent_ids, capacity, count);
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}

// Resolves the context, runs the program against the model and fills the answer. The answer is
// touched only when both earlier steps succeed, and the unnamed pointer argument is ignored.
std::uint16_t zvdsQueryEx(std::uint16_t connection, const std::uint32_t* context,
                          const std::uint8_t* expression, std::uint32_t options, std::uint32_t*,
                          ZVDS_QX* answer) try {
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  if (!expression || !answer) return MissingArgument(connection);
  ProgramRequest request;
  request.program = expression;
  // The request points at the connection's own settings instead of copying them, so display
  // currencies set earlier on this connection are the ones the program sees.
  request.currencies = &open->display_currencies;
  std::vector<std::uint32_t> members;
  std::string explanation;
  // Fills request.context, so it has to come before RunProgram reads the request. The prefix in
  // the message tells a bad context from a failing program.
  if (const auto status = ReadCategoryList(*open->model, context, request.context, explanation))
    return Fail(connection, status, "The program's context: " + explanation);
  if (const auto status = RunProgram(*open->model, request, members, explanation))
    return Fail(connection, status, explanation);
  FillQueryAnswer(open->model, members, (options & ZVDS_QX_CODES_AND_LABELS) != 0, *answer);
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}

// Translates each [dimension].[category] pair of the text into a category ID, in the order of the
// text. Bad syntax is an error, but a well-formed pair that names nothing in this cube is skipped:
// three pairs with one unknown category give two IDs.
std::uint16_t zvdsDecodeContext(std::uint16_t connection, const char* context,
                                std::uint16_t capacity, std::uint32_t* category_ids,
                                std::uint16_t* count) try {
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  if (!context || !count) return MissingArgument(connection);
  std::vector<ContextItem> items;
  if (!ParseContext(context, items))
    return Fail(connection, ZVDS_E_BAD_CONTEXT,
                "The context text does not follow the form [dimension].[category] ...");
  const CubeModel& model = *open->model;
  std::vector<std::uint32_t> ids;
  for (const ContextItem& item : items)
    for (const Dimension& dimension : model.dimensions) {
      // Only the dimension whose code matches is searched. The break below ends the scan there,
      // whether or not the category was found in it.
      if (dimension.code != item.dimension) continue;
      const auto it = dimension.categories_by_code.find(item.category);
      if (it != dimension.categories_by_code.end()) ids.push_back(model.categories[it->second].id);
      break;
    }
  CopyCountedIds(ids, category_ids, capacity, count);
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}

std::uint16_t zvdsGetMeasure(std::uint16_t connection, std::uint32_t category_id,
                             ZVDS_MEASURE* measure) try {
  Connection* open = nullptr;
  if (const auto status = BeginCall(connection, open)) return status;
  if (!measure) return MissingArgument(connection);
  const CubeModel& model = *open->model;
  const Category* category = model.FindCategory(category_id);
  if (!category) return NoCategory(connection, category_id);
  // measure_by_category is keyed by category index, not by ID, so the index is derived from the
  // pointer's position in model.categories. A category missing from the map exists but is not a
  // measure, hence a status other than ZVDS_E_NOT_FOUND.
  const auto it = model.measure_by_category.find(
      static_cast<std::uint32_t>(category - model.categories.data()));
  if (it == model.measure_by_category.end())
    return Fail(connection, ZVDS_E_NOT_A_MEASURE,
                "Category " + win::Windows1252ToUtf8(category->code) + " is not a measure.");
  *measure = model.measures[it->second].record;
  return ZVDS_OK;
} catch (...) {
  return CaughtAtBoundary(connection);
}

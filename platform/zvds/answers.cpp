/*
 * Fills the answer structures for opening, querying and filtering a cube, and takes them back.
 * Each Fill function builds a storage object that owns the lists, points the answer into it, and
 * hands the storage to the engine, whose handle goes into the answer's allocation field. The
 * pointers hold until ReleaseAnswer gives that handle back and clears the answer. A Fill function
 * overwrites the allocation field without releasing what it held, so the answer passed in should
 * hold none.
 */
#include "zvds/answers.h"

#include "zvds/param_block.h"

namespace zvds {
namespace {

// Texts point into the model, which the storage keeps alive even after the cube is closed.
struct OpenAnswerStorage : Allocation {
  std::shared_ptr<const CubeModel> model;
  std::vector<ZVDS_DIMENSION> dimensions;
  std::vector<ZVDS_CATEGORY> roots;
  std::vector<ZVDS_TEXT_ENTRY> texts;
  std::vector<std::uint8_t> permission;
};

// The answer points at `block`, and `block` at `categories`, so both must keep their addresses
// until the release. Handing the unique_ptr to the engine leaves the storage object itself in
// place.
struct QueryAnswerStorage : Allocation {
  std::shared_ptr<const CubeModel> model;
  std::vector<std::uint32_t> ids;
  std::vector<ZVDS_CATEGORY> categories;
  ZVDS_QX_CATEGORIES block{};
  std::vector<ZVDS_TEXT_ENTRY> texts;
};

struct FilterAnswerStorage : Allocation {
  std::vector<ZVDS_FQ_MEMBER> rows;
  std::vector<ZVDS_FQ_MEMBER> columns;
};

// The permission block of a remote cube: type 2, version 1.
std::vector<std::uint8_t> PermissionBlock(bool allow_save_as) {
  ParamBlockWriter block(2, 1);
  block.UserMark(1);
  block.String("SaveasMDC");
  // The name goes under mark 1 and its value, 1 or 0, under mark 2.
  block.UserMark(2);
  block.Unsigned(allow_save_as ? 1 : 0);
  return block.Close();
}

// A forged allocation is refused; an answer handed back already holds none and passes.
template <typename Answer>
std::uint16_t Release(void* object) {
  // The pointer carries no type, so the cast rests on the kind the caller gave: a whole Answer is
  // written over the object below, and a kind that does not match would overwrite the wrong bytes.
  auto* answer = static_cast<Answer*>(object);
  // A refused release returns before the reset, so the answer keeps its handle and pointers.
  if (answer->allocation && !Engine::Get().Release(answer->allocation))
    return ZVDS_E_INVALID_ARGUMENT;
  *answer = Answer{};
  return ZVDS_OK;
}

}  // namespace

void FillOpenAnswer(const std::shared_ptr<const CubeModel>& model, const Connection& connection,
                    ZVDS_OPEN_ANSWER& answer) {
  auto storage = std::make_unique<OpenAnswerStorage>();
  storage->model = model;
  for (const Dimension& dimension : model->dimensions) {
    // `root` is a position in the model's categories, not an id; the id handed out is read from
    // the category found there.
    const Category& root = model->categories[dimension.root];
    storage->dimensions.push_back(
        {dimension.id, static_cast<std::uint32_t>(dimension.levels.size()), root.id,
         dimension.category_count});
    storage->roots.push_back(model->Record(root));
    // The entries hold pointers to the model's own strings, not copies. Each dimension adds four,
    // two under its own id and two under its root's, so 3 dimensions give 12 entries and the end
    // entry.
    storage->texts.push_back({dimension.id, ZVDS_TEXT_CODE, dimension.code.c_str()});
    storage->texts.push_back({dimension.id, ZVDS_TEXT_LABEL, dimension.label.c_str()});
    storage->texts.push_back({root.id, ZVDS_TEXT_CODE, root.code.c_str()});
    storage->texts.push_back({root.id, ZVDS_TEXT_LABEL, root.label.c_str()});
  }
  // The answer is given no count of its texts, so an entry with a null text marks the end, even
  // for a cube without dimensions.
  storage->texts.push_back({0, 0, nullptr});
  if (connection.info.flags & ZVDS_CUBE_REMOTE)
    storage->permission = PermissionBlock(connection.allow_save_as);
  // Taken only after the last push_back, since a vector that grows may move its elements.
  answer.dimensions = storage->dimensions.data();
  answer.roots = storage->roots.data();
  answer.texts = storage->texts.data();
  // data() of an empty vector need not be null, so a cube that is not remote gets its null pointer
  // explicitly.
  answer.permission = storage->permission.empty() ? nullptr : storage->permission.data();
  answer.currency_count = static_cast<std::uint16_t>(model->currencies.size());
  // Comes last because it gives the storage away: `storage` is empty afterwards and can no longer
  // be read.
  answer.allocation = Engine::Get().Keep(std::move(storage));
}

void FillQueryAnswer(const std::shared_ptr<const CubeModel>& model,
                     const std::vector<std::uint32_t>& members, bool codes_and_labels,
                     ZVDS_QX& answer) {
  auto storage = std::make_unique<QueryAnswerStorage>();
  storage->model = model;
  // Each list made at its size: a drill asks for thousands of small answers in a row, and lists
  // grown a member at a time leave their outgrown blocks strewn among the categories it loads.
  storage->ids.reserve(members.size());
  storage->categories.reserve(members.size());
  // One label for each member, with its code before it when codes are asked for: 3 members take 3
  // entries, or 6 with codes.
  storage->texts.reserve(members.size() * (codes_and_labels ? 2 : 1));
  // Members are positions in the model's categories. Ids, records and texts are added in the same
  // order, so entry i of the ids and of the categories describes the same member; a repeated
  // member is repeated in the lists.
  for (std::uint32_t index : members) {
    const Category& category = model->categories[index];
    storage->ids.push_back(category.id);
    storage->categories.push_back(model->Record(category));
    if (codes_and_labels)
      storage->texts.push_back({category.id, ZVDS_TEXT_CODE, category.code.c_str()});
    storage->texts.push_back({category.id, ZVDS_TEXT_LABEL, category.label.c_str()});
  }
  storage->block.categories = storage->categories.data();
  answer.count = static_cast<std::uint32_t>(members.size());
  answer.category_ids = storage->ids.data();
  answer.block = &storage->block;
  answer.texts = storage->texts.data();
  answer.allocation = Engine::Get().Keep(std::move(storage));
}

void FillFilterAnswer(std::vector<ZVDS_FQ_MEMBER> rows, std::vector<ZVDS_FQ_MEMBER> columns,
                      ZVDS_FQ& answer) {
  auto storage = std::make_unique<FilterAnswerStorage>();
  storage->rows = std::move(rows);
  storage->columns = std::move(columns);
  // Counted from the storage, since the parameters have been moved from by now.
  answer.row_count = static_cast<std::uint32_t>(storage->rows.size());
  answer.column_count = static_cast<std::uint32_t>(storage->columns.size());
  answer.rows = storage->rows.data();
  answer.columns = storage->columns.data();
  answer.allocation = Engine::Get().Keep(std::move(storage));
}

// The kind selects the structure that `object` is treated as. A null object or an unknown kind is
// refused before anything is read or written through the pointer.
std::uint16_t ReleaseAnswer(std::uint16_t kind, void* object) {
  if (!object) return ZVDS_E_INVALID_ARGUMENT;
  if (kind == ZVDS_OBJECT_QUERY_ANSWER) return Release<ZVDS_QX>(object);
  if (kind == ZVDS_OBJECT_OPEN_ANSWER) return Release<ZVDS_OPEN_ANSWER>(object);
  if (kind == ZVDS_OBJECT_FILTER_ANSWER) return Release<ZVDS_FQ>(object);
  return ZVDS_E_INVALID_ARGUMENT;
}

}  // namespace zvds

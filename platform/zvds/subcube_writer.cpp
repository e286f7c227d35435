/*
 * Cuts a smaller cube out of a loaded one and returns it as the bytes of an SQLite database built
 * in memory. ChooseCategories runs first and marks the categories and measures to keep and the
 * depth of each dimension's new root; the writing methods only read these marks. They then fill
 * the tables inside one transaction, each through Insert objects, and the finished database is
 * serialised. Categories, levels and measures keep the IDs they have in the source cube, so
 * references between tables hold without translation, while level depths are counted anew from the
 * chosen root. The first step that fails ends the chain and its reason becomes the explanation.
 */
#include "zvds/subcube_writer.h"

#include <sqlite3.h>

#include <algorithm>

#include "zvds/cube_schema.h"
#include "zvds/sqlite_db.h"
#include "win/code_page.h"
#include "zvds/zvds.h"

namespace zvds {
namespace {

// One prepared insert, its values bound in column order.
class Insert {
public:
  // When the SQL cannot be prepared the statement stays empty and `error` holds the reason, so
  // callers test the object before they bind anything.
  Insert(Database& db, const std::string& sql, std::string& error)
      : db_(db), stmt_(db.Prepare(sql, error)) {}
  explicit operator bool() const { return static_cast<bool>(stmt_); }

  // SQLite numbers parameters from 1, so the counter starts at 0 and is raised before each bind.
  // The calls must follow the column order of the SQL text.
  Insert& Int(std::int64_t value) {
    sqlite3_bind_int64(Raw(), ++column_, value);
    return *this;
  }
  // The model uses ID 0 for "none", which the tables store as NULL.
  Insert& IdOrNull(std::uint32_t id) {
    if (id == 0) sqlite3_bind_null(Raw(), ++column_);
    else sqlite3_bind_int64(Raw(), ++column_, id);
    return *this;
  }
  Insert& Real(double value) {
    sqlite3_bind_double(Raw(), ++column_, value);
    return *this;
  }
  Insert& Null() {
    sqlite3_bind_null(Raw(), ++column_);
    return *this;
  }
  Insert& Text(const std::string& windows1252) {
    const std::string utf8 = win::Windows1252ToUtf8(windows1252);
    // The converted text dies when this method returns, but the statement runs later in Run, so
    // SQLite has to take its own copy.
    sqlite3_bind_text(Raw(), ++column_, utf8.data(), static_cast<int>(utf8.size()),
                      SQLITE_TRANSIENT);
    return *this;
  }
  // Runs the insert and readies it for the next row.
  bool Run(std::string& error) {
    const bool done = sqlite3_step(Raw()) == SQLITE_DONE;
    // The message is fetched before the statement is reset, as later calls on the connection may
    // replace it.
    if (!done) error = db_.LastError();
    sqlite3_reset(Raw());
    // A reset alone keeps the bound values, and a row that left a column unbound would then repeat
    // the value of the row before.
    sqlite3_clear_bindings(Raw());
    column_ = 0;
    return done;
  }

private:
  sqlite3_stmt* Raw() { return stmt_.get(); }
  Database& db_;
  Statement stmt_;
  int column_ = 0;
};

// One writer builds one sub-cube: the marks are set once and never cleared. The model and the
// request are held by reference and must outlive it.
class SubcubeWriter {
public:
  SubcubeWriter(const CubeModel& model, const SubcubeRequest& request)
      : model_(model), request_(request), kept_(model.categories.size(), false),
        measure_kept_(model.measures.size(), false) {}

  std::uint16_t Write(std::string& bytes, std::string& explanation);

private:
  void KeepBelow(std::uint32_t root);
  void KeepPathUp(std::uint32_t category);
  void KeepMeasure(std::uint32_t measure);
  void ChooseCategories();
  std::uint32_t ParentInSubcube(std::uint32_t index) const;
  std::uint32_t ParentTextId() const;
  bool WriteCube(std::string& error);
  bool WriteStructure(std::string& error);
  bool WriteMeasures(std::string& error);
  bool WriteTexts(std::string& error);
  bool WriteFacts(std::string& error);

  const CubeModel& model_;
  const SubcubeRequest& request_;
  Database db_;
  std::vector<bool> kept_;          // by category index
  std::vector<bool> measure_kept_;  // by measure index
  // Depth of the chosen root in the source cube, subtracted from the level depths on writing; it
  // stays 0 for the measures dimension.
  std::vector<std::uint32_t> root_depth_;  // by dimension index
};

// Marks a category and all that can be reached below it, by ordinary and by step children. It uses
// a list of its own in place of recursion, so a deep hierarchy does not use up the call stack.
void SubcubeWriter::KeepBelow(std::uint32_t root) {
  std::vector<std::uint32_t> pending{root};
  while (!pending.empty()) {
    const std::uint32_t index = pending.back();
    pending.pop_back();
    // A category reached by two drill paths is expanded once. The test also means that a category
    // already marked by KeepPathUp would not be expanded, so KeepBelow has to run before
    // KeepPathUp within a dimension.
    if (kept_[index]) continue;
    kept_[index] = true;
    const Category& category = model_.categories[index];
    pending.insert(pending.end(), category.children.begin(), category.children.end());
    pending.insert(pending.end(), category.step_children.begin(), category.step_children.end());
  }
}

void SubcubeWriter::KeepPathUp(std::uint32_t category) {
  // Follows primary parents only and marks the starting category too; siblings on the way stay
  // unmarked.
  for (std::uint32_t c = category; c != kNone; c = model_.categories[c].parent) kept_[c] = true;
}

// A measure with its operands, and the primary path up to the measures root.
void SubcubeWriter::KeepMeasure(std::uint32_t measure) {
  // Measures that share an operand come here more than once; the mark ends the repeat.
  if (measure_kept_[measure]) return;
  measure_kept_[measure] = true;
  KeepPathUp(model_.measures[measure].category);
  const ZVDS_MEASURE& record = model_.measures[measure].record;
  if (record.calculation == ZVDS_CALC_NONE) return;
  // Operands may be calculated themselves, hence the recursion. An operand is a category ID,
  // turned into a category index and then a measure index; at() throws if it names no measure.
  for (std::uint32_t operand : {record.operand_a, record.operand_b})
    KeepMeasure(model_.measure_by_category.at(model_.ids.at(operand).index));
}

void SubcubeWriter::ChooseCategories() {
  root_depth_.assign(model_.dimensions.size(), 0);
  for (std::uint32_t d = 0; d < model_.dimensions.size(); ++d) {
    // The request needs one entry for each dimension, in the model's order; kNone keeps the whole
    // dimension.
    const std::uint32_t chosen = request_.roots[d];
    const std::uint32_t root = chosen == kNone ? model_.dimensions[d].root : chosen;
    const auto measure = model_.measure_by_category.find(root);
    // A single measure chosen as the root brings its operands and the folders above them, but not
    // its neighbours.
    if (d == model_.measures_dimension && measure != model_.measure_by_category.end()) {
      KeepMeasure(measure->second);
      continue;
    }
    KeepBelow(root);
    if (d != model_.measures_dimension) {
      root_depth_[d] = model_.categories[root].depth;
      continue;
    }
    // The measures dimension keeps its root and every level: a folder chosen as the root stays
    // below it, with the operands its measures need from elsewhere.
    KeepPathUp(root);
    // One pass is enough although KeepMeasure marks further categories while it runs: it handles
    // the operands it adds by itself, and a measure met again returns at once.
    for (std::uint32_t m = 0; m < model_.measures.size(); ++m)
      if (kept_[model_.measures[m].category]) KeepMeasure(m);
  }
}

// The primary parent in the sub-cube: the cube's own when kept, else the first kept step parent
// (the category was reached through an alternate drill path); kNone for a root.
std::uint32_t SubcubeWriter::ParentInSubcube(std::uint32_t index) const {
  const Category& category = model_.categories[index];
  // The depth identifies the root, whose parent in the source cube must not be referred to here.
  if (category.depth == root_depth_[category.dimension]) return kNone;
  if (category.parent != kNone && kept_[category.parent]) return category.parent;
  for (std::uint32_t parent : category.step_parents)
    if (kept_[parent]) return parent;
  return kNone;
}

// An ID for the parent reference that no other thing of the cube has.
std::uint32_t SubcubeWriter::ParentTextId() const {
  // The model does not change while writing, so each call gives the same ID. WriteCube and
  // WriteTexts rely on that to agree on which text is the parent reference.
  if (model_.parent_text_id) return model_.parent_text_id;
  std::uint32_t largest = 0;
  for (const auto& [id, entry] : model_.ids) largest = std::max(largest, id);
  // With 40 as the largest ID the result is 41. Close to the end of the 32-bit range, adding one
  // could wrap to 0, which means "none", so the first free ID from 1 upwards is taken.
  if (largest < 0xFFFFFFFE) return largest + 1;
  std::uint32_t id = 1;
  while (model_.ids.count(id)) ++id;
  return id;
}

bool SubcubeWriter::WriteCube(std::string& error) {
  Insert cube(db_, "INSERT INTO cube (label, server_type, stamp, default_currency_id, "
                   "parent_text_id) VALUES (?, ?, ?, ?, ?)", error);
  Insert text(db_, "INSERT INTO text (id, kind, text) VALUES (?, ?, ?)", error);
  // The cube row refers to the text row by the same ID. The checks come first because && then
  // keeps values from being bound to an empty statement.
  return cube && text &&
         cube.Text(model_.label).Text(model_.server_type).Int(request_.stamp)
             .IdOrNull(model_.default_currency_id).Int(ParentTextId()).Run(error) &&
         text.Int(ParentTextId()).Int(ZVDS_TEXT_FORMAT).Text(request_.parent_name).Run(error);
}

bool SubcubeWriter::WriteStructure(std::string& error) {
  Insert dimension(db_, "INSERT INTO dimension (id, position, code, label, measures, "
                        "fact_column) VALUES (?, ?, ?, ?, ?, ?)", error);
  Insert level(db_, "INSERT INTO level (id, dimension_id, depth, code, label) "
                    "VALUES (?, ?, ?, ?, ?)", error);
  Insert category(db_, "INSERT INTO category (id, dimension_id, parent_id, position, level_id, "
                       "code, label, non_rollup, denied) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  error);
  Insert step(db_, "INSERT INTO step_parent (category_id, parent_id, position) VALUES (?, ?, ?)",
              error);
  if (!dimension || !level || !category || !step) return false;
  for (std::uint32_t d = 0; d < model_.dimensions.size(); ++d) {
    const Dimension& dim = model_.dimensions[d];
    dimension.Int(dim.id).Int(d + 1).Text(dim.code).Text(dim.label).Int(dim.measures ? 1 : 0);
    // The measures dimension has no column in the fact table; its members are the value columns.
    if (dim.measures) dimension.Null();
    else dimension.Text(dim.fact_column);
    if (!dimension.Run(error)) return false;
    // Levels above the root are dropped and the others move up: with the root at depth 1 of four
    // levels, depths 1, 2 and 3 are written as 0, 1 and 2. The level IDs stay.
    for (std::size_t depth = root_depth_[d]; depth < dim.levels.size(); ++depth)
      if (!level.Int(dim.levels[depth].id).Int(dim.id).Int(depth - root_depth_[d])
               .Text(dim.levels[depth].code).Text(dim.levels[depth].label).Run(error))
        return false;
  }
  for (std::uint32_t i = 0; i < model_.categories.size(); ++i) {
    if (!kept_[i]) continue;
    const Category& entry = model_.categories[i];
    const std::uint32_t parent = ParentInSubcube(i);
    // Binds the first three columns; the chain further down goes on at the fourth, as the insert
    // remembers its place until Run.
    category.Int(entry.id).Int(model_.dimensions[entry.dimension].id)
        .IdOrNull(parent == kNone ? 0 : model_.categories[parent].id);
    // Positions are taken from the source cube's list, so gaps may remain but the order holds: of
    // five measures in a folder, the first and fourth alone are written at 0 and 3. A category
    // under a step parent is looked up among that parent's step children. A root has an empty list
    // and gets 0.
    const auto& siblings = parent == kNone ? std::vector<std::uint32_t>{}
                           : parent == entry.parent ? model_.categories[parent].children
                                                    : model_.categories[parent].step_children;
    const auto at = std::find(siblings.begin(), siblings.end(), i) - siblings.begin();
    // Here the depth is the one in the source cube, because the model's level list is not shifted.
    if (!category.Int(at).Int(model_.dimensions[entry.dimension].levels[entry.depth].id)
             .Text(entry.code).Text(entry.label).Int(entry.non_rollup).Int(entry.denied ? 1 : 0)
             .Run(error))
      return false;
    for (std::uint32_t step_parent : entry.step_parents) {
      // A step parent that took over as the primary parent is already in the category row, so the
      // link is not stored twice.
      if (step_parent == parent || !kept_[step_parent]) continue;
      const auto& list = model_.categories[step_parent].step_children;
      if (!step.Int(entry.id).Int(model_.categories[step_parent].id)
               .Int(std::find(list.begin(), list.end(), i) - list.begin()).Run(error))
        return false;
    }
  }
  return true;
}

bool SubcubeWriter::WriteMeasures(std::string& error) {
  Insert format(db_, "INSERT INTO cell_format (id, format) VALUES (?, ?)", error);
  Insert currency(db_, "INSERT INTO currency (id, code, name, country, symbol, own_symbol, "
                       "decimals, rate) VALUES (?, ?, ?, ?, ?, ?, ?, ?)", error);
  Insert measure(db_, "INSERT INTO measure (category_id, value_kind, scale, format, "
                      "cell_format_id, flags, currency_id, fact_column, calculation, operand_a, "
                      "operand_b) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", error);
  if (!format || !currency || !measure) return false;
  // Formats and currencies are written whole, whether or not a kept measure uses them.
  for (const auto& [id, text] : model_.cell_formats)
    if (!format.Int(id).Text(text).Run(error)) return false;
  for (const Currency& entry : model_.currencies) {
    const ZVDS_CURRENCY& record = entry.record;
    if (!currency.Int(record.currency_id).Text(entry.code).Text(entry.name)
             .Text(record.country).Text(entry.symbol)
             .Int(record.flags & ZVDS_CURRENCY_OWN_SYMBOL ? 1 : 0).Int(record.decimals)
             .Real(record.rate).Run(error))
      return false;
  }
  for (std::uint32_t m = 0; m < model_.measures.size(); ++m) {
    if (!measure_kept_[m]) continue;
    const Measure& entry = model_.measures[m];
    const ZVDS_MEASURE& record = entry.record;
    // Of the flags only ZVDS_MEASURE_NO_CURRENCY is carried over; the mask drops the rest.
    measure.Int(record.measure_id).Int(record.value_kind).Int(record.scale).Text(entry.format)
        .IdOrNull(record.cell_format_id).Int(record.flags & ZVDS_MEASURE_NO_CURRENCY)
        .IdOrNull(record.currency_id);
    // A stored measure names its fact column, which must be the name WriteFacts gives that column;
    // a calculated one has none. Its operands are sure to be present, since KeepMeasure kept them.
    if (record.calculation == ZVDS_CALC_NONE) measure.Text(entry.fact_column);
    else measure.Null();
    if (!measure.Int(record.calculation).IdOrNull(record.operand_a).IdOrNull(record.operand_b)
             .Run(error))
      return false;
  }
  return true;
}

bool SubcubeWriter::WriteTexts(std::string& error) {
  Insert text(db_, "INSERT INTO text (id, kind, text) VALUES (?, ?, ?)", error);
  Insert target(db_, "INSERT INTO drill_target (type, scope, measure_id, category_id, "
                     "identifier, description, properties, open_text, info, position) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", error);
  Insert target_category(db_, "INSERT INTO drill_target_category (position, category_id) "
                              "VALUES (?, ?)", error);
  if (!text || !target || !target_category) return false;
  // WriteCube has already stored the new parent reference under this ID, so the source cube's own
  // reference, if it has one, is left behind.
  for (const auto& [id, entry] : model_.texts)
    if (id != ParentTextId() && !text.Int(id).Int(entry.kind).Text(entry.text).Run(error))
      return false;
  // ID 0 means that nothing is named and passes; another ID must be known to the model, or at()
  // throws.
  auto kept = [&](std::uint32_t id) {
    return id == 0 || kept_[model_.ids.at(id).index];
  };
  for (const DrillTarget& entry : model_.drill_targets) {
    // A drill target survives only when its measure and each category in its list are kept.
    if (!kept(entry.measure_id) || !std::ranges::all_of(entry.categories, kept)) continue;
    if (!target.Int(entry.type).Int(entry.scope).IdOrNull(entry.measure_id)
             .IdOrNull(entry.category_id).Text(entry.identifier).Text(entry.description)
             .Text(entry.properties).Text(entry.open_text).Text(entry.info).Int(entry.position)
             .Run(error))
      return false;
    // The main category is already in the target's own row; the others are tied to it by the
    // target's position.
    for (std::uint32_t id : entry.categories)
      if (id != entry.category_id && !target_category.Int(entry.position).Int(id).Run(error))
        return false;
  }
  return true;
}

// The facts on the kept leaves, with the kept stored measures' values.
bool SubcubeWriter::WriteFacts(std::string& error) {
  // The column names, the question marks and the values bound per row must all follow one order:
  // the dimensions first, then the kept measures. The two lists below fix it.
  std::string columns;
  std::vector<std::uint32_t> dimensions;
  std::vector<const FactColumn*> values;
  for (std::uint32_t d = 0; d < model_.dimensions.size(); ++d) {
    if (d == model_.measures_dimension) continue;
    dimensions.push_back(d);
    columns += (columns.empty() ? "" : ", ") +
               QuoteIdentifier(win::Windows1252ToUtf8(model_.dimensions[d].fact_column));
  }
  for (const FactColumn& column : model_.facts.columns) {
    if (!measure_kept_[column.measure]) continue;
    values.push_back(&column);
    columns += (columns.empty() ? "" : ", ") +
               QuoteIdentifier(win::Windows1252ToUtf8(model_.measures[column.measure].fact_column));
  }
  if (columns.empty()) columns = "unused";
  if (!db_.Execute("CREATE TABLE fact (" + columns + ")", error)) return false;
  std::string marks;
  for (std::size_t i = 0; i < dimensions.size() + values.size(); ++i) marks += i ? ", ?" : "?";
  if (dimensions.empty() && values.empty()) return true;
  Insert row(db_, "INSERT INTO fact (" + columns + ") VALUES (" + marks + ")", error);
  if (!row) return false;
  for (std::size_t r = 0; r < model_.facts.rows; ++r) {
    bool inside = true;
    for (std::uint32_t d : dimensions) {
      // A coordinate is a place in the dimension's leaf list, which gives the category index. The
      // row is copied only if its leaf is kept in every dimension; rows are not merged.
      const std::uint32_t leaf = model_.dimensions[d].leaves[model_.facts.coordinates[d][r]];
      inside = inside && kept_[leaf];
    }
    if (!inside) continue;
    for (std::uint32_t d : dimensions)
      row.Int(model_.categories[model_.dimensions[d].leaves[model_.facts.coordinates[d][r]]].id);
    for (const FactColumn* column : values) {
      // A missing value is stored as NULL, which keeps it apart from a real 0.
      if (!column->Present(r))
        row.Null();
      else if (model_.measures[column->measure].record.value_kind != ZVDS_VALUE_DOUBLE)
        row.Int(column->Integer(r));
      else
        row.Real(column->Real(r));
    }
    if (!row.Run(error)) return false;
  }
  return true;
}

std::uint16_t SubcubeWriter::Write(std::string& bytes, std::string& explanation) {
  // Must come before the writing methods: until it has run nothing is marked and the root depths
  // are an empty list.
  ChooseCategories();
  std::string error;
  // The inserts are local to their methods, so their statements are finalised before the commit.
  // Serialisation comes last and alone sets `bytes`, which a failure therefore leaves untouched.
  const bool written = db_.OpenInMemory(error) && db_.Execute(kCubeSchemaSql, error) &&
                       db_.Execute("BEGIN", error) && WriteCube(error) &&
                       WriteStructure(error) && WriteMeasures(error) && WriteTexts(error) &&
                       WriteFacts(error) && db_.Execute("COMMIT", error) &&
                       db_.Serialize(bytes, error);
  if (written) return ZVDS_OK;
  explanation = "The sub-cube could not be built: " + error + ".";
  return ZVDS_E_WRITE_FAILED;
}

}  // namespace

std::uint16_t BuildSubcube(const CubeModel& model, const SubcubeRequest& request,
                           std::string& bytes, std::string& explanation) {
  // The writer is a temporary, so its marks and the database in memory are released on return.
  return SubcubeWriter(model, request).Write(bytes, explanation);
}

}  // namespace zvds

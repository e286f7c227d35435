// Cell keys and retrieval. A data cell is named by its label key (the column leaf's path text, a
// blank and the row leaf's) and its currency code; the two together are its key in the result
// map and two arguments of its query formula.
//
// Without suppression the data block is fetched in one extended query, one cell expression per
// cell ("28 ID" for each row level, then each column level, then "27 1"). With suppression a
// filter query first names every member of both axes once (by a number that stands for its path
// text) and answers which members are suppressible; a filtered data query then fetches the cells
// of the members that remain.
#include <algorithm>
#include <atomic>
#include <functional>
#include <span>
#include <unordered_set>

#include "nodes/cube/bes_stream.h"
#include "nodes/cube/data_server.h"
#include "nodes/cube/node_status.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/sets/set_node.h"
#include "nodes/sheet/cell_expression.h"
#include "nodes/sheet/sheet_manager.h"

namespace {

// Numbers given to label path texts, shared by every sheet of the library so that no two texts
// of one sheet share a number.
std::atomic<std::uint32_t> next_member_id{1};

using cell_expression::PathBytes;
using cell_expression::Put;
using cell_expression::PutEnd;

// Whether each leaf of a block lies under a rank (its cells hold the rank's ordinals).
std::vector<bool> RankedLeaves(std::span<BaseTypeNode* const> leaves) {
  std::vector<bool> ranked;
  ranked.reserve(leaves.size());
  for (BaseTypeNode* leaf : leaves) ranked.push_back(ToLabel(leaf)->IsLeafRanked(nullptr, true));
  return ranked;
}

// The records of a block asked without its ordinal cells, each of those given a record "not
// available" in its place (the ordinals are written over them).
void PlaceOrdinalCells(std::vector<ZVDS_RESULT>& records, const std::vector<bool>& ordinal_cells) {
  if (records.size() == ordinal_cells.size()) return;
  ZVDS_RESULT not_available{};
  not_available.status = static_cast<std::uint8_t>(CELL_NOT_AVAILABLE);
  std::vector<ZVDS_RESULT> placed;
  placed.reserve(ordinal_cells.size());
  std::size_t next = 0;
  for (const bool ordinal : ordinal_cells)
    placed.push_back(ordinal ? not_available : records[next++]);
  records = std::move(placed);
}

// The closed, empty parameter block of each axis of a filter query.
BESStream EmptyParameterBlock() {
  BESStream block(kFilterBlockType, kFilterBlockVersion);
  block.Close();
  return block;
}

}  // namespace

bool CSheetManager::IsLabelShown(CLabelNode* label, bool suppress, bool all_ranks) {
  if (label->IsHidden() || label->AllKidsHidden()) return false;
  if (suppress && (label->IsSuppressed() || label->AllKidsSuppressed())) return false;
  // An empty subset among other labels, or alone on an axis's top level, takes no place there.
  if (auto* subset = dynamic_cast<CSetNode*>(label); subset && !subset->IsBranchVisible())
    return false;
  return all_ranks || label->IsInRankRange();
}

std::int16_t CSheetManager::GetLabelExpr(std::int32_t& leaf_index, std::int32_t level,
                                         std::uint32_t* path, CLabelNode** labels,
                                         std::string& text, AxisLeaves& out, CLabelNode* node,
                                         bool all) {
  if (!IsLabelShown(node, out.suppress, all)) return kStatusOk;
  const std::size_t kept = text.size();
  const bool set_node = node->GetType() == BaseTypeNode::kSetNode;
  if (node->GetParent() && !set_node) {
    if (++level >= out.levels) return kStatusFailure;
    path[level] = node->GetCatID();
    labels[level] = node;
    if (!out.leaves_only) {
      if (level > 0) text += ' ';
      text += node->GetXCode();
    }
  }
  if (node->CountChildren() > 0) {
    for (CLabelNode* child : node->ChildLabels())
      if (GetLabelExpr(leaf_index, level, path, labels, text, out, child, all) != kStatusOk)
        return kStatusFailure;
    text.resize(kept);
    return kStatusOk;
  }
  out.leaves.push_back(node);
  ++leaf_index;
  if (!out.leaves_only) {
    out.texts.push_back(text);
    // A leaf above the deepest level leaves its missing levels 0 (the data server answers such a
    // cell "not available").
    std::fill(path + level + 1, path + out.levels, 0);
    out.ids.insert(out.ids.end(), path, path + out.levels);
    std::fill(labels + level + 1, labels + out.levels, nullptr);
    if (set_node && level + 1 < out.levels) labels[level + 1] = node;
    out.labels.insert(out.labels.end(), labels, labels + out.levels);
    out.deepest = std::max(out.deepest, level + 1);
  }
  text.resize(kept);
  return kStatusOk;
}

std::int16_t CSheetManager::CollectAxisLeaves(bool column_axis, AxisLeaves& out, bool suppress,
                                              bool leaves_only) {
  CLabelRoot* root = GetRootNode(column_axis ? kColumnAxis : kRowAxis);
  out = AxisLeaves{};
  out.levels = root->GetNumLevels();
  out.suppress = suppress;
  out.leaves_only = leaves_only;
  std::vector<std::uint32_t> path(out.levels + 1, 0);
  std::vector<CLabelNode*> labels(out.levels + 1, nullptr);
  std::int32_t leaf_index = 0;
  std::string text;
  if (out.levels == 0) return kStatusOk;
  return GetLabelExpr(leaf_index, -1, path.data(), labels.data(), text, out, root, false);
}

const CSheetManager::AxisLeaves* CSheetManager::LaidOutLeaves(bool column_axis,
                                                              AxisLeaves& scratch) {
  if (laid_out_) return column_axis ? &laid_out_->columns : &laid_out_->rows;
  return CollectAxisLeaves(column_axis, scratch, false) == kStatusOk ? &scratch : nullptr;
}

void CSheetManager::KeepLayout() {
  laid_out_.reset();
  auto axes = std::make_unique<LaidOutAxes>();
  for (const int axis : {kColumnAxis, kRowAxis}) {
    AxisLeaves& leaves = axis == kColumnAxis ? axes->columns : axes->rows;
    // The leaves shown: those the last update left unsuppressed on a suppressed axis.
    const bool suppress = AxisSuppress(axis);
    if (CollectAxisLeaves(axis == kColumnAxis, leaves, suppress) != kStatusOk) return;
    // The walk of the retrieval and the leaf counts of the label writer and of positions must
    // agree on the leaves; axes on which they do not are never answered from a layout.
    if (leaves.Count() != AxisLeafCount(axis, suppress)) return;
    leaves.with_suppressed = suppress ? AxisLeafCount(axis, false) : leaves.Count();
  }
  // Each label's last leaf, so that a label's span is known where its first leaf is drawn.
  for (AxisLeaves* axis : {&axes->columns, &axes->rows}) {
    axis->last_leaves.resize(axis->labels.size());
    for (std::int32_t leaf = axis->Count() - 1; leaf >= 0; --leaf)
      for (std::int32_t level = 0; level < axis->levels; ++level) {
        const std::size_t at = static_cast<std::size_t>(leaf) * axis->levels + level;
        const bool continued = leaf + 1 < axis->Count() &&
                               axis->LabelAt(level, leaf + 1) == axis->LabelAt(level, leaf);
        axis->last_leaves[at] = continued ? axis->last_leaves[at + axis->levels] : leaf;
      }
  }
  laid_out_ = std::move(axes);
}

bool CSheetManager::LaidOutLabelAt(const CLabelNode* root, std::int32_t level, std::int32_t index,
                                   bool suppress, CLabelNode*& label) const {
  if (!laid_out_) return false;
  const bool columns = root == GetRootNode(kColumnAxis);
  if (!columns && root != GetRootNode(kRowAxis)) return false;
  // A position outside the axis is left to the walk, which has answers of its own there, and so
  // is a position counted with another suppression than the layout's.
  const AxisLeaves& axis = columns ? laid_out_->columns : laid_out_->rows;
  if (suppress != axis.suppress) return false;
  if (level < 0 || level >= axis.levels || index < 0 || index >= axis.Count()) return false;
  label = axis.LabelAt(level, index);
  return true;
}

std::string CSheetManager::ChooseCurrency(const std::string& column, const std::string& row,
                                          const std::string& context) {
  const bool column_differs = column != context;
  const bool row_differs = row != context;
  if (column_differs && !row_differs) return column;
  if (!column_differs && row_differs) return row;
  return context;
}

std::int16_t CSheetManager::OrderQuery(std::uint32_t* ids, std::int32_t count) {
  const std::uint16_t n = static_cast<std::uint16_t>(count);
  if (n == 0) return kStatusOk;
  std::sort(ids, ids + n, std::greater<>());
  const std::size_t distinct = std::unique(ids, ids + n) - ids;
  ids[std::min<std::size_t>(distinct, n - 1)] = 0;
  return kStatusOk;
}

void CSheetManager::DataRange(const CellRect* range, bool visible, std::int32_t& first_row,
                              std::int32_t& first_column, std::int32_t& end_row,
                              std::int32_t& end_column) {
  GetQueryRange(visible, first_row, first_column, end_row, end_column);
  if (!range) return;
  std::int32_t x_row = 0, x_column = 0, y_row = 0, y_column = 0;
  GetXStart(x_row, x_column);
  GetYStart(y_row, y_column);
  // Inside the block: a range that reaches past it asks only for the cells that exist.
  end_row = std::clamp(range->bottom - y_row + 1, 0, end_row);
  end_column = std::clamp(range->right - x_column + 1, 0, end_column);
  first_row = std::clamp(range->top - y_row, 0, end_row);
  first_column = std::clamp(range->left - x_column, 0, end_column);
}

std::int32_t CSheetManager::FormXQueryExpr(ZVDSCube* cube, const CellRect* range,
                                           std::vector<std::uint8_t>& expressions, CellKeys* keys,
                                           std::vector<bool>& ordinal_cells) {
  AxisLeaves column_scratch, row_scratch;
  const AxisLeaves* column_leaves = LaidOutLeaves(true, column_scratch);
  const AxisLeaves* row_leaves = LaidOutLeaves(false, row_scratch);
  if (!column_leaves || !row_leaves) return -1;
  const AxisLeaves& columns = *column_leaves;
  const AxisLeaves& rows = *row_leaves;
  std::int32_t first_row = 0, first_column = 0, end_row = 0, end_column = 0;
  DataRange(range, false, first_row, first_column, end_row, end_column);
  end_row = std::clamp(end_row, 0, rows.Count());
  end_column = std::clamp(end_column, 0, columns.Count());
  first_row = std::min(first_row, end_row);
  first_column = std::min(first_column, end_column);
  const std::size_t cells = static_cast<std::size_t>(end_row - first_row) *
                            static_cast<std::size_t>(end_column - first_column);

  // Only the leaves of the block are read: a block of a big axis costs what it holds.
  const auto block = [](const AxisLeaves& axis, std::int32_t first, std::int32_t end) {
    return std::span(axis.ids).subspan(static_cast<std::size_t>(first) * axis.levels,
                                       static_cast<std::size_t>(end - first) * axis.levels);
  };
  std::vector<std::string> column_codes, row_codes;
  std::string context_code;
  if (keys) {
    GetCurrencyCodes(
        cube, NodeArray(columns.leaves.begin() + first_column, columns.leaves.begin() + end_column),
        column_codes, &context_code);
    GetCurrencyCodes(cube,
                     NodeArray(rows.leaves.begin() + first_row, rows.leaves.begin() + end_row),
                     row_codes, nullptr);
    keys->label_keys.clear();
    keys->label_keys.reserve(cells);
    keys->currencies.clear();
    keys->currencies.reserve(cells);
  }
  const std::vector<std::uint8_t> row_bytes = PathBytes(block(rows, first_row, end_row));
  const std::vector<std::uint8_t> column_bytes =
      PathBytes(block(columns, first_column, end_column));
  const std::size_t row_size = rows.levels * 5, column_size = columns.levels * 5;
  expressions.resize(cells * (row_size + column_size + 2));
  std::uint8_t* out = expressions.data();

  const auto leaves = [](const AxisLeaves& axis, std::int32_t first, std::int32_t end) {
    return std::span(axis.leaves).subspan(first, end - first);
  };
  const std::vector<bool> ranked_rows = RankedLeaves(leaves(rows, first_row, end_row));
  const std::vector<bool> ranked_columns =
      RankedLeaves(leaves(columns, first_column, end_column));
  ordinal_cells.clear();
  ordinal_cells.reserve(cells);

  // In query mode a cell already cached, or met before in this block, is not asked again.
  const bool queries = GetQueriesProperty();
  std::unordered_set<std::string> asked;
  std::int32_t count = 0;
  for (std::int32_t r = first_row; r < end_row; ++r) {
    for (std::int32_t c = first_column; c < end_column; ++c) {
      const bool ordinal = ranked_rows[r - first_row] || ranked_columns[c - first_column];
      ordinal_cells.push_back(ordinal);
      if (keys) {
        keys->label_keys.push_back(columns.texts[c] + ' ' + rows.texts[r]);
        keys->currencies.push_back(
            ChooseCurrency(column_codes[c - first_column], row_codes[r - first_row], context_code));
        if (queries && !ordinal) {
          const std::string cell_key = keys->label_keys.back() + keys->currencies.back();
          if (results_.contains(cell_key) || !asked.insert(cell_key).second) continue;
        }
      }
      if (ordinal) continue;
      out = Put(out, &row_bytes[(r - first_row) * row_size], row_size);
      out = Put(out, &column_bytes[(c - first_column) * column_size], column_size);
      out = PutEnd(out);
      ++count;
    }
  }
  expressions.resize(out - expressions.data());
  return count;
}

std::uint16_t CSheetManager::XQueryInContext(ZVDSCube* cube,
                                             const std::vector<std::uint8_t>& expressions,
                                             std::vector<ZVDS_RESULT>& records) {
  if (records.empty()) return ZVDS_OK;
  if (context_.NamesMissingCategory()) {
    ZVDS_RESULT error{};
    error.status = static_cast<std::uint8_t>(CELL_ERROR);
    std::ranges::fill(records, error);
    return ZVDS_OK;
  }
  return cube->XQuery(context_.GetQueryContext(), expressions.data(),
                      static_cast<std::uint32_t>(records.size()), records.data());
}

std::int16_t CSheetManager::QueryZVDS_NoSuppression(ZVDSCube* cube, std::vector<CResult>& values,
                                                    std::vector<std::string>& formulas,
                                                    const CellRect* range, bool localise) {
  // Values need no keys: a cell's value goes to its place in the block.
  std::vector<std::uint8_t> expressions;
  CellKeys keys;
  const bool queries = GetQueriesProperty();
  std::vector<bool> ordinal_cells;
  const std::int32_t count =
      FormXQueryExpr(cube, range, expressions, queries ? &keys : nullptr, ordinal_cells);
  if (count < 0) return kStatusFailure;
  std::vector<ZVDS_RESULT> records(count);
  if (const std::uint16_t status = XQueryInContext(cube, expressions, records))
    return static_cast<std::int16_t>(status);
  if (queries) {
    // The records answer, in order, the cells asked: those neither cached yet nor ordinals.
    std::size_t next = 0;
    for (std::size_t i = 0; i < keys.label_keys.size() && next < records.size(); ++i) {
      if (ordinal_cells[i]) continue;
      const auto [entry, added] = results_.try_emplace(keys.label_keys[i] + keys.currencies[i]);
      if (added) entry->second = CResult(records[next++], -1, -1);
    }
  } else {
    PlaceOrdinalCells(records, ordinal_cells);
  }
  FormZVQFtns(range, cube->GetTitle(), context_.GetEncodedQueryContext(), keys.label_keys,
              keys.currencies, records, values, formulas, cube, localise);
  return kStatusOk;
}

std::uint32_t CSheetManager::MemberId(const std::string& path_text) {
  const auto [entry, added] = member_ids_.try_emplace(path_text, 0);
  if (added) entry->second = next_member_id++;
  return entry->second;
}

std::int16_t CSheetManager::QueryZVDS_WithSuppression(ZVDSCube* cube, std::vector<CResult>& values,
                                                      std::vector<std::string>& formulas,
                                                      const CellRect* range, bool localise) {
  std::vector<std::string> label_keys, currencies;
  std::vector<ZVDS_RESULT> records;
  if (const std::int16_t status =
          RetrieveWithSuppression(cube, range, label_keys, currencies, records))
    return status;
  if (GetQueriesProperty())
    for (std::size_t i = 0; i < label_keys.size(); ++i)
      results_.try_emplace(label_keys[i] + currencies[i], records[i], -1, -1);
  FormZVQFtns(range, cube->GetTitle(), context_.GetEncodedQueryContext(), label_keys, currencies,
              records, values, formulas, cube, localise);
  return kStatusOk;
}

namespace {

// One axis of a filter query: its members' numbers and expressions, path texts and currencies.
struct FilterAxis {
  std::vector<ZVDS_AXIS_MEMBER> members;
  std::vector<std::uint8_t> expressions;
  std::vector<std::string> codes;
  ZVDS_AXIS_SPEC axis{};
};

}  // namespace

std::int16_t CSheetManager::RetrieveWithSuppression(ZVDSCube* cube, const CellRect* range,
                                                    std::vector<std::string>& label_keys,
                                                    std::vector<std::string>& currencies,
                                                    std::vector<ZVDS_RESULT>& records) {
  // Every member of both axes, suppressed ones included.
  AxisLeaves leaves[2];
  FilterAxis axes[2];
  std::string context_code;
  const BESStream block = EmptyParameterBlock();
  for (const int axis : {kColumnAxis, kRowAxis}) {
    AxisLeaves& found = leaves[axis];
    FilterAxis& filter = axes[axis];
    if (CollectAxisLeaves(axis == kColumnAxis, found, false) != kStatusOk) return kStatusFailure;
    GetCurrencyCodes(cube, found.leaves, filter.codes,
                     axis == kColumnAxis ? &context_code : nullptr);
    const std::vector<std::uint8_t> paths = PathBytes(found.ids);
    const std::size_t path_size = found.levels * 5;
    filter.expressions.resize(found.texts.size() * (path_size + 2));
    std::uint8_t* out = filter.expressions.data();
    for (std::size_t i = 0; i < found.texts.size(); ++i) {
      filter.members.push_back({MemberId(found.texts[i]), 0});
      out = PutEnd(Put(out, &paths[i * path_size], path_size));
    }
    filter.axis.member_count = static_cast<std::uint32_t>(filter.members.size());
    filter.axis.suppress = GetProperty(axis == kColumnAxis ? kSuppressColumns : kSuppressRows);
    filter.axis.expression_length = static_cast<std::uint32_t>(filter.expressions.size());
    filter.axis.members = filter.members.data();
    filter.axis.expressions = filter.expressions.data();
    filter.axis.parameters = block.GetData();
  }

  FilterAnswer answer(cube->GetConnection());
  if (const std::uint16_t status = cube->FilterQuery(
          context_.GetQueryContext(), axes[kColumnAxis].axis, axes[kRowAxis].axis, answer.get()))
    return static_cast<std::int16_t>(status);

  // The answer marks the leaves; rank leaves are never suppressed.
  const ZVDS_FQ_MEMBER* marks[2] = {answer->rows, answer->columns};
  const std::uint32_t counts[2] = {answer->row_count, answer->column_count};
  for (const int axis : {kColumnAxis, kRowAxis}) {
    const NodeArray& found = leaves[axis].leaves;
    for (std::size_t i = 0; i < found.size(); ++i) {
      const bool suppressed = i < counts[axis] && (marks[axis][i].flags & ZVDS_FQ_SUPPRESSED) &&
                              found[i]->GetType() != BaseTypeNode::kRankNode;
      static_cast<CLabelNode*>(found[i])->Suppress(suppressed);
    }
  }

  // The visible cells of the range, by the members that remain.
  std::int32_t first_row = 0, first_column = 0, end_row = 0, end_column = 0;
  DataRange(range, true, first_row, first_column, end_row, end_column);
  std::vector<std::size_t> shown[2];
  std::int32_t firsts[2], ends[2];
  firsts[kRowAxis] = first_row, ends[kRowAxis] = end_row;
  firsts[kColumnAxis] = first_column, ends[kColumnAxis] = end_column;
  for (const int axis : {kRowAxis, kColumnAxis}) {
    const NodeArray& found = leaves[axis].leaves;
    std::int32_t visible = 0;
    for (std::size_t i = 0; i < found.size() && visible < ends[axis]; ++i) {
      if (static_cast<CLabelNode*>(found[i])->IsSuppressed()) continue;
      if (visible++ >= firsts[axis]) shown[axis].push_back(i);
    }
  }
  std::vector<std::uint32_t> row_ids, column_ids;
  for (const std::size_t r : shown[kRowAxis])
    row_ids.push_back(axes[kRowAxis].members[r].member_id);
  for (const std::size_t c : shown[kColumnAxis])
    column_ids.push_back(axes[kColumnAxis].members[c].member_id);
  for (const std::size_t r : shown[kRowAxis])
    for (const std::size_t c : shown[kColumnAxis]) {
      label_keys.push_back(leaves[kColumnAxis].texts[c] + ' ' + leaves[kRowAxis].texts[r]);
      currencies.push_back(
          ChooseCurrency(axes[kColumnAxis].codes[c], axes[kRowAxis].codes[r], context_code));
    }
  records.assign(label_keys.size(), ZVDS_RESULT{});
  if (records.empty()) return kStatusOk;
  return static_cast<std::int16_t>(cube->FilterDataQuery(row_ids, column_ids, records.data()));
}

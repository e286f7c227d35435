// What the worksheet receives after the data block was retrieved: one query formula or value per
// data cell, the two label blocks with their extents, formats and progress, and the indentation
// of a single-level row axis.
//
// Label blocks: the column labels start at GetXStart; level k of the column axis is on row
// xRow + k and leaf j in column xColumn + j, counting shown leaves only. The row labels start at
// GetYStart with the axes exchanged. Labels are collected into one array per axis (levels x
// leaves for the columns, leaves x levels for the rows) and written with one call per axis.
#include <algorithm>
#include <unordered_map>

#include "common/base129.h"
#include "common/formula_literal.h"
#include "common/locale_text.h"
#include "common/zvds_wrappers.h"
#include "nodes/cube/node_status.h"
#include "nodes/cube/nodes_module.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/sheet/sheet_manager.h"
#include "ole/safe_array.h"
#include "win/module_state.h"

namespace {

constexpr std::int32_t kProgressSteps = 20;

// The text of a formula argument between its quotes: every double quote doubled, so that no
// category code, label or title can end the argument early.
std::string ArgumentText(const std::string& value) {
  const std::string quoted = QuoteFormulaLiteral(value);
  return quoted.substr(1, quoted.size() - 2);
}

// The cached-value argument: the base-129 text of a value, else "!" and the status.
std::string CachedValueText(const CResult& result) {
  if (result.status == CELL_VALUE) return DoubleToBase129(result.value);
  return "!" + std::to_string(result.status);
}

}  // namespace

// The state of writing one axis's labels: where the block lies, the array the labels go into and
// the leaves' number formats.
struct CSheetManager::LabelWriter {
  bool column_axis;
  ZVDSCube* cube;
  std::string cube_title;
  bool localise;
  std::int32_t block_row;
  std::int32_t block_column;
  // The last data row (column axis) or the crosstab's last column (row axis).
  std::int32_t far_edge;
  std::int32_t levels;
  ole::SafeArray labels;
  std::vector<std::uint32_t> path;
  std::vector<std::string> formats;

  // The writer of one axis whose block starts at (row, column), for its leaves `first` to `end`
  // (not included): the array holds those leaves' places, the formats the first `formatted`
  // leaves' (none when no leaf's format is applied).
  LabelWriter(bool column, ZVDSCube* axis_cube, bool localised, std::int32_t row,
              std::int32_t column_start, std::int32_t edge, std::int32_t axis_levels,
              std::int32_t first, std::int32_t end, std::int32_t formatted)
      : column_axis(column),
        cube(axis_cube),
        cube_title(axis_cube->GetTitle()),
        localise(localised),
        block_row(row),
        block_column(column_start),
        far_edge(edge),
        levels(axis_levels),
        labels(ole::VT_BSTR, column ? Across(axis_levels) : Along(first, end),
               column ? Along(first, end) : Across(axis_levels)),
        path(axis_levels + 1, 0),
        formats(std::max(formatted, 0)) {}

  static ole::SafeArray::Bound Across(std::int32_t levels) {
    return {0, static_cast<std::uint32_t>(std::max(levels, 1))};
  }
  static ole::SafeArray::Bound Along(std::int32_t first, std::int32_t end) {
    return {first, static_cast<std::uint32_t>(std::max(end - first, 1))};
  }
};

std::string CSheetManager::GetZVQ(const std::string& cube_title, const std::string& context,
                                  const std::string& label_key, const std::string& currency,
                                  bool localise) {
  win::ModuleStateSwitch module(kNodesModule);
  const auto cached = results_.find(label_key + currency);
  const std::string value = CachedValueText(cached == results_.end() ? CResult() : cached->second);
  const std::string title = ArgumentText(cube_title);
  const std::string where = ArgumentText(context);
  const std::string key = ArgumentText(label_key);
  const std::string code = ArgumentText(currency);
  if (!localise) return FormatNodesString(IDS_ZVQUERY_FORMULA, {title, where, key, value, code});
  const std::string separator(1, GetLocalSymbol(win::LOCALE_SLIST));
  return FormatNodesString(
      IDS_ZVQUERY_LOCAL_FORMULA,
      {separator, title, separator, where, separator, key, separator, value, separator, code});
}

void CSheetManager::FormZVQFtns(const CellRect*, const std::string& cube_title,
                                const std::string& context,
                                const std::vector<std::string>& label_keys,
                                const std::vector<std::string>& currencies,
                                const std::vector<ZVDS_RESULT>& records,
                                std::vector<CResult>& values, std::vector<std::string>& formulas,
                                ZVDSCube* cube, bool localise) {
  if (!GetQueriesProperty()) {
    values.reserve(values.size() + records.size());
    for (const ZVDS_RESULT& record : records) values.emplace_back(record, -1, -1);
    return;
  }
  const std::size_t limit = static_cast<std::size_t>(std::max(GetMaxCharsInFormula(), 0));
  std::string abbreviation;
  bool abbreviated = false;
  formulas.reserve(formulas.size() + label_keys.size());
  for (std::size_t i = 0; i < label_keys.size(); ++i) {
    std::string text = GetZVQ(cube_title, context, label_keys[i], currencies[i], localise);
    if (text.size() > limit) {
      // Too long for the worksheet: the context's abbreviation stands in for it.
      if (!abbreviated) abbreviated = cube->AbreviateCIQ(context, abbreviation) == kStatusOk;
      if (abbreviated)
        text = GetZVQ(cube_title, abbreviation, label_keys[i], currencies[i], localise);
    }
    formulas.push_back(std::move(text));
  }
}

void CSheetManager::WriteLabels(ZVDSCube* cube, const CellRect* range, bool localise) {
  win::ModuleStateSwitch module(kNodesModule);
  SetGridlines();
  CLabelRoot* column_root = GetRootNode(kColumnAxis);
  CLabelRoot* row_root = GetRootNode(kRowAxis);
  const std::int32_t row_leaves = AxisLeafCount(kRowAxis, GetSuppressRows());
  const std::int32_t column_leaves = AxisLeafCount(kColumnAxis, GetSuppressColumns());
  const std::int32_t column_levels = column_root->GetNumLevels();
  const std::int32_t row_levels = row_root->GetNumLevels();
  std::int32_t y_row = 0, y_column = 0, x_row = 0, x_column = 0;
  GetYStart(y_row, y_column);
  GetXStart(x_row, x_column);

  // The leaves whose labels are written: the whole axes, or those inside the range (none of an
  // axis whose label block lies wholly before the range).
  std::int32_t row_first = 0, column_first = 0, row_end = 0, column_end = 0;
  if (!range) {
    GetLabelRange(true, row_first, column_first, row_end, column_end);
  } else {
    if (row_levels + y_column - 1 >= range->left) {
      row_first = std::max(0, range->top - y_row);
      row_end = std::min(row_leaves, range->bottom - y_row + 1);
    }
    if (column_levels + x_row - 1 >= range->top) {
      column_first = std::max(0, range->left - x_column);
      column_end = std::min(column_leaves, range->right - x_column + 1);
    }
  }

  // With a kept layout only the leaves written are walked, into label arrays that hold only them.
  // Their formats reach as far as they do, and are not made where none is applied.
  const bool laid_out = laid_out_ != nullptr;
  const auto formatted = [&](std::int32_t end, std::int32_t leaves) {
    return !laid_out ? leaves : GetFormatMeasures() ? end : 0;
  };
  LabelWriter columns(true, cube, localise, x_row, x_column, row_leaves + y_row - 1, column_levels,
                      laid_out ? column_first : 0, laid_out ? column_end : column_leaves,
                      formatted(column_end, column_leaves));
  x_num_columns_ = x_num_rows_ = 0;
  if (laid_out)
    WriteLaidOutLabels(columns, laid_out_->columns, column_first, column_end);
  else
    WriteAxisLabels(columns, column_root);
  SetStatusBar("Updating worksheet");
  if (column_first < column_end) {
    WriteOutLabelSafeArray(x_row, x_column, 0, column_first, column_levels, column_end,
                           columns.labels, true);
    ApplyXLabelFormats(x_row, x_column, 0, column_first, column_levels, column_end,
                       columns.formats);
  }

  LabelWriter rows(false, cube, localise, y_row, y_column, column_leaves + row_levels, row_levels,
                   laid_out ? row_first : 0, laid_out ? row_end : row_leaves,
                   formatted(row_end, row_leaves));
  y_num_columns_ = y_num_rows_ = 0;
  if (laid_out)
    WriteLaidOutLabels(rows, laid_out_->rows, row_first, row_end);
  else
    WriteAxisLabels(rows, row_root);
  ClearYLabelFormats();
  SetStatusBar("Updating worksheet");
  if (row_first < row_end) {
    WriteOutLabelSafeArray(y_row, y_column, row_first, 0, row_end, row_levels, rows.labels, false);
    ApplyYLabelFormats(y_row, y_column, row_first, 0, row_end, row_levels, rows.formats);
  }
  IndentYLabels(cube, row_first, row_end);
}

void CSheetManager::WriteAxisLabels(LabelWriter& writer, CLabelRoot* root) {
  const std::vector<CLabelNode*> labels = root->GetChildLabels();
  const std::int32_t count = static_cast<std::int32_t>(labels.size());
  if (count == 0) return;
  const std::int32_t step = count / std::min(count, kProgressSteps);
  const NODES_STRING_ID progress =
      writer.column_axis ? IDS_COMPILING_COLUMN_LABELS : IDS_COMPILING_ROW_LABELS;
  std::int32_t shown = -1;
  for (std::int32_t i = 0; i < count; ++i) {
    WriteLabel(writer, 0, labels[i]);
    if (i % step != 0) continue;
    const std::int32_t percent = 100 * (i + 1) / count;
    if (percent == shown) continue;
    shown = percent;
    SetStatusBar(FormatNodesString(progress, {std::to_string(percent)}).c_str());
  }
}

void CSheetManager::WriteLabel(LabelWriter& writer, std::int32_t level, CLabelNode* label) {
  const bool suppress = writer.column_axis ? GetSuppressColumns() : GetSuppressRows();
  if (!IsLabelShown(label, suppress, false)) return;
  std::int32_t& written_leaves = writer.column_axis ? x_num_columns_ : y_num_rows_;
  std::int32_t& deepest = writer.column_axis ? x_num_rows_ : y_num_columns_;
  // The next leaf's place along the axis.
  const std::int32_t leaf = written_leaves;
  if (label->GetType() != BaseTypeNode::kSetNode) {
    writer.path[level] = label->GetCatID();
    PutLabel(writer, level, leaf, label->CountLeaves(suppress, false), label);
    ++level;
  }
  for (CLabelNode* child : label->ChildLabels()) WriteLabel(writer, level, child);
  deepest = std::max(deepest, level);
  if (label->HasChildLabels()) return;
  // A leaf: the next place along the axis, and the number format of its measure.
  ++written_leaves;
  writer.formats[leaf] = LeafFormat(writer, level);
}

void CSheetManager::WriteLaidOutLabels(LabelWriter& writer, const AxisLeaves& axis,
                                       std::int32_t first, std::int32_t end) {
  // The block sizes are the whole axis's, as the walk of every label counts them.
  (writer.column_axis ? x_num_columns_ : y_num_rows_) = axis.Count();
  (writer.column_axis ? x_num_rows_ : y_num_columns_) = axis.deepest;
  for (std::int32_t leaf = std::max(first, 0); leaf < std::min(end, axis.Count()); ++leaf) {
    std::int32_t depth = 0;
    for (std::int32_t level = 0; level < axis.levels; ++level) {
      CLabelNode* label = axis.LabelAt(level, leaf);
      // A subset's empty instance takes a place but shows no label.
      if (!label || label->GetType() == BaseTypeNode::kSetNode) break;
      writer.path[level] = label->GetCatID();
      depth = level + 1;
      // Each label is written at its first leaf.
      if (leaf > 0 && axis.LabelAt(level, leaf - 1) == label) continue;
      const std::int32_t last_leaf =
          axis.last_leaves[static_cast<std::size_t>(leaf) * axis.levels + level];
      PutLabel(writer, level, leaf, last_leaf - leaf + 1, label);
    }
    if (leaf < std::ssize(writer.formats)) writer.formats[leaf] = LeafFormat(writer, depth);
  }
}

void CSheetManager::PutLabel(LabelWriter& writer, std::int32_t level, std::int32_t leaf,
                             std::int32_t leaves, CLabelNode* label) {
  // Along the axis: the leaf's place; across it: the level's.
  const std::int32_t along = (writer.column_axis ? writer.block_column : writer.block_row) + leaf;
  const std::int32_t across = (writer.column_axis ? writer.block_row : writer.block_column) + level;
  const std::int32_t span_end = along + leaves - 1;
  const bool last_level = level + 1 == writer.levels && writer.levels > 1;
  WriteOutLabel(
      last_level, writer.column_axis ? along : across, writer.column_axis ? across : along,
      writer.column_axis ? writer.far_edge : span_end,
      writer.column_axis ? span_end : writer.far_edge, writer.block_column, writer.block_row,
      writer.cube_title, label, writer.cube, writer.labels, writer.localise);
}

std::string CSheetManager::LeafFormat(const LabelWriter& writer, std::int32_t depth) {
  return LeafFormat(writer.cube, {writer.path.begin(), writer.path.begin() + depth});
}

std::string CSheetManager::LeafFormat(ZVDSCube* cube, const CLabelNode* leaf) {
  // The labels the writer's walk puts on the path: those above the axis's root that are no subset.
  std::vector<std::uint32_t> path;
  for (const CLabelNode* label = leaf; label && label->GetParentLabel();
       label = label->GetParentLabel())
    if (label->GetType() != BaseTypeNode::kSetNode) path.insert(path.begin(), label->GetCatID());
  return LeafFormat(cube, std::move(path));
}

std::string CSheetManager::LeafFormat(ZVDSCube* cube, std::vector<std::uint32_t> path) {
  std::string format;
  if (!GetFormatMeasures()) return format;
  path.push_back(0);
  std::uint32_t format_id = 0;
  const std::uint16_t connection = cube->GetConnection();
  if (zvdsGetCellFormatID(connection, context_.GetQueryContext(), path.data(), &format_id) ==
          ZVDS_OK &&
      format_id != 0)
    GetCategoryText(connection, format_id, ZVDS_TEXT_FORMAT, format);
  return format;
}

// The labels on a subset's level are its members, and those of a subset placed at the top of the
// axis are labels of level 0 in their own right; a subset node that takes no place has none.
void CSheetManager::AppendLevelLabels(CLabelNode* parent, std::vector<CLabelNode*>& labels) {
  for (CLabelNode* label : parent->GetChildLabels()) {
    if (label->GetType() != BaseTypeNode::kSetNode) {
      labels.push_back(label);
    } else if (IsLabelShown(label, GetSuppressRows(), false)) {
      AppendLevelLabels(label, labels);
    }
  }
}

void CSheetManager::IndentYLabels(ZVDSCube* cube, std::int32_t first, std::int32_t end) {
  if (GetRootNode(kRowAxis)->GetNumLevels() != 1 || !GetIndent()) return;
  std::vector<std::string> made;
  const std::vector<std::string>* indents = &made;
  if (laid_out_) {
    // The axes stand still while a layout is kept: their indents are worked out once.
    if (!laid_out_->row_indents) laid_out_->row_indents = RowIndents(cube);
    indents = &*laid_out_->row_indents;
  } else {
    made = RowIndents(cube);
    first = 0;
    end = static_cast<std::int32_t>(made.size());
  }
  for (std::int32_t s = std::max(first, 0); s < std::min<std::int32_t>(end, std::ssize(*indents));
       ++s)
    ApplyIndent(s, (*indents)[s]);
}

std::vector<std::string> CSheetManager::RowIndents(ZVDSCube* cube) {
  CLabelRoot* root = GetRootNode(kRowAxis);
  const std::int32_t leaves = root->CountLeaves(GetSuppressRows(), false);
  std::vector<std::string> indent(leaves, "@");

  std::vector<CLabelNode*> labels;
  AppendLevelLabels(root, labels);
  std::vector<ZVDSCategory*> categories;
  std::vector<std::int32_t> shown_index;  // per label: its number among the shown ones, or -1
  std::int32_t shown = 0;
  for (CLabelNode* label : labels) {
    categories.push_back(cube->GetCategoryNodeFromID(label->GetCatID()));
    const bool is_shown = !label->IsHidden() && label->IsInRankRange() &&
                          !(GetSuppressRows() && label->IsSuppressed());
    shown_index.push_back(is_shown ? shown++ : -1);
  }
  // Each shown label after the first: the labels from it on whose categories are children of the
  // label before it go one step further in than the shown label before it. A later such label
  // overrides an earlier one, so each label takes the last one at or before it whose label before
  // stands for its category's parent; the indents before that one are settled by then.
  std::unordered_map<const BaseTypeNode*, std::size_t> last_after;  // parent -> label after it
  for (std::size_t t = 1; t < labels.size(); ++t) {
    const std::int32_t s = shown_index[t];
    if (s >= 1 && s <= leaves && categories[t - 1]) last_after[categories[t - 1]] = t;
    if (s < 0 || s >= leaves || !categories[t]) continue;
    const auto after = last_after.find(categories[t]->GetParent());
    if (after != last_after.end()) indent[s] = "__" + indent[shown_index[after->second] - 1];
  }
  return indent;
}

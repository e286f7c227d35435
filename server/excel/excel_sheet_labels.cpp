// Label cells: each label's content goes into the engine's label array (a ZVQueryLabel formula
// in query mode, else the label's text) and its cell is formatted (bold drill cues, borders);
// the array then reaches the worksheet in blocks, as formulas or through the data pump.
#include <algorithm>

#include "common/formula_literal.h"
#include "common/locale_text.h"
#include "common/safe_array_setters.h"
#include "nodes/cube/zvds_cube.h"
#include "ole/safe_array.h"
#include "server/automation/server_module.h"
#include "server/excel/block_walk.h"
#include "server/excel/excel_sheet.h"
#include "server/excel/pump_block.h"
#include "server/excel/sheet_progress.h"
#include "win/locale.h"
#include "win/module_state.h"

namespace {

// The longest content a label cell takes.
constexpr std::size_t kMaxLabelContent = 255;
// Line weight of the box around a label's band: thin.
constexpr std::int32_t kThinWeight = 2;

// A text as it stands between a formula's quotes.
std::string ArgumentText(const std::string& text) {
  // Relies on QuoteFormulaLiteral wrapping its result in one pair of quotes. That pair is cut off
  // because LabelContent writes the quotes itself.
  const std::string quoted = QuoteFormulaLiteral(text);
  return quoted.substr(1, quoted.size() - 2);
}

// Border edges as the version numbers them.
std::int32_t EdgeNumber(excel::Version version, excel::Edge edge) {
  // Both tables are indexed by the value of excel::Edge, so their order must follow that enum:
  // edge value 3 gives 2 for Excel 95 and 10 for later versions.
  static constexpr std::int32_t kExcel95[] = {1, 3, 4, 2};
  static constexpr std::int32_t kLater[] = {7, 8, 9, 10};
  const auto index = static_cast<std::size_t>(edge);
  return version == excel::Version::kExcel95 ? kExcel95[index] : kLater[index];
}

// The text of an element of the label array; empty where nothing was stored.
std::string Element(const ole::SafeArray& labels, std::int32_t first, std::int32_t second) {
  // A failed read and an element that is not a string both give an empty text, so the cells of
  // dummy labels, for which WriteOutLabel stores nothing, come out blank.
  ole::Variant element;
  if (labels.Get({first, second}, element) != 0 || element.Vt() != ole::VT_BSTR) return {};
  return element.AsBStr().Text();
}

}  // namespace

// Outside query mode the cell holds the plain caption, and a rank node shows its title even in
// query mode. The length limit below applies to formulas only.
std::string CExcelSheet::LabelContent(CLabelNode* label, const std::string& cube_title,
                                      bool localise) {
  if (!GetQueriesProperty()) return label->GetCatLabel(false);
  if (label->GetType() == BaseTypeNode::kRankNode) return label->GetTitle();
  const std::string cube = ArgumentText(cube_title);
  const std::string dimension = label->GetDimCode(true);
  const std::string category = label->GetCatCode(true);
  const std::string text = label->GetCatLabel(true);
  std::string content;
  // Labels take the list separator whenever `localise` is set, whatever formula_localising says;
  // data formulas do so only if the version allows it. With ";" the formula begins
  // =ZVQueryLabel(GetWB(); and continues with the quoted arguments.
  if (version_.formula_localising == WriterVersion::kAlways || localise) {
    const std::string separator(1, GetLocalSymbol(win::LOCALE_SLIST));
    content = "=ZVQueryLabel(GetWB()" + separator + " \"" + cube + "\"" + separator + " \"" +
              dimension + "\"" + separator + " \"" + category + "\"" + separator + " \"" + text +
              "\")";
  } else {
    content = "=ZVQueryLabel(GetWB(), \"" + cube + "\", \"" + dimension + "\", \"" + category +
              "\", \"" + text + "\")";
  }
  // The limit counts the whole formula, with its function name, quotes and codes: 255 characters
  // still pass, 256 are replaced by a message naming the cube. Cutting the text instead would
  // leave a broken formula.
  if (content.size() > kMaxLabelContent) content = FormatServerString(IDS_LABEL_TOO_LONG, {cube});
  return content;
}

void CExcelSheet::WriteOutLabel(bool last_level, std::int32_t column, std::int32_t row,
                                std::int32_t last_row, std::int32_t last_column,
                                std::int32_t block_column, std::int32_t block_row,
                                const std::string& cube_title, CLabelNode* label, ZVDSCube* cube,
                                ole::SafeArray& labels, bool localise) {
  // A label that starts past the worksheet's edge is dropped whole; one that starts inside and
  // runs over is kept, with its band cut below.
  if (column > MaxColumns() || row > MaxRows()) return;
  win::ModuleStateSwitch module(kServerModule);
  // Elements are placed relative to the block's origin: column 5 with block_column 3 is element 2.
  // WriteOutLabelSafeArray subtracts its own block origin when reading, so both calls must be
  // given the same one.
  if (label->GetType() != BaseTypeNode::kDummy)
    SafeArraySetStringElement(row - block_row, column - block_column,
                              LabelContent(label, cube_title, localise), labels);
  if (!GetBoldDrillUp() && !GetFormatBorders()) return;
  const CellRect band{column, row, std::min(last_column, MaxColumns()),
                      std::min(last_row, MaxRows())};
  // A label whose rows or columns are all hidden spans none: its band would run backwards into
  // the row or column past the crosstab, leaving borders there that no clearing takes.
  if (band.left > band.right || band.top > band.bottom) return;
  FormatLabel(last_level, band, label, cube);
}

void CExcelSheet::FormatLabel(bool last_level, const CellRect& band, CLabelNode* label,
                              ZVDSCube* cube) {
  excel::XlRange cell = Range({band.left, band.top, band.left, band.top});
  if (Missing(cell)) return;
  if (GetBoldDrillUp()) {
    // Bold when the label's own children follow it on its level: drilled down in place.
    CLabelNode* next = label->GetNextSibling(true);
    // Bold is set either way, so a label that is no longer drilled down loses the bold of an
    // earlier update. A label without a next sibling, or a rank node, is never bold.
    cell.SetBold(next && label->GetType() != BaseTypeNode::kRankNode &&
                 cube->IsChildOf(next->GetCatID(), label->GetCatID()));
  }
  // Dummy labels get their bold state above but no borders.
  if (!GetFormatBorders() || label->GetType() == BaseTypeNode::kDummy) return;
  const bool columns = label->IsXAxis();
  // Along the column axis the dashed edge is the right one and the solid edge the top; along the
  // row axis they are the bottom and the left.
  const std::int32_t dashed =
      EdgeNumber(version_.version, columns ? excel::Edge::kRight : excel::Edge::kBottom);
  const std::int32_t solid =
      EdgeNumber(version_.version, columns ? excel::Edge::kTop : excel::Edge::kLeft);
  // Labels above the last level are boxed over their whole band. On the last level a dashed line
  // parts a label from its next sibling, so the final one gets the solid edge alone.
  if (!last_level) {
    Range(band).BorderAround(kThinWeight, excel::xlColorIndexAutomatic);
  } else if (label->GetNextSibling(false)) {
    excel::XlRange cells = Range(band);
    cells.SetBorderLineStyle(dashed, excel::xlDash);
    cells.SetBorderLineStyle(solid, excel::xlContinuous);
  } else {
    cell.SetBorderLineStyle(solid, excel::xlContinuous);
  }
}

void CExcelSheet::WriteOutLabelSafeArray(std::int32_t block_row, std::int32_t block_column,
                                         std::int32_t first_row, std::int32_t first_column,
                                         std::int32_t end_row, std::int32_t end_column,
                                         const ole::SafeArray& labels, bool) {
  // The first offsets are inclusive and the end offsets exclusive: block_column 2 with offsets 0
  // to 4 covers columns 2 to 5.
  const CellRect area{block_column + first_column, block_row + first_row,
                      std::min(block_column + end_column - 1, MaxColumns()),
                      std::min(block_row + end_row - 1, MaxRows())};
  if (area.left > area.right || area.top > area.bottom) return;
  win::ModuleStateSwitch module(kServerModule);
  const bool queries = GetQueriesProperty();
  // Protection stops only the pump's way of writing; in query mode the formulas are still sent.
  if (!queries && worksheet_.ProtectContents()) return;
  excel::XlApplication app = Application();
  // The cast comes before the multiplication because a full sheet of 16384 by 1048576 cells does
  // not fit in 32 bits.
  const std::int64_t total =
      static_cast<std::int64_t>(area.right - area.left + 1) * (area.bottom - area.top + 1);
  CSheetProgress progress(app, total, true);
  auto text_at = [&](std::int32_t column, std::int32_t row) {
    return Element(labels, row - block_row, column - block_column);
  };

  if (queries) {
    ForEachBlock(area, version_.band_columns, version_.block_rows, [&](const CellRect& block) {
      excel::XlRange cells = Range(block);
      // Ends the walk, so the blocks after this one are not written either.
      if (Missing(cells)) return false;
      ole::SafeArray texts(ole::VT_BSTR,
                           {0, static_cast<std::uint32_t>(block.bottom - block.top + 1)},
                           {0, static_cast<std::uint32_t>(block.right - block.left + 1)});
      for (std::int32_t row = block.top; row <= block.bottom; ++row)
        for (std::int32_t column = block.left; column <= block.right; ++column) {
          // Put names its position, so the loop order is free here, and an element that was never
          // stored goes out as an empty text.
          texts.Put({row - block.top, column - block.left}, text_at(column, row));
          if (version_.label_formula_progress) progress.Step();
        }
      cells.SetFormulaArray(ole::Variant(std::move(texts)));
      return true;
    });
    return;
  }

  // Opened only after the query branch has returned, so formula updates never start a pump
  // session.
  CPumpSession pump;
  pump.SetTarget(worksheet_);
  ForEachBlock(area, version_.band_columns, version_.block_rows, [&](const CellRect& block) {
    CPumpBlock records(block.bottom - block.top + 1, block.right - block.left + 1);
    for (std::int32_t row = block.top; row <= block.bottom; ++row)
      for (std::int32_t column = block.left; column <= block.right; ++column) {
        // AddText takes no position: the order of the calls places the texts, row by row. An empty
        // text must be added too, or the ones after it would move up a cell.
        records.AddText(text_at(column, row));
        progress.Step();
      }
    pump.Paste(records, block);
    return true;
  });
}

/*
 * Pastes a clipboard block into a worksheet at the request of an automation client. The client
 * first sets Target, which is only stored, then calls PasteBlock, which resolves the target to an
 * open sheet, checks the area, copies the clipboard's bytes and enters the decoded records cell by
 * cell. Targets and finished pastes are kept in lists in the order they came.
 */
#include "pump/data_pump.h"

#include <span>

#include "excel/excel_error.h"
#include "excel/workbook.h"
#include "excel/worksheet.h"
#include "pump/block_records.h"
#include "win/clipboard.h"
#include "win/global_memory.h"

namespace pump {

using namespace ole;

namespace {

// The clipboard's text block, copied out while the clipboard is open.
std::vector<std::uint8_t> ClipboardBlock() {
  if (!win::OpenClipboard(win::kNoWindow)) excel::Raise("The clipboard is busy.");
  std::vector<std::uint8_t> bytes;
  const win::HGLOBAL block = win::GetClipboardData(win::CF_TEXT);
  if (const auto* data = static_cast<const std::uint8_t*>(win::GlobalLock(block))) {
    bytes.assign(data, data + win::GlobalSize(block));
    win::GlobalUnlock(block);
  }
  // Closed before the empty check below raises, so a failed paste does not leave the clipboard
  // open.
  win::CloseClipboard();
  if (bytes.empty()) excel::Raise("The clipboard holds no block.");
  return bytes;
}

}  // namespace

DataPump::DataPump(excel::Application& app) : app_(&app) {
  Property("Target", kTargetDispid, OfType<VT_BSTR>, [this] { return BStr(target_); },
           &DataPump::SetTarget);
  Method("PasteBlock", kPasteBlockDispid, Returns<VT_I4>,
         Params<VT_I4, VT_I4, VT_I4, VT_I4, VT_I4>, &DataPump::PasteBlock);
}

void DataPump::SetTarget(const BStr& target) {
  target_ = target.Text();
  targets_.push_back(target_);
}

// "[book]sheet": the last ']' ends the workbook's name, which may hold one itself.
excel::Worksheet& DataPump::TargetSheet() const {
  const std::size_t close = target_.rfind(']');
  if (target_.empty() || target_.front() != '[' || close == std::string::npos) {
    excel::Raise("The pump has no target sheet.");
  }
  // For "[Book1.xls]Sheet1" the bracket is at 10, so nine characters from 1 give "Book1.xls" and
  // the rest "Sheet1".
  const std::string book_name = target_.substr(1, close - 1);
  const std::string sheet_name = target_.substr(close + 1);
  for (const auto& book : app_->Workbooks()) {
    if (book->Name() != book_name) continue;
    if (auto sheet = book->SheetNamed(sheet_name)) return *sheet;
  }
  excel::Raise("The target sheet " + target_ + " is not open.");
}

std::int32_t DataPump::PasteBlock(std::int32_t top, std::int32_t left, std::int32_t rows,
                                  std::int32_t columns, std::int32_t owner) {
  excel::Worksheet& sheet = TargetSheet();
  if (rows < 1 || columns < 1) excel::Raise("A block has at least one row and one column.");
  // The arguments count from 0 and the sheet from 1: top 0, left 0, 2 rows and 3 columns cover
  // rows 1 to 2, columns 1 to 3.
  const excel::Rect area{{top + 1, left + 1}, {top + rows, left + columns}};
  // Both checks come before the clipboard is read and before the first cell is entered, so a
  // refused area changes no cell.
  sheet.CheckInside(area);
  sheet.CheckWritable();
  const std::vector<std::uint8_t> bytes = ClipboardBlock();

  PastedBlock pasted{top, left, rows, columns, static_cast<std::uint32_t>(owner),
                     sheet.Book()->Name(), sheet.Name()};
  excel::CellPos pos = area.first;
  // A block's texts are mostly one status word repeated ("n/a" in a sparse crosstab): its cells
  // share the text while it repeats.
  excel::CellText text;
  const auto enter = [&](const BlockRecord& record) {
    if (record.text) {
      // Compared with the last text entered, even when numbers lie between, so a new CellText is
      // made only when the words change.
      if (*record.text != text.str()) text = excel::CellText(std::string(*record.text));
      sheet.EnterText(pos, text);
    } else
      sheet.EnterNumber(pos, record.number);
    // After the area's last column, goes to its first column one row down.
    if (++pos.column > area.last.column) pos = {pos.row + 1, area.first.column};
  };
  // Records beyond the area's cell count are ignored. If the block ends early, the remaining cells
  // are not entered and the count shows how many were.
  pasted.cells = ReadBlockRecords(bytes, static_cast<std::size_t>(area.CellCount()), enter);
  blocks_.push_back(std::move(pasted));
  return 0;
}

HRESULT RegisterDataPumpClass(excel::Application& app, std::uint32_t& cookie) {
  // The factory captures this reference, which keeps the application alive for pumps made later.
  Ref<excel::Application> keep(&app);
  return CoRegisterClassObject(
      kDataPumpClsid, [keep] { return DispatchPtr(MakeRef<DataPump>(*keep)); },
      ClassUse::MultipleUse, cookie);
}

}  // namespace pump

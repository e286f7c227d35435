// Fuzz target of the macro runner: any bytes as the macro modules of a workbook (a form feed
// starts the next module), read and run from Auto_Open under the bounds a load keeps, against
// add-in macros that only answer. The run must end without a fault, the workbook's cells and
// worksheets must be as they were (no statement rewrites them), and the spreadsheet draws again.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "addin/macro_runner.h"
#include "excel/application.h"
#include "excel/cell_value.h"
#include "excel/excel_version.h"
#include "excel/workbook.h"
#include "excel/worksheet.h"
#include "win/ascii_case.h"
#include "win/modal.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

class AnsweringHost : public addin::MacroHost {
public:
  bool HasMacro(std::string_view name) const override {
    for (const char* macro :
         {"IsInstalled", "Purge", "UpdateLinksToZVQ", "AppendXML", "ExecuteXML"})
      if (win::SameName(name, macro)) return true;
    return false;
  }
  ole::Variant RunMacro(std::string_view, std::vector<ole::Variant>, std::size_t&) override {
    return ole::Variant(std::int32_t{1});
  }
};

excel::Application& App() {
  static auto* app = new ole::Ref<excel::Application>(
      ole::MakeRef<excel::Application>(excel::Version::kExcel2000));
  return **app;
}

// Every cell's content as typed (a Replace of a text by itself enters the cell again as typed, so
// a text that reads as a formula may become one), and the worksheets' names, in order.
std::vector<std::string> Contents(const excel::Workbook& book) {
  std::vector<std::string> contents;
  for (const auto& sheet : book.Sheets()) {
    contents.push_back(sheet->Name());
    sheet->Cells().ForEach(
        excel::Rect{{1, 1}, {sheet->MaxRows(), 256}}, [&](excel::CellPos, const excel::Cell& cell) {
          contents.push_back(cell.formula.empty() ? ShownText(cell.value) : cell.formula.str());
        });
  }
  return contents;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Boxes are answered at once and silently.
  win::SetModalPresenter(
      [](const win::ModalRequest&) { return std::optional<std::int32_t>(win::IDOK); });
  const auto book = ole::MakeRef<excel::Workbook>(App(), "fuzz.zvw");
  excel::Worksheet& report = *book->AddSheet();
  report.SetName("Report");
  report.EnterText({1, 1}, "=ZVQ");
  report.EnterText({2, 2}, "=1+1");
  book->AddSheet();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (std::size_t start = 0;
       start <= text.size() && book->Modules().size() < excel::kMaxModules;) {
    std::size_t end = text.find('\f', start);
    if (end == std::string_view::npos) end = text.size();
    book->Modules().push_back({"Module" + std::to_string(book->Modules().size() + 1),
                               std::string(text.substr(start, end - start)), true});
    start = end + 1;
  }
  const std::vector<std::string> before = Contents(*book);
  AnsweringHost host;
  const addin::MacroOutcome outcome = addin::MacroRunner(*book, host).Run("Auto_Open");
  Check(outcome.error.empty() || outcome.found);
  Check(Contents(*book) == before);
  Check(!outcome.found || App().ScreenUpdating());
  return 0;
}

/*
 * Keeps a workbook's ordered sheets, its active sheet and its macro modules, and exposes the
 * sheets through the Worksheets collection. Positions count from 1, and 0 stands for "not found"
 * or "at the end". The collection stores no sheets: it holds a reference to the workbook, turns
 * its arguments into positions or names, and leaves the work to the workbook. Closing cuts the
 * links to the sheets and the application, while objects still referenced elsewhere live on.
 */
#include "excel/workbook.h"

#include <algorithm>
#include <utility>

#include "excel/application.h"
#include "excel/dispids.h"
#include "excel/excel_error.h"
#include "excel/workbook_file.h"
#include "excel/worksheet.h"
#include "ole/coercion.h"
#include "win/ascii_case.h"
#include "win/error_codes.h"
#include "win/home.h"

namespace excel {

using namespace ole;

Workbook::Workbook(Application& app, std::string name)
    : ExcelObject("Workbook", app.GetVersion()), app_(&app), name_(std::move(name)) {
  ObjectProperty("Application", dispid::kApplication, [this] { return DispatchPtr(app_); });
  Property("Name", dispid::kName, OfType<VT_BSTR>, [this] { return BStr(name_); });
  Property("Path", dispid::kPath, OfType<VT_BSTR>, [this] { return BStr(path_); });
  // Each access makes a new collection object that holds the workbook; the workbook does not hold
  // it back, so no reference cycle arises.
  const auto worksheets = [this] { return DispatchPtr(MakeRef<Worksheets>(*this)); };
  if (GetVersion() == Version::kExcel95) {
    ObjectMethod("Worksheets", dispid::kWorksheets, Params<>, worksheets);
  } else {
    ObjectProperty("Worksheets", dispid::kWorksheets, worksheets);
  }
  ObjectProperty("ActiveSheet", dispid::kActiveSheet,
                 [this] { return DispatchPtr(active_sheet_); });
  Property("OnSave", dispid::kOnSave, OfType<VT_BSTR>, [this] { return BStr(on_save_); },
           [this](const BStr& procedure) { on_save_ = procedure.Text(); });
  Property("Saved", dispid::kSaved, OfType<VT_BOOL>, [this] { return saved_; },
           [this](bool saved) { saved_ = saved; });
}

// Defined here because releasing the sheets needs the complete Worksheet type, which the header
// only declares.
Workbook::~Workbook() = default;

Ref<Worksheet> Workbook::AddSheet(std::int32_t before) {
  auto sheet = MakeRef<Worksheet>(*this, UnusedSheetName());
  // With three sheets, 2 inserts at index 1, while 0 or 4 is outside 1 to 3 and appends.
  const auto at = before >= 1 && before <= static_cast<std::int32_t>(sheets_.size())
                      ? sheets_.begin() + (before - 1)
                      : sheets_.end();
  sheets_.insert(at, sheet);
  // A plain pointer: the reference in sheets_ keeps the sheet alive, so whatever removes a sheet
  // there must also reset this.
  active_sheet_ = sheet.Get();
  saved_ = false;
  return sheet;
}

// Compares by identity, not by name; a sheet of another workbook gives 0.
std::int32_t Workbook::IndexOf(const Worksheet& sheet) const {
  const auto it = std::find_if(sheets_.begin(), sheets_.end(),
                               [&](const auto& known) { return known.Get() == &sheet; });
  return it == sheets_.end() ? 0 : static_cast<std::int32_t>(it - sheets_.begin()) + 1;
}

Ref<Worksheet> Workbook::Sheet(std::int32_t index) const {
  if (index < 1 || index > static_cast<std::int32_t>(sheets_.size())) return nullptr;
  return sheets_[index - 1];
}

Ref<Worksheet> Workbook::SheetNamed(std::string_view name) const {
  for (const auto& sheet : sheets_) {
    if (win::SameName(sheet->Name(), name)) return sheet;
  }
  return nullptr;
}

void Workbook::DeleteSheet(Worksheet& sheet) {
  // The list may hold the last reference, and the sheet is still used after it is erased.
  const Ref<Worksheet> keep(&sheet);
  std::erase_if(sheets_, [&](const auto& known) { return known.Get() == &sheet; });
  sheet.Detach();
  // The first remaining sheet takes over, or none when the list is empty.
  if (active_sheet_ == &sheet) active_sheet_ = sheets_.empty() ? nullptr : sheets_.front().Get();
  saved_ = false;
}

void Workbook::SaveAs(const std::string& path) { SaveWorkbookFile(*this, path); }

MacroModule& Workbook::ImportModuleFile(const std::string& path, bool from_addin) {
  if (modules_.size() >= kMaxModules) Raise("The workbook holds too many modules to import one.");
  win::UniqueFd fd;
  std::string text;
  std::uint32_t status = win::OpenRegularFile(path, fd);
  // Reads only if the open succeeded, so status keeps the first failure for the message.
  if (status == win::ERROR_SUCCESS) status = win::ReadWholeFile(fd.get(), kMaxModuleText, text);
  if (status != win::ERROR_SUCCESS) {
    Raise("The module file " + path + " could not be imported (error " + std::to_string(status) +
          ").");
  }
  modules_.push_back({UnusedModuleName(), std::move(text), from_addin});
  // The reference points into a vector and holds only until modules are next added or removed.
  return modules_.back();
}

void Workbook::RemoveAddInModules() {
  std::erase_if(modules_, [](const MacroModule& module) { return module.from_addin; });
}

void Workbook::Close() {
  // A second call finds no application and does nothing.
  if (!app_) return;
  const Ref<Workbook> keep(this);
  // Sheets are detached before the list lets go of them, since others may still hold references to
  // them.
  for (const auto& sheet : sheets_) sheet->Detach();
  sheets_.clear();
  active_sheet_ = nullptr;
  // app_ is cleared before Forget runs, so a Close reached from there returns at once; `keep`
  // holds the workbook should Forget drop the last reference.
  std::exchange(app_, nullptr)->Forget(*this);
}

// Counting on from the number of sheets finds a free name at once unless sheets were renamed.
std::string Workbook::UnusedSheetName() const {
  for (auto n = static_cast<std::int32_t>(sheets_.size()) + 1;; ++n) {
    std::string name = "Sheet" + std::to_string(n);
    // With Sheet1 and Sheet3 left, counting starts at 3, finds it taken and gives Sheet4; the gap
    // at 2 is not filled.
    if (!SheetNamed(name)) return name;
  }
}

std::string Workbook::UnusedModuleName() const {
  // Counts from 1, unlike the sheet names, so a gap left by removed modules is filled: Module1 and
  // Module3 give Module2.
  for (std::size_t n = 1;; ++n) {
    std::string name = "Module" + std::to_string(n);
    if (std::none_of(modules_.begin(), modules_.end(),
                     [&](const MacroModule& module) { return win::SameName(module.name, name); }))
      return name;
  }
}

Worksheets::Worksheets(Workbook& book)
    : ExcelObject("Worksheets", book.GetVersion()), book_(&book) {
  ObjectMethod("Add", dispid::kAdd, Params<VT_VARIANT, VT_VARIANT, VT_VARIANT, VT_VARIANT>,
               [this](const Variant& before, const Variant& after, const Variant&,
                      const Variant&) { return Add(before, after); });
  Optional(dispid::kAdd, 4);
  Property("Count", dispid::kCount, OfType<VT_I4>,
           [this] { return static_cast<std::int32_t>(book_->Sheets().size()); });
  ObjectMethod("Item", dispid::kItem, Params<VT_VARIANT>,
               [this](const Variant& index) { return Item(index); });
}

DispatchPtr Worksheets::Add(const Variant& before, const Variant& after) {
  // An object that is no worksheet and a sheet from elsewhere both end as index 0 and raise.
  const auto position = [this](const Variant& sheet) {
    auto* known = dynamic_cast<Worksheet*>(sheet.AsDispatch().Get());
    const std::int32_t index = known ? book_->IndexOf(*known) : 0;
    if (index == 0) Raise("Add takes a worksheet of the same workbook.");
    return index;
  };
  // With neither argument the new sheet goes before the active one, or at the end if none is
  // active.
  std::int32_t at = book_->ActiveSheet() ? book_->IndexOf(*book_->ActiveSheet()) : 0;
  if (!before.IsMissing()) at = position(before);
  // After wins when both are given. After the last of three sheets gives 4, which AddSheet takes
  // as the end.
  if (!after.IsMissing()) at = position(after) + 1;
  auto sheet = book_->AddSheet(at);
  App()->Activate(*sheet);
  return DispatchPtr(sheet);
}

DispatchPtr Worksheets::Item(const Variant& index) {
  Ref<Worksheet> sheet;
  // A string is always a name: "2" looks for a sheet called 2, not for the second one.
  if (index.Vt() == VT_BSTR) {
    sheet = book_->SheetNamed(index.AsBStr().Text());
  } else {
    Variant number;
    // A failed conversion leaves the sheet null, so it raises the same error as a number out of
    // range.
    if (Coerce(index, VT_I4, number) == S_OK) sheet = book_->Sheet(number.AsI4());
  }
  if (!sheet) Raise("No such worksheet.");
  return DispatchPtr(sheet);
}

}  // namespace excel

/*
 * Sets up the bench on which a worksheet writer runs and turns the resulting cells back into text.
 * Start has to come before MakeWriter, because it creates the workbook that holds the writer's
 * worksheet and records the version that selects the writer class. Print builds its table from
 * Shown, so a single cell and the whole sheet are rendered alike.
 */
#include "server/support/writer_fixture.h"

#include <span>

#include "common/cell_text.h"
#include "excel/cell_store.h"
#include "nodes/support/grid_sheet.h"
#include "ole/class_registry.h"
#include "server/automation/zvxlsrv_app.h"
#include "server/excel/excel_sheets.h"
#include "win/modal.h"

namespace server_test {
namespace {

constexpr win::HWND kOwnerWindow = 41;

// An argument that is absent or not a string reads as empty text, so a formula with too few
// arguments never indexes past the span.
std::string Text(std::span<const ole::Variant> args, std::size_t index) {
  return index < args.size() && args[index].Vt() == ole::VT_BSTR ? args[index].AsBStr().Text()
                                                                 : std::string();
}

}  // namespace

WriterTest::WriterTest() { win::SetMainWindow(kOwnerWindow); }

WriterTest::~WriterTest() {
  Stop();
  win::SetMainWindow(win::kNoWindow);
}

// Runs before every Start and on destruction, even if Start was never called; a cookie of 0 then
// skips the revoke.
void WriterTest::Stop() {
  ServerApp().DataPump().ReleaseDispatch();
  if (cookie_) ole::CoRevokeClassObject(cookie_);
  cookie_ = 0;
  pump_ = nullptr;
}

void WriterTest::Start(excel::Version version) {
  Stop();
  version_ = version;
  app_ = ole::MakeRef<excel::Application>(version);
  book_ = app_->AddWorkbook();
  ASSERT_EQ(pump::RegisterDataPumpClass(*app_, cookie_), ole::S_OK);
  ole::DispatchPtr object;
  ASSERT_EQ(ole::CoCreateInstance(pump::kDataPumpClsid, object), ole::S_OK);
  pump_ = dynamic_cast<pump::DataPump*>(object.Get());
  ServerApp().DataPump().AttachDispatch(object);

  // The add-in's worksheet functions: query formulas are answered by the cube, label formulas
  // show their label.
  ZVDSCube* cube = cube_.get();
  // The indexes count from zero, so the query takes the third, fourth and sixth arguments. The
  // cube is captured as a plain pointer and must outlive the calls.
  app_->RegisterFunction("ZVQuery", [cube](std::span<const ole::Variant> args) {
    CResult result;
    // A nonzero return becomes CELL_ERROR; otherwise the cell's own status decides between the
    // value and an error.
    if (cube->ZVQ(Text(args, 2), Text(args, 3), Text(args, 5), &result) != 0)
      return ole::Variant(ZVError(CELL_ERROR));
    return result.status == CELL_VALUE ? ole::Variant(result.value)
                                       : ole::Variant(ZVError(result.status));
  });
  app_->RegisterFunction("ZVQueryLabel", [](std::span<const ole::Variant> args) {
    return ole::Variant(Text(args, 4));
  });
}

std::unique_ptr<CExcelSheet> WriterTest::MakeWriter() {
  std::unique_ptr<CExcelSheet> writer;
  switch (version_) {
    case excel::Version::kExcel95: writer = std::make_unique<CExcel7Sheet>(cube_.get()); break;
    case excel::Version::kExcel97: writer = std::make_unique<CExcel8Sheet>(cube_.get()); break;
    case excel::Version::kExcel2000: writer = std::make_unique<CExcel9Sheet>(cube_.get()); break;
  }
  // EXPECT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(writer->Attach(&Sheet(), cube_.get(), false), 0);
  return writer;
}

std::string WriterTest::Shown(std::int32_t row, std::int32_t column) {
  const excel::Cell* cell = Sheet().Cells().Find({row, column});
  if (!cell) return {};
  // Uses the grid sheet's number format, so both printouts can be compared as text.
  if (cell->value.Vt() == ole::VT_R8) return nodes_test::ShownNumber(cell->value.AsR8());
  return excel::ShownText(cell->value);
}

std::string WriterTest::Print() {
  const auto used = Sheet().Cells().UsedRect();
  if (!used) return {};
  std::string table;
  // Starts at row 1 even when the used area begins lower, which keeps the row positions.
  for (std::int32_t row = 1; row <= used->last.row; ++row) {
    std::vector<std::string> shown;
    for (std::int32_t column = 1; column <= used->last.column; ++column)
      shown.push_back(Shown(row, column));
    while (!shown.empty() && shown.back().empty()) shown.pop_back();
    for (std::size_t c = 0; c < shown.size(); ++c) table += (c ? " | " : "") + shown[c];
    table += "\n";
  }
  return WithoutTrailingEmptyLines(table);
}

std::string WithoutTrailingEmptyLines(std::string text) {
  while (text.size() >= 2 && text.ends_with("\n\n")) text.pop_back();
  // The loop leaves one newline of an all-empty table; "\n\n\n" shrinks to "\n" and then to
  // nothing.
  if (text == "\n") text.clear();
  return text;
}

}  // namespace server_test

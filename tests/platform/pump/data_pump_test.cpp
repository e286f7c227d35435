// The pump as the add-in creates it and the writers drive it: target text, clipboard blocks of
// 'v' and 't' records, paste positions counted from 0, protection.
#include "pump/data_pump.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "excel/workbook.h"
#include "excel/worksheet.h"
#include "ole/dispatch_driver.h"
#include "ole/ole_exception.h"
#include "win/clipboard.h"
#include "win/global_memory.h"
#include "win/registry.h"

namespace {

using namespace ole;

// A block as the writers fill it: records back to back in a zeroed buffer with spare bytes.
class BlockBuilder {
public:
  // Appends the tag and the eight bytes of the double, lowest byte first whatever the byte order
  // of the machine.
  BlockBuilder& Number(double value) {
    bytes_.push_back('v');
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    return *this;
  }
  // The length takes one byte, so a text may have at most 255 characters; 256 would be stored as
  // 0. The closing zero is not counted: "ab" becomes 't', 2, 'a', 'b', 0.
  BlockBuilder& Text(const std::string& text) {
    bytes_.push_back('t');
    bytes_.push_back(static_cast<std::uint8_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
    return *this;
  }
  // Adds a byte without any record around it, for building broken or cut-off blocks.
  BlockBuilder& Raw(std::uint8_t byte) {
    bytes_.push_back(byte);
    return *this;
  }

  // Puts the block on the clipboard, owned by window 7.
  void ToClipboard(std::size_t spare = 1) const {
    // GHND asks for zeroed memory, so the spare byte after the last record reads as a zero tag.
    // With a spare of 0 no room is requested past the records.
    const win::HGLOBAL block = win::GlobalAlloc(win::GHND, bytes_.size() + spare);
    std::memcpy(win::GlobalLock(block), bytes_.data(), bytes_.size());
    win::GlobalUnlock(block);
    ASSERT_TRUE(win::OpenClipboard(7));
    win::EmptyClipboard();
    // On success the clipboard owns the memory, which is why it is not freed here.
    ASSERT_TRUE(win::SetClipboardData(win::CF_TEXT, block));
    win::CloseClipboard();
  }

private:
  std::vector<std::uint8_t> bytes_;
};

class DataPumpTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The class has to be registered before CoCreateInstance can find it; the cookie is kept so
    // that TearDown can withdraw this registration.
    ASSERT_EQ(pump::RegisterDataPumpClass(*app_, cookie_), S_OK);
    DispatchPtr object;
    ASSERT_EQ(CoCreateInstance(pump::kDataPumpClsid, object), S_OK);
    // A borrowed pointer for looking at the recorded blocks and targets; the reference held by
    // driver_ keeps the object alive after object goes out of scope.
    pump_ = dynamic_cast<pump::DataPump*>(object.Get());
    driver_.AttachDispatch(object);
    driver_.SetProperty(pump::kTargetDispid, "[Book1]Sheet1");
  }
  void TearDown() override { CoRevokeClassObject(cookie_); }

  // The offsets count from 0. The final 7 is the window that ToClipboard opened the clipboard
  // with, and the pump records it as the owner of the block.
  void Paste(std::int32_t top, std::int32_t left, std::int32_t rows, std::int32_t columns) {
    driver_.InvokeHelper(pump::kPasteBlockDispid, DISPATCH_METHOD, VT_I4, top, left, rows,
                         columns, 7);
  }
  // Rows and columns count from 1 here. A cell that does not exist reads as an empty variant.
  Variant At(std::int32_t row, std::int32_t column) {
    const excel::Cell* cell = sheet_->Cells().Find({row, column});
    return cell ? cell->value.ToVariant() : Variant();
  }

  Ref<excel::Application> app_ = MakeRef<excel::Application>(excel::Version::kExcel97);
  Ref<excel::Workbook> book_ = app_->AddWorkbook();
  Ref<excel::Worksheet> sheet_ = book_->Sheets().front();
  std::uint32_t cookie_ = 0;
  DispatchDriver driver_;
  pump::DataPump* pump_ = nullptr;
};

TEST_F(DataPumpTest, PastesRowByRowFromTheCellAfterTheGivenOffsets) {
  BlockBuilder block;
  for (int i = 1; i <= 6; ++i) block.Number(i);
  block.ToClipboard();
  Paste(2, 3, 2, 3);  // D3

  // Offsets 2 and 3 lead to row 3, column 4. With three columns to a row, i = 4 falls on row 3 + 1
  // = 4, column 4 + 1 = 5, which holds 5.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(At(3 + i / 3, 4 + i % 3).AsR8(), i + 1) << i;
  ASSERT_EQ(pump_->Blocks().size(), 1u);
  EXPECT_EQ(pump_->Blocks()[0].cells, 6u);
  EXPECT_EQ(pump_->Blocks()[0].owner, 7u);
  EXPECT_EQ(pump_->Targets(), std::vector<std::string>{"[Book1]Sheet1"});
}

TEST_F(DataPumpTest, TextsAreWrittenAsTheyStand) {
  BlockBuilder().Text("2001").Text("").Text("=ZVQ(1)").Text(std::string(255, 'x')).ToClipboard();
  Paste(0, 0, 1, 4);
  EXPECT_EQ(At(1, 1).Vt(), VT_BSTR);
  EXPECT_EQ(At(1, 1).AsBStr().Text(), "2001");
  EXPECT_EQ(At(1, 2).AsBStr().Text(), "");
  EXPECT_EQ(At(1, 3).AsBStr().Text(), "=ZVQ(1)");
  // The text starts with an equals sign but must not become a formula.
  EXPECT_EQ(sheet_->Cells().Find({1, 3})->formula, "");
  EXPECT_EQ(At(1, 4).AsBStr().Text(), std::string(255, 'x'));
}

TEST_F(DataPumpTest, AZeroTagAShortRecordOrAnUnknownTagEndsTheBlock) {
  struct Case {
    const char* what;
    BlockBuilder block;
  };
  const Case cases[] = {
      {"zero tag", BlockBuilder().Number(1).Raw(0).Number(3)},
      {"unknown tag", BlockBuilder().Number(1).Raw('x').Number(3)},
      {"cut number", BlockBuilder().Number(1).Raw('v').Raw(1)},
      {"cut text", BlockBuilder().Number(1).Raw('t').Raw(9).Raw('a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one sheet, so cells left by the previous case must go or they could pass for
    // results of this one.
    sheet_->Cells().Erase({{1, 1}, {1, 3}});
    // No spare bytes: the cut number has one of its eight bytes and the cut text one of nine
    // promised characters before the block ends.
    c.block.ToClipboard(0);
    Paste(0, 0, 1, 3);
    // Records before the stopping point are still written, and the cells after it stay empty.
    EXPECT_EQ(At(1, 1).AsR8(), 1);
    EXPECT_EQ(At(1, 2).Vt(), VT_EMPTY);
    EXPECT_EQ(At(1, 3).Vt(), VT_EMPTY);
  }
}

TEST_F(DataPumpTest, RefusesProtectedSheetsBadTargetsAndBlocksPastTheSheet) {
  BlockBuilder().Number(5).ToClipboard();
  sheet_->Protect("", true);
  EXPECT_THROW(Paste(0, 0, 1, 1), DispatchException);
  EXPECT_EQ(At(1, 1).Vt(), VT_EMPTY);
  sheet_->Unprotect("");

  // The sheet has 65536 rows and 256 columns. Two rows from offset 65535 would need row 65537, and
  // two columns from offset 255 would need column 257.
  EXPECT_THROW(Paste(65535, 0, 2, 1), DispatchException);
  EXPECT_THROW(Paste(0, 255, 1, 2), DispatchException);
  // In turn: no opening bracket, an unknown sheet, an unknown workbook and no target at all.
  for (const char* target : {"Book1]Sheet1", "[Book1]Sheet9", "[Book2]Sheet1", ""}) {
    driver_.SetProperty(pump::kTargetDispid, target);
    EXPECT_THROW(Paste(0, 0, 1, 1), DispatchException) << target;
  }
  // None of the refused pastes may leave an entry in the list of blocks.
  EXPECT_TRUE(pump_->Blocks().empty());
}

TEST_F(DataPumpTest, IsCreatedByItsProgIdThroughTheRegistry) {
  // CLSIDFromProgID looks up the CLSID key below the program's name, so the braced text written
  // here must parse back to the class that SetUp registered.
  ASSERT_EQ(win::WriteRegistryText(win::HKEY_CLASSES_ROOT,
                                   std::string(pump::kDataPumpProgId) + "\\CLSID", "",
                                   pump::kDataPumpClsid.ToString()),
            0);
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID(pump::kDataPumpProgId, clsid), S_OK);
  DispatchPtr object;
  ASSERT_EQ(CoCreateInstance(clsid, object), S_OK);
  EXPECT_TRUE(dynamic_cast<pump::DataPump*>(object.Get()));
}

}  // namespace

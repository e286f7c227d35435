// The requests that reach a sheet by its handle: reading and changing the sheet's filter context.
// A sheet engine that writes nowhere stands in for the worksheet.
#include <gtest/gtest.h>

#include "nodes/cube/query_context.h"
#include "nodes/cube/zvds_category.h"
#include "nodes/sheet/undo_sheet.h"
#include "server/excel/workbook_cube.h"
#include "server_fixture.h"

namespace xlserver_test {
namespace {

using ole::BStr;
using ole::SafeArray;
using ole::Variant;

// A sheet engine without a worksheet, whose worksheet stays valid until the test says otherwise.
class ContextSheet : public CUndoSheet {
public:
  using CUndoSheet::CUndoSheet;
  // Lets a test decide whether the sheet still counts as valid; PurgeSheets is then expected to
  // drop it.
  bool Validate() override { return valid; }
  bool valid = true;
};

constexpr std::uint32_t kTime = 100, kAllMonths = 135, kJanuary2023 = 111, kChannels = 400;

class ContextRequests : public ServerFixture {
protected:
  // The plain pointer is taken before ownership moves to the cube, and the handle is asked for
  // only once the cube holds the sheet. From then on sheet_ is usable only as long as the cube
  // keeps the sheet.
  ContextRequests() {
    SetVersion(excel::Version::kExcel97);
    cube_ = OpenSales(Book());
    auto sheet = std::make_unique<ContextSheet>(cube_);
    sheet_ = sheet.get();
    cube_->ZVDSCube::AddSheet(std::move(sheet));
    EXPECT_EQ(sheet_->Init(cube_, true), 0);
    handle_ = cube_->GetSheetHandle(sheet_);
  }

  // The location goes to Open by reference, and the lookup afterwards uses the text as Open left
  // it. The lookup also takes the workbook, so the same sample opened for two workbooks gives two
  // separate cubes.
  CWorkbookCube* OpenSales(const ole::DispatchPtr& book) {
    BStr location(SamplePath("sales.mdc"));
    CallLong("InitCube", {location, book});
    EXPECT_NE(CallLong("Open", {Variant::ByRef(&location), book, 1}), 0);
    return server_->FindCube(location.Text(), book.Get());
  }
  std::int32_t NodeId(CWorkbookCube* cube, std::uint32_t id) {
    return cube->GetCategoryNodeFromID(id)->GetNodeID();
  }

  // The arrays are created small and passed by reference; the call is expected to resize them to
  // one element per dimension.
  struct Info {
    SafeArray ids{ole::VT_I4, {0, 1}};
    SafeArray titles{ole::VT_BSTR, {0, 1}};
    SafeArray flags{ole::VT_I4, {0, 1}};
  };
  std::int32_t GetContextInfo(Info& info) {
    return CallLong("GetContextInfo", {handle_, Variant::ByRef(&info.ids),
                                       Variant::ByRef(&info.titles), Variant::ByRef(&info.flags)});
  }
  // The flags the context gives the category of that dimension's slot.
  std::int32_t FlagsOf(Info& info, const std::string& title) {
    // The three arrays run in parallel, so the index at which the title is found also selects the
    // flags. The first match wins. A missing title records a failure and returns -1, which equals
    // none of the expected sums, and the test carries on.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(info.titles.ElementCount()); ++i) {
      Variant text;
      info.titles.Get(i, text);
      if (text.AsBStr().Text() != title) continue;
      Variant flags;
      info.flags.Get(i, flags);
      return flags.AsI4();
    }
    ADD_FAILURE() << title << " is not in the context";
    return -1;
  }

  CWorkbookCube* cube_ = nullptr;
  ContextSheet* sheet_ = nullptr;
  std::int32_t handle_ = 0;
};

TEST_F(ContextRequests, ContextInfoListsOneCategoryPerDimensionWithItsFlags) {
  Info info;
  EXPECT_EQ(GetContextInfo(info), 0);
  const auto& context = sheet_->GetPointerToQueryContext()->GetCategories();
  // ASSERT, because the loop below indexes the returned ids by the size of the sheet's context.
  ASSERT_EQ(info.ids.ElementCount(), context.size());
  std::int32_t lower = -1;
  info.ids.GetLBound(1, lower);
  EXPECT_EQ(lower, 0);
  for (std::size_t i = 0; i < context.size(); ++i) {
    Variant id;
    info.ids.Get(static_cast<std::int32_t>(i), id);
    EXPECT_EQ(id.AsI4(), context[i]->GetNodeID());
  }
  // The top of its dimension, with children.
  EXPECT_EQ(FlagsOf(info, cube_->GetCategoryNodeFromID(kChannels)->GetTitle()), 1 + 2 + 16);
}

TEST_F(ContextRequests, SetQueryContextPutsTheCategoryIntoTheSheetsContext) {
  // The flags are compared as whole sums, 5, 11 and 19, so an extra flag fails the test just as a
  // missing one does.
  const std::vector<std::pair<std::uint32_t, std::int32_t>> cases = {
      {kJanuary2023, 1 + 4},  // a month under its quarter and under "All months"
      {kAllMonths, 1 + 2 + 8},
      {kTime, 1 + 2 + 16},
  };
  for (const auto& [id, flags] : cases) {
    // Each pass sets another category on the same sheet and then reads into fresh arrays, so a
    // title left from the pass before cannot satisfy the check.
    EXPECT_EQ(CallLong("SetQueryContext", {handle_, NodeId(cube_, id)}), 0);
    Info info;
    GetContextInfo(info);
    EXPECT_EQ(FlagsOf(info, cube_->GetCategoryNodeFromID(id)->GetTitle()), flags) << id;
  }
  // Only the workbook that owns the sheet is marked as changed.
  EXPECT_TRUE(server_->IsDirty(Book().Get()));
  EXPECT_FALSE(server_->IsDirty(OtherBook().Get()));
}

TEST_F(ContextRequests, ArraysMustBePassedByReferenceAndFlat) {
  Info info;
  ole::SafeArray flat(ole::VT_BSTR, {0, 1});
  ExpectRaises(
      [&] {
        // Titles and flags are both passed by value here, yet the error names the titles, so that
        // argument is checked before the flags.
        CallLong("GetContextInfo",
                 {handle_, Variant::ByRef(&info.ids), Variant(flat), Variant(std::int32_t{0})});
      },
      1002, "Type Mismatch in Parameter. Pass the Titles string array by reference.");
  SafeArray square(ole::VT_I4, {0, 2}, {0, 2});
  ExpectRaises(
      [&] {
        CallLong("GetContextInfo", {handle_, Variant::ByRef(&square), Variant::ByRef(&info.titles),
                                    Variant::ByRef(&info.flags)});
      },
      1004, "Type Mismatch in Parameter. Pass a one-dimensional CatIDs array");
  // The refused array still has both dimensions, which shows that it was rejected before being
  // resized.
  EXPECT_EQ(square.GetDim(), 2u);
}

TEST_F(ContextRequests, ANodeOfAnotherCubeIsRefused) {
  CWorkbookCube* other = OpenSales(OtherBook());
  ASSERT_NE(other, cube_);
  const std::string before = sheet_->GetPointerToQueryContext()->GetEncodedQueryContext();
  // Two kinds of wrong node: a real category that belongs to the other workbook's cube, and the
  // sheet's own handle, which is known to the server but is not a category.
  for (std::int32_t node : {NodeId(other, kJanuary2023), handle_}) {
    ExpectRaises(
        [&] {
          CallLong("SetQueryContext", {handle_, node});
        },
        3, "Invalid node ID (pointer).");
  }
  // Comparing the encoded context from before and after covers all its dimensions at once, so a
  // refused node has left no partial change.
  EXPECT_EQ(sheet_->GetPointerToQueryContext()->GetEncodedQueryContext(), before);
}

TEST_F(ContextRequests, TheHandleOfAPurgedSheetIsNoLongerHonoured) {
  // The sheet must report itself invalid before the purge, or the cube would keep it. After the
  // purge sheet_ must not be used again, since the cube owned the sheet.
  sheet_->valid = false;
  cube_->PurgeSheets();
  ExpectRaises(
      [&] {
        // The category is a valid one of this cube, so only the handle can be refused. Code 3 is
        // also raised for a bad node, and the message tells the two apart.
        CallLong("SetQueryContext", {handle_, NodeId(cube_, kTime)});
      },
      3, "Invalid sheet ID (pointer).");
}

}  // namespace
}  // namespace xlserver_test

/*
 * Exercises the navigator control the way a host reaches it: through registration, by dispatch id
 * before its dialog exists, and through its query interface while the dialog runs. The fixture's
 * sink collects the events the control fires and can reply to them through its answer callback.
 * Run plays a list of steps inside the modal dialog, so checks on shown state sit in those lambdas
 * and the last step has to close the dialog. The image functions are checked from plain tables,
 * without a control.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "line/line_ctrl.h"
#include "navigator_host.h"
#include "ole/class_registry.h"
#include "ole/dispatch_driver.h"
#include "ui/driver_step.h"
#include "win/registry.h"

namespace navigator::testing {
namespace {

using controls::testing::Longs;
using controls::testing::Texts;
using ::testing::ElementsAre;

// Goes last in a Run list, since the modal loop needs a step that ends it. An empty string from
// the driver means the step was carried out.
void Cancel(ui::HWND window) { EXPECT_EQ(ui::RunDriverStep(window, {"cancel"}), ""); }

TEST_F(NavigatorTest, RegistersSoAHostCreatesItByClassIdOrProgId) {
  ASSERT_EQ(zvnavigator::DllRegisterServer(), ole::S_OK);
  EXPECT_EQ(zvnavigator::Clsid().ToString(), "{49BD2740-12A8-11D6-A80B-0080C7564ADB}");
  ole::CLSID clsid;
  ASSERT_EQ(ole::CLSIDFromProgID("ValtraneZVXNavigator.ZVNavigatorCtrl", clsid), ole::S_OK);
  ole::DispatchPtr object;
  ASSERT_EQ(ole::CoCreateInstance(clsid, object), ole::S_OK);
  // Asking for the concrete class proves that the registered id leads to this control and not just
  // to some dispatch object.
  EXPECT_NE(ole::QueryInterface<CZVNavigatorCtrl>(object), nullptr);
  // Undoes the registration made at the start, so it does not carry over into later tests.
  EXPECT_EQ(zvnavigator::DllUnregisterServer(), ole::S_OK);
}

TEST_F(NavigatorTest, BeforeItsDialogIsShownTheControlAnswersItsDefaults) {
  // Initialise fired GetColWidth at once, with the id it was given.
  ASSERT_THAT(sink->Dispids(), ElementsAre(kNavGetColWidth));
  EXPECT_EQ(sink->events[0].Long(0), kHostId);

  // Calls go by dispatch id rather than straight to nav, so the id mapping and the VT_I4
  // conversions are tested as well.
  ole::DispatchDriver driver{ole::DispatchPtr(nav)};
  const struct {
    ole::DISPID dispid;
    std::int32_t value;
  } properties[] = {{kNavTopRow, 0},      {kNavLeftCol, 0},       {kNavReportRows, -1},
                    {kNavReportCols, -1}, {kNavViewportRows, -1}, {kNavViewportCols, -1}};
  // Without a grid the four counts answer -1, while the two scroll positions answer 0.
  for (const auto& p : properties)
    EXPECT_EQ(driver.GetProperty(p.dispid, ole::VT_I4).AsI4(), p.value) << p.dispid;
  // SetData answers the number of cells written, so -1 tells "no grid" apart from 0 cells.
  EXPECT_EQ(
      driver.InvokeHelper(kNavSetData, ole::DISPATCH_METHOD, ole::VT_I4, 0, 0, 0, Texts({"x"}))
          .AsI4(),
      -1);
  EXPECT_EQ(driver.InvokeHelper(kNavGetWindow, ole::DISPATCH_METHOD, ole::VT_I4, kHostId).AsI4(),
            0);
  // Nothing to act on: these change nothing and raise nothing.
  driver.InvokeHelper(kNavClearSheet, ole::DISPATCH_METHOD, ole::VT_EMPTY);
  driver.SetProperty(kNavTopRow, ole::Variant(5));
  driver.InvokeHelper(kNavPopulate, ole::DISPATCH_METHOD, ole::VT_I4, 0, kNavDimensionTreeId, 0, 1,
                      Longs({2}), Texts({"A"}), Longs({0}));
  EXPECT_TRUE(nav->IsModified());
  // The query interface answers empty outside a shown grid.
  IZVNavQuery& query = *ole::QueryInterface<IZVNavQuery>(ole::DispatchPtr(nav));
  // Starts as the integer 1, so that VT_EMPTY below proves GetValue overwrote it.
  ole::Variant value(1);
  EXPECT_EQ(query.GetValue(0, 0, value), ole::S_OK);
  EXPECT_EQ(value.Vt(), ole::VT_EMPTY);
  EXPECT_EQ(query.GetTypeInfo(0), ole::S_OK);
  EXPECT_EQ(query.GetTypeInfo(1), ole::DISP_E_BADINDEX);
}

TEST_F(NavigatorTest, WhileShownItWritesTheGridAndAnswersTheQueryInterfaceByName) {
  // The reply is made from inside the event: Initialise fires GetColWidth and the handler calls
  // SetColWidth before Initialise returns. The callback must therefore be in place first.
  sink->answer = [this](ole::DISPID dispid, std::span<const ole::Variant>) {
    if (dispid == kNavGetColWidth) nav->SetColWidth(1200);
  };
  nav->Initialise(kHostId, kCubeRoot, kSubsetRoot, 0);
  EXPECT_EQ(nav->ColumnWidth(), 1200);
  Run({[&](ui::HWND w) {
         EXPECT_EQ(nav->GetWindow(kHostId), static_cast<std::int32_t>(w));
         EXPECT_EQ(nav->GetWindow(kHostId + 1), 0);
         // Drops the events of the dialog's creation, so the last one seen below comes from the
         // calls in this step.
         sink->events.clear();
         nav->SetReportSize(3, 2);
         EXPECT_EQ(nav->GetReportRows(), 3);
         EXPECT_EQ(Frame().View()->ReportCols(), 2);
         EXPECT_EQ(sink->Dispids().back(), kNavCursorCellChange);
         // The pairs are lower bound and element count, so this is a 2 by 2 array. SetData answers
         // 4 although a single cell was put: unset cells count too.
         ole::SafeArray cells(ole::VT_BSTR, {0, 2}, {0, 2});
         cells.Put({1, 1}, ole::Variant("B2"));
         EXPECT_EQ(nav->SetData(0, 0, 0, ole::Variant(std::move(cells))), 4);
         const std::int32_t rows = nav->GetViewportRows();
         // The query below reads row 1, which needs at least two visible rows.
         ASSERT_GT(rows, 1);

         // Through the query interface's dispatch part, by name.
         ole::DispatchPtr query =
             ole::QueryInterface<IZVNavQuery>(ole::DispatchPtr(nav))->QueryDispatch();
         ole::DISPID get_value = 0;
         ASSERT_EQ(query->GetIDsOfNames("GetValue", get_value), ole::S_OK);
         EXPECT_EQ(get_value, IZVNavQuery::kGetValue);
         // Rows count from 0, so with rows as the viewport's height the last valid one is rows -
         // 1. Both rows and -1 lie just outside and answer empty without an error.
         for (const auto& [row, expected] :
              {std::pair{1, ole::VT_BSTR}, std::pair{rows, ole::VT_EMPTY},
               std::pair{-1, ole::VT_EMPTY}}) {
           ole::Variant value;
           // GetValue hands its result back through the by-reference third argument, which is why
           // no return value is requested.
           ole::DispatchDriver(query).InvokeHelper(get_value, ole::DISPATCH_METHOD, ole::VT_EMPTY,
                                                   row, 1, ole::Variant::ByRef(&value));
           ASSERT_EQ(value.Vt(), expected) << row;
           if (expected == ole::VT_BSTR) {
             EXPECT_EQ(value.AsBStr().Text(), "B2");
           }
         }
       },
       Cancel});
  // The dialog's window is gone; its object stays for a later run.
  EXPECT_EQ(nav->GetWindow(kHostId), 0);
  EXPECT_EQ(nav->GetReportRows(), -1);
}

TEST_F(NavigatorTest, TheDimensionLineTalksToTheHostThroughTheNavigator) {
  Run({[&](ui::HWND) {
         auto& line = *ole::QueryInterface<CZVLineCtrl>(Frame().LineBar().Control());
         // The line asked for its context as it was made.
         const auto asked = sink->Of(kNavLoadContext);
         ASSERT_EQ(asked.size(), 1u);
         EXPECT_EQ(asked[0].Long(1), kNavLineId);
         nav->Populate(0, kNavLineId, 0, 0, Longs({1, 2}), Texts({"Years", "Products"}),
                       Longs({0, 0}));
         EXPECT_EQ(line.Items().size(), 2u);
         // No part of the navigator has the id 999, so the line must keep its two items.
         nav->Populate(0, 999, 0, 0, Longs({3}), Texts({"X"}), Longs({0}));
         EXPECT_EQ(line.Items().size(), 2u);

         // The line's questions reach the host with the navigator's id first.
         const struct {
           ole::DISPID line_event, host_event;
         } questions[] = {{kLineGetFamily, kNavGetFamily},
                          {kLineGetSiblings, kNavGetSiblings},
                          {kLineGetParents, kNavGetParents}};
         for (const auto& q : questions) {
           sink->events.clear();
           // The navigator's id goes in front and moves the rest up by one: the submenu id,
           // args[1] here, arrives as Long(2), and 42, args[2], as Long(3).
           const ole::Variant args[] = {kNavLineId, kLineSubMenuId, 42};
           Frame().OnLineEvent(q.line_event, args);
           ASSERT_THAT(sink->Dispids(), ElementsAre(q.host_event));
           EXPECT_EQ(sink->events[0].Long(0), kHostId);
           EXPECT_EQ(sink->events[0].Long(2), kLineSubMenuId);
           EXPECT_EQ(sink->events[0].Long(3), 42);
         }
       },
       Cancel});
}

TEST(NavigatorImages, FollowTheNodeFlags) {
  // The two functions differ on 0x10. An added node shows 8 whenever it is set, while a refreshed
  // one shows 8 just together with 0x08, so 0x10 alone gives 8 and then 6.
  const struct {
    std::int32_t flags, added, refreshed;
  } dimensions[] = {
      {0x10 | 0x08, 8, 8},  // calculated, non-rollup
      {0x10 | 0x40, 8, 2},  // calculated with children: refreshed as a plain parent
      {0x10, 8, 6},        {0x08, 4, 4}, {0x40, 2, 2}, {0, 6, 6},
  };
  for (const auto& d : dimensions) {
    EXPECT_EQ(DimensionImageAdded(d.flags), d.added) << d.flags;
    EXPECT_EQ(DimensionImageRefreshed(d.flags), d.refreshed) << d.flags;
  }
  // 0x1000 selects a second image for the first three kinds, at no fixed distance: 12 becomes 20,
  // but 16 becomes 22. 0x10 wins over 0x800, giving 8 instead of 14.
  const struct {
    std::int32_t flags, image;
  } subsets[] = {{0x100 | 0x1000, 20}, {0x100, 12},          {0x200 | 0x1000, 22},
                 {0x200, 16},          {0x400 | 0x1000, 24}, {0x400, 18},
                 {0x10 | 0x800, 8},    {0x800, 14},          {0, 6}};
  for (const auto& s : subsets) EXPECT_EQ(SubsetImage(s.flags), s.image) << s.flags;
}

}  // namespace
}  // namespace navigator::testing

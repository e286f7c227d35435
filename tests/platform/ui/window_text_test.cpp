#include "ui/window_text.h"

#include <gtest/gtest.h>

#include "ui/controls/list_box.h"
#include "ui/controls/tree_ctrl.h"
#include "ui/window_api.h"

namespace ui {
namespace {

TEST(WindowText, ShowsEachVisibleControlWithItsIdStateAndValue) {
  CWnd dialog;
  ASSERT_TRUE(dialog.CreateEx(
      {0, "#32770", "Rank", WS_POPUP | WS_CAPTION | WS_VISIBLE, {0, 0, 300, 200}, kNoWindow, 0}));
  auto add = [&](const char* class_name, int id, const char* text, std::uint32_t style) {
    return CreateWindowEx(
        {0, class_name, text, WS_CHILD | WS_VISIBLE | style, {}, dialog.m_hWnd, id});
  };
  add("Static", IDC_STATIC, "&Count:", 0);
  add("Edit", 1101, "8", 0);
  add("Button", 1091, "&Descending", BS_AUTOCHECKBOX);
  dialog.CheckDlgButton(1091, BST_CHECKED);
  CCheckListBox list;
  list.SubclassWindow(add("ListBox", 1115, "", 0));
  list.SetCheckStyle(BS_AUTOCHECKBOX);
  list.AddString("Years");
  list.AddString("Regions");
  list.SetCheck(1, 1);
  list.SetCurSel(0);
  CTreeCtrl tree;
  tree.SubclassWindow(add("SysTreeView32", 1120, "", 0));
  const HTREEITEM years = tree.InsertItem("Years");
  tree.InsertItem("2025", years);
  const HTREEITEM y2026 = tree.InsertItem("2026", years);
  tree.InsertItem("Q1", y2026);
  tree.InsertItem("Regions");
  tree.Expand(years, TVE_EXPAND);
  tree.SelectItem(y2026);
  add("Button", 1098, "&Apply", WS_DISABLED);
  add("Button", 1099, "Hidden", 0);
  ShowWindow(GetDlgItem(dialog.m_hWnd, 1099), SW_HIDE);
  add("Button", IDOK, "OK", BS_DEFPUSHBUTTON);

  EXPECT_EQ(DescribeWindow(dialog.m_hWnd),
            "[Rank]\n"
            "  &Count:\n"
            "  1101 edit \"8\"\n"
            "  1091 [x] &Descending\n"
            "  1115 list: >[ ] Years | [x] Regions\n"
            "  1120 tree:\n"
            "       - Years\n"
            "           2025\n"
            "        >+ 2026\n"
            "         Regions\n"
            "  1098 <&Apply> (disabled)\n"
            "  1 <OK> (default)\n");
}

}  // namespace
}  // namespace ui

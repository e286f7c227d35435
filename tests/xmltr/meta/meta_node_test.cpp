/*
 * Exercises the node tree through AddChild, which makes a node of the class that belongs to a code
 * and appends it to the parent's list. The tests check class, name and code for every row of a
 * table, then the searches by type, and finally how Detach, DetachChildren, Empty and deletion
 * change the list. A parent deletes the children it still holds, so a test must take ownership of
 * whatever it detaches, while attached nodes need no cleanup.
 */
#include <gtest/gtest.h>

#include <memory>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "xmltr/meta/meta_category_nodes.h"
#include "xmltr/meta/meta_node.h"
#include "xmltr/meta/meta_rank_nodes.h"
#include "xmltr/meta/meta_report_nodes.h"
#include "xmltr/meta/meta_set_nodes.h"

namespace {

// The class is held as a type_index because a type_info can be neither copied nor assigned.
struct FactoryCase {
  std::uint64_t code;
  const char* name;
  std::type_index type;
};

// Codes are unique but names are not: two codes give SetReference. Codes combine bits, so
// 0x80000022 for SetLabel holds the Label bits 0x80000002 plus 0x20.
const std::vector<FactoryCase>& FactoryTable() {
  static const std::vector<FactoryCase> table = {
      {0x0, "Null", typeid(CMetaNode)},
      {0x1, "ReportRoot", typeid(CMetaReportNode)},
      {0x2, "Category", typeid(CMetaCatNode)},
      {0x4, "XAxisCats", typeid(CMetaNode)},
      {0x8, "YAxisCats", typeid(CMetaNode)},
      {0x12, "SetLoc", typeid(CMetaSetLocNode)},
      {0x40, "Level", typeid(CMetaLevelNode)},
      {0x80, "Levels", typeid(CMetaNode)},
      {0x100, "Dimension", typeid(CMetaDimNode)},
      {0x200, "Dimensions", typeid(CMetaNode)},
      {0x400, "Filter", typeid(CMetaNode)},
      {0x800, "ReportSettings", typeid(CMetaReportSettingsNode)},
      {0x1000, "Currencies", typeid(CMetaNode)},
      {0x2002, "Currency", typeid(CMetaCurrencyNode)},
      {0x4000, "Sets", typeid(CMetaNode)},
      {0x8000, "ParentageSet", typeid(CMetaParentageSetNode)},
      {0x10000, "AdvanceSet", typeid(CMetaAdvancedSetNode)},
      {0x20000, "FindSet", typeid(CMetaFindSetNode)},
      {0x40000, "ValueRestriction", typeid(CMetaValRestrictNode)},
      {0x80000, "SheetProperties", typeid(CMetaSheetPropsNode)},
      {0x100000, "CubeRoot", typeid(CMetaCubeNode)},
      {0x200000, "XCodes", typeid(CMetaNode)},
      {0x400000, "XCode", typeid(CMetaXCodeNode)},
      {0x1000000, "RankInfo", typeid(CMetaRankInfoNode)},
      {0x2000000, "RankCache", typeid(CMetaRankCacheNode)},
      {0x4000002, "RankOrdinal", typeid(CMetaRankOrdinalNode)},
      {0x20000000, "SetIncludeCats", typeid(CMetaNode)},
      {0x40000000, "SetExcludeCats", typeid(CMetaNode)},
      {0x80000002, "Label", typeid(CMetaLabelNode)},
      {0x80000022, "SetLabel", typeid(CMetaSetLabelNode)},
      {0x80800002, "RankLabel", typeid(CMetaRankLabelNode)},
      {0x100000000, "Ranking", typeid(CMetaRankingNode)},
      {0x200000000, "SortController", typeid(CMetaSortControllerNode)},
      {0x400000000, "ValueRestrictions", typeid(CMetaNode)},
      {0x800000000, "SelectedCats", typeid(CMetaNode)},
      {0x2080000002, "DummyLabel", typeid(CMetaLabelNode)},
      {0x4000000002, "IncludeCat", typeid(CMetaCatNode)},
      {0x8000000002, "ExcludeCat", typeid(CMetaCatNode)},
      {0x10000000002, "SelectedCat", typeid(CMetaCatNode)},
      {0x20000000002, "IncludeDrillPathCat", typeid(CMetaCatNode)},
      {0x40000000002, "ExcludeDrillPathCat", typeid(CMetaCatNode)},
      {0x80000000000, "SetIncludeDrillPaths", typeid(CMetaNode)},
      {0x100000000000, "SetExcludeDrillPaths", typeid(CMetaNode)},
      {0x200000000000, "SetReference", typeid(CMetaSetRefNode)},
      {0x600000000000, "SetReference", typeid(CMetaSetRefNode)},
      {0x800000000000, "NewsItem", typeid(CMetaNewsItemNode)},
      {0x1000000000000, "Deployment", typeid(CMetaDeploymentNode)},
      {0x2000000000000, "DeploymentFilter", typeid(CMetaDeploymentFilterNode)},
  };
  return table;
}

// Follows the links from the first child and never reads m_pLastChild, which the tests therefore
// check on its own.
std::vector<CMetaNode*> Children(const CMetaNode& node) {
  std::vector<CMetaNode*> children;
  for (CMetaNode* child = node.m_pFirstChild; child; child = child->m_pNext)
    children.push_back(child);
  return children;
}

TEST(MetaNodeFactory, EveryCodeMakesItsClassWithItsNameAndCode) {
  // A row added to the table needs this count and the one after the loop changed too.
  ASSERT_EQ(FactoryTable().size(), 48u);
  CMetaNode root;
  for (const FactoryCase& entry : FactoryTable()) {
    SCOPED_TRACE(entry.name);
    CMetaNode* node = root.AddChild(entry.code);
    ASSERT_NE(node, nullptr);
    // typeid of the dereferenced pointer gives the class of the object itself, not of the pointer,
    // hence the null check before it.
    EXPECT_EQ(std::type_index(typeid(*node)), entry.type);
    EXPECT_EQ(node->m_strName, entry.name);
    EXPECT_EQ(node->Type(), entry.code);
    EXPECT_EQ(root.m_pLastChild, node);
  }
  EXPECT_EQ(Children(root).size(), 48u);
}

// A code must match as a whole: 0x3 and 0x6 are made of known bits, and 0x80000000 is a Label
// without its 0x2, yet none of them makes a node. kMetaCatExp has a class, but the factory does
// not make it. A refused code must leave the existing list as it was.
TEST(MetaNodeFactory, CodesOutsideTheTableAddNothing) {
  CMetaNode root;
  CMetaNode* first = root.AddChild(kMetaLevel);
  for (std::uint64_t code : {kMetaCatExp, std::uint64_t{0x3}, std::uint64_t{0x6},
                             std::uint64_t{0x80000000}, ~std::uint64_t{0}}) {
    EXPECT_EQ(root.AddChild(code), nullptr) << std::hex << code;
  }
  EXPECT_EQ(Children(root), std::vector<CMetaNode*>{first});
}

// Nodes made directly get the type of their class but, as the last line shows for a category, no
// name; the factory supplies that.
TEST(MetaNodeFactory, ConstructorsSetTheClassDefaultType) {
  EXPECT_EQ(CMetaNode().Type(), 0u);
  EXPECT_EQ(CMetaLabelNode().Type(), kMetaLabel);
  EXPECT_EQ(CMetaSetNode().Type(), 0u);
  EXPECT_EQ(CMetaSetRefNode().Type(), kMetaSetReference);
  EXPECT_EQ(CMetaCatExpNode().Type(), kMetaCatExp);
  EXPECT_EQ(CMetaCubeNode().Type(), kMetaCubeRoot);
  EXPECT_EQ(CMetaNewsItemNode().Type(), kMetaNewsItem);
  EXPECT_TRUE(CMetaCatNode().m_strName.empty());
}

// The codes are or-ed together: 0x100000000 and 0x2 give 0x100000002, and 0x0 changes nothing.
TEST(MetaNode, ModifyTypeOnlyAddsBits) {
  CMetaNode node;
  node.ModifyType(0x100000000);
  node.ModifyType(0x2);
  node.ModifyType(0x0);
  EXPECT_EQ(node.Type(), 0x100000002u);
}

// With false one common bit is enough, with true the codes must be equal, and the first match in
// list order wins. So 0x2 with false stops at the label (0x80000002), which stands before the
// category.
TEST(MetaNode, TypeMatchingExactAndByCommonBit) {
  CMetaNode root;
  CMetaNode* null_node = root.AddChild(kMetaNull);
  root.AddChild(kMetaLevel);
  CMetaNode* label = root.AddChild(kMetaLabel);
  CMetaNode* category = root.AddChild(kMetaCategory);
  CMetaNode* find_set = root.AddChild(kMetaFindSet);

  EXPECT_EQ(root.GetChildOfType(0x2, false), label);
  EXPECT_EQ(root.GetChildOfType(0x2, true), category);
  // Zero has no bit to share, so the null node can be found only by an exact search.
  EXPECT_EQ(root.GetChildOfType(0x0, false), nullptr);
  EXPECT_EQ(root.GetChildOfType(0x0, true), null_node);
  // 0x78000 joins the four codes 0x8000 to 0x40000, so the find set (0x20000) shares a bit with it
  // but does not equal it.
  EXPECT_EQ(root.GetChildOfType(0x78000, false), find_set);
  EXPECT_EQ(root.GetChildOfType(0x78000, true), nullptr);
  EXPECT_EQ(CMetaNode().GetChildOfType(0x2, false), nullptr);
}

TEST(MetaNode, NextOfTypeLooksOnlyAtLaterSiblings) {
  CMetaNode root;
  CMetaNode* first = root.AddChild(kMetaSetLabel);
  root.AddChild(kMetaLabel);
  CMetaNode* second = root.AddChild(kMetaSetLabel);

  // The label in between (0x80000002) lacks the bit 0x20 and is passed over; the search starts
  // behind the node itself.
  EXPECT_EQ(first->GetNextOfType(0x20, false), second);
  EXPECT_EQ(first->GetNextOfSameType(true), second);
  EXPECT_EQ(second->GetNextOfType(0x20, false), nullptr);
  EXPECT_EQ(second->GetNextOfSameType(false), nullptr);
}

TEST(MetaNode, DetachUnlinksAndKeepsTheListWhole) {
  CMetaNode root;
  CMetaNode* a = root.AddChild(kMetaLevel);
  CMetaNode* b = root.AddChild(kMetaLevel);
  CMetaNode* c = root.AddChild(kMetaLevel);

  // Detaching the last child has to move m_pLastChild back to b; otherwise the next AddChild would
  // link d behind a node that has left the list.
  root.Detach(c);
  std::unique_ptr<CMetaNode> owned_c(c);
  EXPECT_EQ(root.m_pLastChild, b);
  EXPECT_EQ(c->m_pNext, nullptr);
  CMetaNode* d = root.AddChild(kMetaDimension);
  EXPECT_EQ(Children(root), (std::vector<CMetaNode*>{a, b, d}));

  root.Detach(a);
  std::unique_ptr<CMetaNode> owned_a(a);
  EXPECT_EQ(Children(root), (std::vector<CMetaNode*>{b, d}));

  // Null, or a node that is no child of the parent asked, is ignored. Asking an unrelated parent
  // to detach b must not disturb b's place under root.
  CMetaNode stranger;
  root.Detach(&stranger);
  root.Detach(nullptr);
  CMetaNode().Detach(b);
  EXPECT_EQ(Children(root), (std::vector<CMetaNode*>{b, d}));

  // Taking out the final two must leave both end pointers null.
  root.Detach(b);
  root.Detach(d);
  std::unique_ptr<CMetaNode> owned_b(b), owned_d(d);
  EXPECT_EQ(root.m_pFirstChild, nullptr);
  EXPECT_EQ(root.m_pLastChild, nullptr);
}

// The children move in their order under a new node of the given code, which the caller owns. The
// old parent ends empty and can take children again; a leftover m_pLastChild would tie the next
// child to a list it no longer holds.
TEST(MetaNode, DetachChildrenMovesTheListIntoANewHolder) {
  CMetaNode axis;
  CMetaNode* a = axis.AddChild(kMetaLabel);
  CMetaNode* b = axis.AddChild(kMetaSetLoc);
  CMetaNode* c = axis.AddChild(kMetaDummyLabel);

  std::unique_ptr<CMetaNode> holder(axis.DetachChildren(kMetaXAxisCats));
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->m_strName, "XAxisCats");
  EXPECT_EQ(holder->Type(), kMetaXAxisCats);
  EXPECT_EQ(Children(*holder), (std::vector<CMetaNode*>{a, b, c}));
  EXPECT_EQ(holder->m_pLastChild, c);
  EXPECT_EQ(axis.m_pFirstChild, nullptr);
  EXPECT_EQ(axis.m_pLastChild, nullptr);

  CMetaNode* fresh = axis.AddChild(kMetaLabel);
  EXPECT_EQ(Children(axis), std::vector<CMetaNode*>{fresh});
}

// With no holder to move to, the children must stay, or nothing would own them.
TEST(MetaNode, DetachChildrenWithAnUnknownCodeLeavesTheChildren) {
  CMetaNode node;
  CMetaNode* a = node.AddChild(kMetaLabel);
  EXPECT_EQ(node.DetachChildren(0x3), nullptr);
  EXPECT_EQ(Children(node), std::vector<CMetaNode*>{a});
}

TEST(MetaNode, DeletingARootDeletesTheWholeTree) {
  // The address sanitizer reports any node left behind.
  auto report = std::make_unique<CMetaReportNode>();
  CMetaNode* axis = report->AddChild(kMetaXAxisCats);
  CMetaNode* label = axis->AddChild(kMetaLabel);
  // AddChild returns the new child, so each chained call goes one level deeper.
  label->AddChild(kMetaRankLabel)->AddChild(kMetaRankInfo)->AddChild(kMetaRankCache);
  report->AddChild(kMetaReportSettings)->AddChild(kMetaSets)->AddChild(kMetaFindSet);
  report.reset();

  CMetaNode node;
  node.AddChild(kMetaLevel)->AddChild(kMetaLevel);
  // Empty deletes the subtree but not the node itself, whose end pointers must not be left on
  // deleted children.
  node.Empty();
  EXPECT_EQ(node.m_pFirstChild, nullptr);
  EXPECT_EQ(node.m_pLastChild, nullptr);
}

}  // namespace

/*
 * Checks the record nodes: their default values, what Empty and Clear reset, what assignment
 * copies, and the exact text GetNodeString returns. Which fields and children survive Empty
 * differs from class to class, so the tests set a field, call the method and check both what went
 * and what stayed. The text cases form a table for one parameterized test, which makes a node from
 * a code, lets a function fill it and compares the line. The last test repeats a number check
 * under a locale with a decimal comma.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "../comma_locale.h"
#include "xmltr/meta/meta_category_nodes.h"
#include "xmltr/meta/meta_rank_nodes.h"
#include "xmltr/meta/meta_report_nodes.h"
#include "xmltr/meta/meta_set_nodes.h"

namespace {

// A node made by the factory, as the tree makes every node, with one child to see whether Empty
// and Clear keep children.
template <typename Node>
struct Made {
  // The cast is unchecked, so code has to be one for which the factory makes a Node.
  explicit Made(std::uint64_t code) : node(static_cast<Node*>(root.AddChild(code))) {
    node->AddChild(kMetaCategory);
  }
  bool HasChildren() const { return node->m_pFirstChild != nullptr; }
  Node* operator->() const { return node; }

  // Declared before node because node's initializer calls AddChild on it. It owns the node, which
  // must not be deleted separately.
  CMetaNode root;
  Node* node;
};

// Empty returns a report to its starting values and drops its children, but m_bNativeReport keeps
// what was set. The cube has the report's fields as well, and its Empty must reset those along
// with its own.
TEST(MetaRecords, ReportAndCubeDefaultsAndEmpty) {
  Made<CMetaReportNode> report(kMetaReportRoot);
  EXPECT_EQ(report->m_nConnectionType, 0);
  EXPECT_TRUE(report->m_strTitle.empty() && report->m_strCubeName.empty() &&
              report->m_strCubeLocation.empty());
  EXPECT_FALSE(report->m_bNativeReport);

  report->m_nConnectionType = 2;
  report->m_strTitle = "t";
  report->m_strCubeLocation = "l";
  report->m_bNativeReport = true;
  // Turns the type 0x1 into 0x9, so the check after Empty shows that the type is set back and not
  // merely left alone.
  report->ModifyType(0x8);
  report->Empty();
  EXPECT_EQ(report->Type(), kMetaReportRoot);
  EXPECT_EQ(report->m_nConnectionType, 0);
  EXPECT_TRUE(report->m_strTitle.empty() && report->m_strCubeLocation.empty());
  EXPECT_TRUE(report->m_bNativeReport);
  EXPECT_FALSE(report.HasChildren());

  Made<CMetaCubeNode> cube(kMetaCubeRoot);
  EXPECT_FALSE(cube->m_bAutoOpen);
  EXPECT_EQ(cube->m_nXCodeCount, 0);
  cube->m_bAutoOpen = true;
  cube->m_nXCodeCount = 7;
  cube->m_nConnectionType = 1;
  cube->m_strCubeName = "c";
  cube->Empty();
  EXPECT_EQ(cube->Type(), kMetaCubeRoot);
  EXPECT_FALSE(cube->m_bAutoOpen);
  EXPECT_EQ(cube->m_nXCodeCount, 0);
  EXPECT_EQ(cube->m_nConnectionType, 0);
  EXPECT_TRUE(cube->m_strCubeName.empty());
  EXPECT_FALSE(cube.HasChildren());
}

// Empty on a category clears the code and index texts but leaves the id, the hidden flag and the
// children. Code that reuses an emptied node still finds the old id in it.
TEST(MetaRecords, CategoryEmptyKeepsIdFlagsAndChildren) {
  Made<CMetaLabelNode> label(kMetaLabel);
  // The default id has all bits set, which GetNodeString prints as -1.
  EXPECT_EQ(label->m_nCatID, 0xFFFFFFFFu);
  label->m_nCatID = 5;
  label->m_strCatCode = "c";
  label->m_strDimCode = "d";
  label->m_strDimIdx = "1";
  label->m_bHidden = true;
  label->Empty();
  EXPECT_EQ(label->m_nCatID, 5u);
  EXPECT_TRUE(label->m_strCatCode.empty() && label->m_strDimCode.empty() &&
              label->m_strDimIdx.empty());
  EXPECT_TRUE(label->m_bHidden);
  EXPECT_TRUE(label.HasChildren());

  Made<CMetaRankLabelNode> rank(kMetaRankLabel);
  rank->m_strExpression = "e";
  rank->m_nRankIndex = 3;
  rank->m_strCatCode = "c";
  // Clear goes no further than the rank label's own fields, so m_strCatCode stays until Empty
  // clears the category's texts too.
  rank->Clear();
  EXPECT_TRUE(rank->m_strExpression.empty());
  EXPECT_EQ(rank->m_nRankIndex, 0);
  EXPECT_EQ(rank->m_strCatCode, "c");
  rank->Empty();
  EXPECT_TRUE(rank->m_strCatCode.empty());
  EXPECT_TRUE(rank.HasChildren());
}

// Unlike categories, levels and dimensions drop their children on Empty. They differ on
// m_strDimIdx: the level keeps it, the dimension clears it.
TEST(MetaRecords, StructureRecordsEmpty) {
  Made<CMetaLevelNode> level(kMetaLevel);
  level->m_strLevelCode = "c";
  level->m_strLevelID = "1";
  level->m_strDimIdx = "2";
  level->Empty();
  EXPECT_TRUE(level->m_strLevelCode.empty() && level->m_strLevelID.empty());
  EXPECT_EQ(level->m_strDimIdx, "2");
  EXPECT_FALSE(level.HasChildren());

  Made<CMetaDimNode> dimension(kMetaDimension);
  dimension->m_strDimCode = "d";
  dimension->m_strDimIdx = "0";
  dimension->Empty();
  EXPECT_TRUE(dimension->m_strDimCode.empty() && dimension->m_strDimIdx.empty());
  EXPECT_FALSE(dimension.HasChildren());

  // Made directly, since AddChild makes no node for kMetaCatExp.
  CMetaCatExpNode expression;
  CMetaCatNode category;
  expression.m_nRankID = 4;
  expression.m_pCatNode = &category;
  expression.ModifyType(0x1);
  // m_pCatNode points at a local object here, so Empty has to set it to null without deleting what
  // it points at.
  expression.Empty();
  EXPECT_EQ(expression.Type(), kMetaCatExp);
  EXPECT_EQ(expression.m_nRankID, 0);
  EXPECT_EQ(expression.m_pCatNode, nullptr);
}

// Assignment copies the record's fields and leaves alone what ties a node to its place: name,
// type, children and sibling link. Taking over the children would give them two owners, and taking
// over dummy's null m_pNext would cut dummy out of root's list.
TEST(MetaRecords, AssignmentCopiesDataOnly) {
  CMetaNode root;
  auto* target = static_cast<CMetaLabelNode*>(root.AddChild(kMetaLabel));
  auto* dummy = static_cast<CMetaLabelNode*>(root.AddChild(kMetaDummyLabel));
  dummy->m_nCatID = 9;
  dummy->m_strCatCode = "code";
  dummy->m_strDimCode = "dim";
  dummy->m_strDimIdx = "2";
  dummy->m_bCommon = dummy->m_bHidden = dummy->m_bSuppressed = true;
  dummy->AddChild(kMetaRankInfo);

  *target = *dummy;
  EXPECT_EQ(target->m_nCatID, 9u);
  EXPECT_EQ(target->m_strCatCode, "code");
  EXPECT_EQ(target->m_strDimIdx, "2");
  EXPECT_TRUE(target->m_bCommon && target->m_bHidden && target->m_bSuppressed);
  // The source is a DummyLabel, yet the target must stay a Label in both name and type.
  EXPECT_EQ(target->m_strName, "Label");
  EXPECT_EQ(target->Type(), kMetaLabel);
  EXPECT_EQ(target->m_pFirstChild, nullptr);
  EXPECT_EQ(target->m_pNext, dummy);

  // Through the category's virtual assignment only the category data travels.
  CMetaLabelNode plain;
  static_cast<CMetaCatNode&>(plain) = *dummy;
  EXPECT_EQ(plain.m_strCatCode, "code");
  EXPECT_FALSE(plain.m_bHidden);

  // The class on the left side decides how much is copied: as a set label it receives the set
  // name, as a plain label only the label's part.
  CMetaSetLabelNode source, by_set, by_label;
  source.m_strSetName = "set";
  source.m_strCatCode = "c";
  by_set = source;
  static_cast<CMetaLabelNode&>(by_label) = source;
  EXPECT_EQ(by_set.m_strSetName, "set");
  EXPECT_TRUE(by_label.m_strSetName.empty());
  EXPECT_EQ(by_label.m_strCatCode, "c");

  CMetaRankOrdinalNode ordinal, ordinal_copy;
  ordinal.m_nOrdinal = -1;
  ordinal_copy = ordinal;
  EXPECT_EQ(ordinal_copy.m_nOrdinal, -1);
  CMetaCurrencyNode currency, currency_copy;
  currency.m_strCurrency = "EUR";
  currency_copy = currency;
  EXPECT_EQ(currency_copy.m_strCurrency, "EUR");
}

// On Empty these records lose texts such as alias, name or dimension code, but keep their switches
// and children. The find and advanced sets also keep m_strSetID, so an emptied set can still be
// identified.
TEST(MetaRecords, SubsetDefaultsAndEmptyKeepKeysFlagsAndChildren) {
  Made<CMetaValRestrictNode> value(kMetaValueRestriction);
  EXPECT_EQ(value->m_nCount, 10);
  // m_nCount and m_dValue overlap in memory: the default is 1000.0 with its first four bytes
  // replaced by the count 10. On a little-endian machine that is 0x408F40000000000A, slightly
  // above 1000, so a comparison with plain 1000.0 would fail. The expected value is therefore put
  // together the same way.
  double with_count = 1000.0;
  std::int32_t ten = 10;
  std::memcpy(&with_count, &ten, sizeof ten);
  EXPECT_EQ(value->m_dValue, with_count);
  EXPECT_EQ(value->m_dUpperValue, 2000.0);
  EXPECT_EQ(value->m_nFilterType, 1);
  EXPECT_EQ(value->m_nMeasureCatID, 0u);
  EXPECT_EQ(value->m_nDimCatID, 0u);

  Made<CMetaFindSetNode> find(kMetaFindSet);
  EXPECT_TRUE(find->m_bLongNames);
  EXPECT_FALSE(find->m_bMatchWhole || find->m_bMatchCase || find->m_bWildCards ||
               find->m_bShowOptions);
  EXPECT_EQ(find->m_nPatternMatch, 0);
  find->m_strSetID = "4";
  find->m_strFindString = "x";
  find->m_strCatCode = "c";
  find->m_strAlias = "a";
  // Set to true because the default is false, and a reset by Empty would otherwise go unseen.
  find->m_bWildCards = true;
  find->Empty();
  EXPECT_EQ(find->m_strSetID, "4");
  EXPECT_TRUE(find->m_strFindString.empty() && find->m_strCatCode.empty() &&
              find->m_strAlias.empty());
  EXPECT_TRUE(find->m_bWildCards);
  EXPECT_TRUE(find.HasChildren());

  Made<CMetaAdvancedSetNode> advanced(kMetaAdvanceSet);
  // Empty keeps this text along with m_strSetID, although it clears the dimension code and the
  // name.
  advanced->m_strValueRestriction = "2";
  advanced->m_strSetID = "3";
  advanced->m_strDimCode = "d";
  advanced->m_strSetName = "n";
  advanced->AddChild(kMetaFindSetReference);
  advanced->AddChild(kMetaLevels)->AddChild(kMetaLevel);
  advanced->Empty();
  EXPECT_EQ(advanced->m_strValueRestriction, "2");
  EXPECT_EQ(advanced->m_strSetID, "3");
  EXPECT_TRUE(advanced->m_strDimCode.empty() && advanced->m_strSetName.empty());
  EXPECT_NE(advanced->GetChildOfType(kMetaLevels, true), nullptr);
  EXPECT_NE(advanced->GetChildOfType(kMetaFindSetReference, true), nullptr);

  // Here m_strSetID is cleared, while the sets above keep theirs.
  Made<CMetaSetRefNode> reference(kMetaFindSetReference);
  reference->m_strSetID = "1";
  reference->Empty();
  EXPECT_TRUE(reference->m_strSetID.empty());
  EXPECT_TRUE(reference.HasChildren());
}

// Clear resets fields and leaves the children; Empty removes the children. The defaults are not
// all zero: the ranking's indexes start at -1, and a rank info starts with m_bReRank and
// m_bHighestIsOne true and m_nTopBottom 1.
TEST(MetaRecords, RankingRecordsClearRestoresDefaultsAndEmptyDropsChildren) {
  Made<CMetaRankingNode> ranking(kMetaRanking);
  EXPECT_EQ(ranking->m_nLastID, -1);
  ranking->m_nLastID = ranking->m_nColIndex = ranking->m_nRowIndex = 3;
  ranking->Clear();
  EXPECT_EQ(ranking->m_nLastID, -1);
  EXPECT_EQ(ranking->m_nColIndex, -1);
  EXPECT_EQ(ranking->m_nRowIndex, -1);

  Made<CMetaRankInfoNode> info(kMetaRankInfo);
  // Run on the new node and again after Clear, so the constructor and Clear cannot drift apart. A
  // new field needs a check here and, before Clear, a value other than its default.
  auto expect_defaults = [&] {
    EXPECT_TRUE(info->m_strLabel.empty());
    EXPECT_EQ(info->m_nSortOrder, 0);
    EXPECT_EQ(info->m_nInitialSortOrder, 0);
    EXPECT_TRUE(info->m_bReRank);
    EXPECT_FALSE(info->m_bGoverning);
    EXPECT_EQ(info->m_nTopBottom, 1);
    EXPECT_EQ(info->m_nCount, 0);
    EXPECT_TRUE(info->m_bHighestIsOne);
  };
  expect_defaults();
  info->m_strLabel = "r";
  info->m_nSortOrder = info->m_nInitialSortOrder = 2;
  info->m_bReRank = info->m_bHighestIsOne = false;
  info->m_bGoverning = true;
  info->m_nTopBottom = 2;
  info->m_nCount = 5;
  info->Clear();
  expect_defaults();
  EXPECT_TRUE(info.HasChildren());

  Made<CMetaRankCacheNode> cache(kMetaRankCache);
  // A second child beside the one from Made; Empty must remove both.
  cache->AddChild(kMetaRankOrdinal);
  cache->m_nLayer = 1;
  cache->Clear();
  EXPECT_EQ(cache->m_nLayer, 0);
  EXPECT_TRUE(cache.HasChildren());
  cache->Empty();
  EXPECT_FALSE(cache.HasChildren());

  Made<CMetaSortControllerNode> sort(kMetaSortController);
  sort->m_nSortBy = 1;
  sort->m_bAutoSort = sort->m_bActive = true;
  sort->m_strCatID = "e";
  sort->m_nSortOrder = 2;
  sort->Empty();
  EXPECT_EQ(sort->m_nSortBy, 0);
  EXPECT_FALSE(sort->m_bAutoSort);
  EXPECT_TRUE(sort->m_strCatID.empty());
  // m_bActive is the exception: Empty leaves it set, while m_bAutoSort goes back to false.
  EXPECT_TRUE(sort->m_bActive);
  EXPECT_FALSE(sort.HasChildren());
}

TEST(MetaRecords, DeploymentClearKeepsChildrenEmptyDropsThem) {
  Made<CMetaDeploymentNode> deployment(kMetaDeployment);
  deployment->m_bCurrency = deployment->m_bSwapRowColumn = true;
  // Clear has to come before Empty here, while there is still a child to show that it was kept.
  deployment->Clear();
  EXPECT_FALSE(deployment->m_bCurrency || deployment->m_bSwapRowColumn);
  EXPECT_TRUE(deployment.HasChildren());
  deployment->Empty();
  EXPECT_FALSE(deployment.HasChildren());
}

// One expected result of GetNodeString: the node is made from code, changed by fill and printed. A
// case without fill prints the defaults.
struct NodeStringCase {
  // Becomes part of the test's name, so it must be unique and hold nothing but letters, digits,
  // underscores and spaces.
  const char* what;
  std::uint64_t code;
  std::function<void(CMetaNode&)> fill;
  std::string expected;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NodeStringCase. Without it a failure would show the case as raw bytes.
void PrintTo(const NodeStringCase& c, std::ostream* os) { *os << c.what; }

class MetaNodeString : public testing::TestWithParam<NodeStringCase> {};

// The text begins with the name the factory gave the node, and in some kinds the fields follow
// without a space: ReportRoot and RT run together as ReportRootRT. The comparison is exact, so
// spaces at the end count too.
TEST_P(MetaNodeString, PrintsTheFieldsInTheViewerFormat) {
  CMetaNode root;
  CMetaNode* node = root.AddChild(GetParam().code);
  ASSERT_NE(node, nullptr);
  // Calling an empty std::function throws, so cases given nullptr skip this step.
  if (GetParam().fill) GetParam().fill(*node);
  EXPECT_EQ(node->GetNodeString(), GetParam().expected);
}

// Wraps a filler for one node class as a function on the base class, so that cases for different
// classes fit in one table. The cast is unchecked: Node must be the class the factory makes for
// the code of the same case.
template <typename Node>
std::function<void(CMetaNode&)> Fill(std::function<void(Node&)> fill) {
  // fill is captured by value because the returned function outlives this call.
  return [fill](CMetaNode& node) { fill(static_cast<Node&>(node)); };
}

// Some kinds print a common part first and then their own fields. A rank label gives the
// category's ID, DIdx, CC and DC, then the label's Lvl, Hd and Sp, then Idx, Exp and L. A change
// to a common part therefore changes several expected lines here.
INSTANTIATE_TEST_SUITE_P(
    AllRecords, MetaNodeString,
    testing::Values(
        NodeStringCase{"plain", kMetaSets, nullptr, "Sets"},
        NodeStringCase{"report remote", kMetaReportRoot, Fill<CMetaReportNode>([](auto& n) {
                         // IR is not the connection type itself: 2 prints as 1, while the local
                         // case sets 1 and gets 0.
                         n.m_nConnectionType = 2;
                         n.m_strTitle = "T";
                         n.m_strCubeName = "C";
                         n.m_strCubeLocation = "L";
                       }),
                       "ReportRootRT = T; IR = 1; CN = C; CL = L; "},
        NodeStringCase{"report local", kMetaReportRoot,
                       Fill<CMetaReportNode>([](auto& n) { n.m_nConnectionType = 1; }),
                       "ReportRootRT = ; IR = 0; CN = ; CL = ; "},
        NodeStringCase{"cube", kMetaCubeRoot, Fill<CMetaCubeNode>([](auto& n) {
                         // The report's four fields come first, here with nothing filled in, and
                         // the cube's own two follow after two spaces.
                         n.m_bAutoOpen = true;
                         n.m_nXCodeCount = 12;
                       }),
                       "CubeRootRT = ; IR = 0; CN = ; CL = ;  O=1;XC=12"},
        NodeStringCase{"sheet", kMetaSheetProperties,
                       Fill<CMetaSheetPropsNode>([](auto& n) { n.m_nProperties = 0x41; }),
                       "SheetPropertiesPROP=65;"},
        NodeStringCase{"settings", kMetaReportSettings,
                       Fill<CMetaReportSettingsNode>([](auto& n) { n.m_nSuppression = 3; }),
                       "ReportSettingsST=3;"},
        NodeStringCase{"xcode", kMetaXCode, Fill<CMetaXCodeNode>([](auto& n) {
                         n.m_strXCode = "A";
                         n.m_strCICode = "ci";
                       }),
                       "XCode CI=ci;XC=A"},
        NodeStringCase{"news", kMetaNewsItem,
                       Fill<CMetaNewsItemNode>([](auto& n) { n.m_strNewsItemID = "7"; }),
                       "NewsItemNIID = 7; "},
        NodeStringCase{"deployment", kMetaDeployment,
                       Fill<CMetaDeploymentNode>([](auto& n) { n.m_bCurrency = true; }),
                       "Deployment"},
        NodeStringCase{"deployment filter", kMetaDeploymentFilter, nullptr,
                       "DeploymentFilter"},
        NodeStringCase{"category", kMetaCategory, nullptr,
                       "CategoryID = -1; DIdx = ; CC = ; DC=;"},
        NodeStringCase{"label", kMetaLabel, Fill<CMetaLabelNode>([](auto& n) {
                         n.m_nCatID = 4;
                         n.m_strDimIdx = "1";
                         n.m_strCatCode = "c";
                         n.m_strDimCode = "d";
                         // m_bCommon appears as Lvl=1 and m_bSuppressed as Sp=1; m_bHidden is left
                         // false and gives Hd=0.
                         n.m_bCommon = true;
                         n.m_bSuppressed = true;
                       }),
                       "LabelID = 4; DIdx = 1; CC = c; DC=d; Lvl=1;Hd=0;Sp=1"},
        NodeStringCase{"set label", kMetaSetLabel,
                       Fill<CMetaSetLabelNode>([](auto& n) { n.m_strSetName = "S"; }),
                       "SetLabelID = -1; DIdx = ; CC = ; DC=; Lvl=0;Hd=0;Sp=0 SN = S;"},
        NodeStringCase{"rank label", kMetaRankLabel, Fill<CMetaRankLabelNode>([](auto& n) {
                         n.m_nRankIndex = 2;
                         n.m_strExpression = "e";
                         n.m_strLabel = "Rank";
                       }),
                       "RankLabelID = -1; DIdx = ; CC = ; DC=; Lvl=0;Hd=0;Sp=0 "
                       "Idx=2;Exp=e;L=Rank"},
        NodeStringCase{"ordinal", kMetaRankOrdinal,
                       Fill<CMetaRankOrdinalNode>([](auto& n) { n.m_nOrdinal = -1; }),
                       "RankOrdinalID = -1; DIdx = ; CC = ; DC=; Ord=-1"},
        NodeStringCase{"currency", kMetaCurrency,
                       Fill<CMetaCurrencyNode>([](auto& n) { n.m_strCurrency = "EUR"; }),
                       "CurrencyID = -1; DIdx = ; CC = ; DC=;"},
        NodeStringCase{"level", kMetaLevel,
                       Fill<CMetaLevelNode>([](auto& n) { n.m_strLevelCode = "L1"; }),
                       "Level CILC = L1 "},
        NodeStringCase{"dimension", kMetaDimension, Fill<CMetaDimNode>([](auto& n) {
                         n.m_strDimIdx = "0";
                         n.m_strDimCode = "D";
                       }),
                       "Dimension Idx = 0; Dim = D; "},
        NodeStringCase{"set location", kMetaSetLoc, Fill<CMetaSetLocNode>([](auto& n) {
                         // The captions do not follow the field names: m_strSetKey prints after
                         // SN, m_strSetName after SID, and m_bCommon after IL.
                         n.m_strSetKey = "3";
                         n.m_bCommon = true;
                         n.m_strSetName = "Mine";
                       }),
                       "SetLocSN=3; IL=1; SID=Mine;"},
        NodeStringCase{"set reference", kMetaFindSetReference,
                       Fill<CMetaSetRefNode>([](auto& n) { n.m_strSetID = "1"; }),
                       "SetReference ID = 1; "},
        NodeStringCase{"parentage", kMetaParentageSet,
                       Fill<CMetaParentageSetNode>([](auto& n) {
                         n.m_strSetID = "0";
                         n.m_strSetName = "P";
                         n.m_nQueryType = 2;
                         // The unsigned id is printed as a signed 32-bit number: 0xFFFFFFFE is
                         // 2^32 - 2 and appears as -2.
                         n.m_nCatID = 0xFFFFFFFE;
                       }),
                       "ParentageSet ID = 0;  Name = P; Alias =  QT=2; CID=-2;"},
        NodeStringCase{"advanced", kMetaAdvanceSet, Fill<CMetaAdvancedSetNode>([](auto& n) {
                         // ID, Name and Alias open the line in all four set kinds tested here, and
                         // print as blanks when unset. The class's own fields follow.
                         n.m_strValueRestriction = "1";
                         n.m_strDimCode = "D";
                       }),
                       "AdvanceSet ID = ;  Name = ; Alias =  VR = 1; DC = D; "},
        NodeStringCase{"find", kMetaFindSet, Fill<CMetaFindSetNode>([](auto& n) {
                         n.m_strFindString = "abc";
                         n.m_nPatternMatch = 1;
                         n.m_bMatchCase = true;
                         n.m_bWildCards = true;
                         // True by default, so it is switched off to see LN=0; MW and SO show
                         // their defaults.
                         n.m_bLongNames = false;
                       }),
                       "FindSet ID = ;  Name = ; Alias =  FS = abc; PM = 1; MW = 0; MC = 1; "
                       "WC = 1; LN = 0; SO = 0; DC = ; CC = ; "},
        NodeStringCase{"value", kMetaValueRestriction,
                       Fill<CMetaValRestrictNode>([](auto& n) {
                         n.m_nMeasureCatID = 8;
                         n.m_nDimCatID = 9;
                         n.m_nFilterType = 16;
                         // This also overwrites the default count of 10, which lies in the same
                         // bytes. The first four bytes of 1.5 are zero on a little-endian machine,
                         // so C prints 0.
                         n.m_dValue = 1.5;
                         n.m_dUpperValue = 2.25;
                       }),
                       "ValueRestriction ID = ;  Name = ; Alias =  MCID = 8; DCID = 9; FT = 16; "
                       "C = 0; V = 1.500000; UV = 2.250000; "},
        NodeStringCase{"ranking", kMetaRanking, nullptr, "Ranking LstId=-1;ColIdx=-1;RowIdx=-1"},
        NodeStringCase{"rank info", kMetaRankInfo,
                       Fill<CMetaRankInfoNode>([](auto& n) { n.m_strLabel = "R"; }),
                       "RankInfo L=R;RR=1;H1=1;Gov=0;Cnt=0;SO=0;OSO=0;TB=1"},
        NodeStringCase{"rank cache", kMetaRankCache, nullptr, "RankCache Lyr=0"},
        NodeStringCase{"sort controller", kMetaSortController,
                       Fill<CMetaSortControllerNode>([](auto& n) {
                         // m_bAutoSort and m_nSortOrder are left alone and print as Auto=0 and
                         // SO=0.
                         n.m_bActive = true;
                         n.m_nSortBy = 1;
                         n.m_strCatID = "e";
                       }),
                       "SortController CatID=e;Act=1;Auto=0;SO=0;SB=1"}),
    [](const testing::TestParamInfo<NodeStringCase>& info) {
      // googletest allows no spaces in the names of parameterized tests, so "report remote"
      // becomes report_remote.
      std::string name = info.param.what;
      for (char& c : name)
        if (c == ' ') c = '_';
      return name;
    });

// Formatting that follows the process locale would print 0,500000 here; the text has to keep the
// point whatever locale is set.
TEST(MetaNodeStringLocale, DoublesKeepThePointUnderACommaLocale) {
  // Lives until the test returns, also when it is skipped, and its destructor then sets the C
  // locale for the tests that follow.
  zvtest::CommaLocale locale;
  // The locale is compiled by localedef while the test runs, so a machine that cannot do this
  // skips the test and does not fail it.
  if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma could be made";
  // Without a comma really in force, the search below would succeed and prove nothing.
  ASSERT_EQ(std::localeconv()->decimal_point, std::string(","));
  CMetaValRestrictNode node;
  node.m_dUpperValue = 0.5;
  EXPECT_NE(node.GetNodeString().find("UV = 0.500000; "), std::string::npos)
      << node.GetNodeString();
}

}  // namespace

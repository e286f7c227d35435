// Reading: nest groups rebuilt under every leaf, subsets and value restrictions as written, and
// documents that are cut short, malformed or hostile failing cleanly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report_trees.h"
#include "xmltr/translator/xml_translator.h"

namespace {

using namespace reports;

// Checks what XMLTranslator::ReadXML makes of a document: the tree it returns, the error text it
// leaves and whether the root is left empty after a refusal. Input comes either from trees built
// with the shared helpers and written by another translator, or from small documents put together
// as strings, where the writer would not produce the wanted shape. Names flattens a node's
// children to "name:code" strings so that a level of an axis can be compared in one go. The size
// limits come from the translator's own constants, so those cases move with them.
std::vector<std::string> Names(const CMetaNode* node) {
  std::vector<std::string> names;
  for (const CMetaNode* child = node->m_pFirstChild; child; child = child->m_pNext) {
    // A child that is no category has no code to show and comes out as its name and a colon.
    const auto* category = dynamic_cast<const CMetaCatNode*>(child);
    names.push_back(child->m_strName + ":" + (category ? category->m_strCatCode : ""));
  }
  return names;
}

// The report is dereferenced here, so callers assert that it was read first.
const CMetaNode* RowAxis(const CMetaNode* report) { return report->GetChildOfType(kMetaYAxisCats, true); }

// Outer labels O1 and O2, inner labels I1 and I2 under O1 only.
struct NestCase {
  // Whether the first inner label is marked as common to all outer labels.
  bool common;
  // Nest groups expected in the whole text.
  int groups;
  // Level markers expected before the first group closes.
  int levels_in_first;
  // What the reader should put under O2, which had no children when written.
  std::vector<std::string> under_second_outer;
};

// With the common flag the text has two groups, O1 and O2 in one and I1 and I2 in the other, and
// the reader copies the second under both outer labels. Without it there is one group with two
// levels, where I1 and I2 belong to O1 alone and O2 gets a placeholder bearing its own code.
TEST(TranslatorReading, NestGroupsAreCopiedUnderEveryLeaf) {
  for (const NestCase& test :
       {NestCase{true, 2, 1, {"Label:I1", "Label:I2"}}, NestCase{false, 1, 2, {"DummyLabel:O2"}}}) {
    SCOPED_TRACE(test.common);
    XMLTranslator writer;
    CMetaReportNode* report = AddReport(writer.AccessMetaRoot(), "t");
    CMetaNode* rows = Add(report, kMetaYAxisCats);
    CMetaLabelNode* first = AddLabel(rows, 201, "O1", 2);
    AddLabel(rows, 202, "O2", 2);
    AddLabel(first, 11, "I1", 0, test.common);
    AddLabel(first, 12, "I2", 0);
    std::string text = writer.GenerateReportXML();

    XMLTranslator reader;
    const CMetaNode* read = reader.ReadXML(text);
    ASSERT_NE(read, nullptr) << reader.GetReadError();
    std::size_t groups = 0;
    // The increment moves the search one character past the match, otherwise find would return the
    // same position forever.
    for (std::size_t at = 0; (at = text.find("<NestGroup>", at)) != std::string::npos; ++at) ++groups;
    EXPECT_EQ(groups, static_cast<std::size_t>(test.groups));
    std::size_t first_group_end = text.find("</NestGroup>");
    std::string first_group = text.substr(0, first_group_end);
    std::size_t levels = 0;
    for (std::size_t at = 0; (at = first_group.find("<NestLevel/>", at)) != std::string::npos; ++at) ++levels;
    EXPECT_EQ(levels, static_cast<std::size_t>(test.levels_in_first));
    EXPECT_EQ(Names(RowAxis(read)->m_pFirstChild), (std::vector<std::string>{"Label:I1", "Label:I2"}));
    EXPECT_EQ(Names(RowAxis(read)->m_pFirstChild->m_pNext), test.under_second_outer);
    // In the common case O2 now holds its own copies of I1 and I2, yet they must be written as one
    // shared group again.
    EXPECT_EQ(reader.GenerateReportXML(), text);
  }
}

TEST(TranslatorReading, ASubsetOnAnAxisBecomesItsMemberLabels) {
  XMLTranslator writer;
  AddFullReport(writer.AccessMetaRoot());
  XMLTranslator reader;
  const CMetaNode* report = reader.ReadXML(writer.GenerateReportXML());
  ASSERT_NE(report, nullptr);
  // Asked for with a bare bit and false, unlike the exact codes used elsewhere, because the label
  // expected here has 0x10 set on top of kMetaSetLabel.
  const CMetaNode* member = RowAxis(report)->GetChildOfType(0x20, false);
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(member->Type(), kMetaSetLabel | 0x10);  // starts the subset here
  auto* label = static_cast<const CMetaSetLabelNode*>(member);
  EXPECT_EQ(label->m_strSetName, "Top products");
  // P302 is the member AddFullReport hides, so the code and the hidden flag below must arrive
  // together.
  EXPECT_EQ(label->m_strCatCode, "P302");
  EXPECT_TRUE(label->m_bHidden);
}

// Covers two things: attributes at their default are left out of the text and restored by the
// reader, and two subsets with the same name are told apart on reading.
TEST(TranslatorReading, SubsetsReadBackAsWritten) {
  XMLTranslator writer;
  CMetaReportNode* report = AddReport(writer.AccessMetaRoot(), "t");
  auto* settings = Add<CMetaReportSettingsNode>(report, kMetaReportSettings);
  CMetaNode* sets = Add(settings, kMetaSets);
  auto* none = Add<CMetaValRestrictNode>(sets, kMetaValueRestriction);  // no filter kind
  none->m_nFilterType = 0;
  none->m_strSetID = "0";
  none->m_strSetName = "Same";
  auto* find = Add<CMetaFindSetNode>(sets, kMetaFindSet);  // every flag at its default
  find->m_strSetID = "1";
  find->m_strSetName = "Same";
  std::string text = writer.GenerateReportXML();
  // Long names are on by default, so the attribute is not written; the reader has to supply true
  // by itself, as checked below.
  EXPECT_EQ(text.find("LongNames"), std::string::npos);

  XMLTranslator reader;
  const CMetaNode* read = reader.ReadXML(text);
  ASSERT_NE(read, nullptr);
  const CMetaNode* read_sets = read->GetChildOfType(kMetaReportSettings, true)->GetChildOfType(kMetaSets, true);
  auto* value = static_cast<const CMetaValRestrictNode*>(read_sets->m_pFirstChild);
  EXPECT_EQ(value->m_nFilterType, 0);
  auto* found = static_cast<const CMetaFindSetNode*>(value->m_pNext);
  EXPECT_TRUE(found->m_bLongNames);
  EXPECT_FALSE(found->m_bMatchCase || found->m_bMatchWhole || found->m_bWildCards || found->m_bShowOptions);
  EXPECT_NE(value->m_strSetName, found->m_strSetName);  // made unique
  std::string renamed = text;
  // The pattern is 11 characters long. rfind picks the later of the two, the find set, because the
  // first subset keeps "Same" and the second becomes "Same1"; nothing else in the text may change.
  renamed.replace(renamed.rfind("Name=\"Same\""), 11, "Name=\"Same1\"");
  EXPECT_EQ(reader.GenerateReportXML(), renamed);
}

std::string FullReportText() {
  XMLTranslator writer;
  AddFullReport(writer.AccessMetaRoot());
  return writer.GenerateReportXML();
}

// However the text is cut, it is no report: never a smaller one that looks whole.
TEST(TranslatorReading, ACutDocumentIsNoDocument) {
  const std::string text = FullReportText();
  XMLTranslator reader;
  // Steps of 13 sample the cuts to keep the test quick. The condition stops short of a cut that
  // drops only the last character.
  for (std::size_t size = 0; size + 1 < text.size(); size += 13) {
    // One reader serves all the cuts, so each failure must also leave it fit for the next read.
    ASSERT_EQ(reader.ReadXML(text.substr(0, size)), nullptr) << size;
    EXPECT_EQ(reader.AccessMetaRoot()->m_pFirstChild, nullptr);
    EXPECT_FALSE(reader.GetReadError().empty());
  }
  // The whole text read by the same reader must succeed and clear the error left by the last cut.
  EXPECT_NE(reader.ReadXML(text), nullptr);
  EXPECT_TRUE(reader.GetReadError().empty());
}

TEST(TranslatorReading, MalformedDocumentsFailCleanly) {
  const std::string text = FullReportText();
  std::string mismatched = text;
  // Only the closing tag changes, so the tags no longer pair up. The lengths given to replace here
  // and below are those of the searched strings.
  mismatched.replace(mismatched.find("</DataPool>"), 11, "</DataPoo>");
  std::string unconnected = text;
  // Opening and closing tags are both renamed: the text stays well formed, and what fails is the
  // absence of a connection element.
  unconnected.replace(unconnected.find("<ZVDSConnection"), 15, "<ZVDSConnectiox");
  unconnected.replace(unconnected.find("</ZVDSConnection>"), 17, "</ZVDSConnectiox>");
  for (const std::string& bad : {mismatched, unconnected, std::string("<?xml version=\"1\"?><Document/>"),
                                 std::string("not xml at all")}) {
    XMLTranslator reader;
    EXPECT_EQ(reader.ReadXML(bad), nullptr);
    EXPECT_EQ(reader.AccessMetaRoot()->m_pFirstChild, nullptr);
  }
}

// Wraps a data pool and a layout in the smallest surrounding document. Dimension 0 with code "D"
// is already there for pool entries to refer to; both arguments are pasted in as they are, so they
// must be well-formed XML.
std::string Report(const std::string& pool, const std::string& layout) {
  return "<?xml version=\"1.0\" standalone=\"yes\"?><Document><ZorvaneReport><ZVDSConnection>"
         "<DataPool><Dimension DimIdx=\"0\" Code=\"D\"/>" + pool +
         "</DataPool></ZVDSConnection><ReportSpecification>" + layout +
         "</ReportSpecification></ZorvaneReport></Document>";
}

// Each group is copied under every leaf of the one before: 12 groups of 8 would be 8^12 labels.
TEST(TranslatorReading, HostileAxesAreBounded) {
  std::string group = "<NestGroup>";
  for (int i = 0; i < 8; ++i) group += "<Category RefId=\"1\"/>";
  group += "</NestGroup>";
  std::string groups;
  for (int i = 0; i < 12; ++i) groups += group;
  // A single category, so this axis can be refused only for its depth and not for its size.
  std::string levels = "<NestGroup><Category RefId=\"1\"/>";
  for (int i = 0; i < kMaxAxisDepth + 1; ++i) levels += "<NestLevel/>";
  levels += "</NestGroup>";
  std::string subsets = "<ReportSettings><StandardReporting><QueryList>";
  // The <= makes one query more than the limit. They share one key, so the limit has to count
  // entries, not distinct keys.
  for (int i = 0; i <= kMaxReportSubsets; ++i) subsets += "<FindQuery Key=\"1\"/>";
  subsets += "</QueryList></StandardReporting></ReportSettings>";

  const std::string pool = "<ZVDSID CatId=\"1\" DimIdx=\"0\" Code=\"c\"/>";
  for (const auto& [layout, error] :
       {std::pair{"<ReportAxis Identifier=\"row\">" + groups + "</ReportAxis>",
                  "The report's axes are too large."},
        std::pair{"<ReportAxis Identifier=\"col\">" + levels + "</ReportAxis>",
                  "The report's axes are nested too deeply."},
        std::pair{subsets, "The report has too many subsets."}}) {
    SCOPED_TRACE(error);
    XMLTranslator reader;
    EXPECT_EQ(reader.ReadXML(Report(pool, layout)), nullptr);
    EXPECT_EQ(reader.GetReadError(), error);
    EXPECT_EQ(reader.AccessMetaRoot()->m_pFirstChild, nullptr);
  }
  // Two groups of eight make 8 + 8 * 8 = 72 labels, which still read: repeating groups is refused
  // for size, not as such.
  XMLTranslator reader;
  EXPECT_NE(reader.ReadXML(Report(pool, "<ReportAxis Identifier=\"row\">" + group + group + "</ReportAxis>")),
            nullptr);
}

// Axes too large are refused before a label is made, for the reason the reader gives: at the
// bound, 1024 labels each looking at 2046 categories of no label (2048 + 1024 * 2046 steps) still
// read; one category more does not. A group nested too deeply keeps its own reason when it comes
// first, on the same axis or on an axis before.
TEST(TranslatorReading, AxesTooLargeAreRefusedBeforeTheirLabelsAreMade) {
  // RefId 1 is in the data pool below and becomes a label; RefId 2 is not, so it makes none but
  // still costs a step for each label that looks at it.
  const auto group = [](int labels, int unknown) {
    std::string text = "<NestGroup>";
    for (int i = 0; i < labels; ++i) text += "<Category RefId=\"1\"/>";
    for (int i = 0; i < unknown; ++i) text += "<Category RefId=\"2\"/>";
    return text + "</NestGroup>";
  };
  const auto axis = [](const char* identifier, const std::string& groups) {
    return "<ReportAxis Identifier=\"" + std::string(identifier) + "\">" + groups + "</ReportAxis>";
  };
  std::string too_deep = "<NestGroup><Category RefId=\"1\"/>";
  for (int i = 0; i < kMaxAxisDepth + 1; ++i) too_deep += "<NestLevel/>";
  too_deep += "</NestGroup>";
  std::string nested;
  for (int i = 0; i < 12; ++i) nested += group(8, 0);
  const char* const kTooLarge = "The report's axes are too large.";
  const char* const kTooDeep = "The report's axes are nested too deeply.";
  const struct {
    const char* what;
    std::string layout;
    // Compared with the reader's error as it stands, so an empty text also demands that no error
    // was left.
    const char* error;  // none: the report reads
    // Steps the reader reports afterwards; a refused report is expected to show 0.
    std::int32_t steps;
  } cases[] = {
      {"at the bound", axis("row", group(1024, 0) + group(0, 2046)), "", kMaxAxisSteps},
      {"one step past it", axis("row", group(1024, 0) + group(0, 2047)), kTooLarge, 0},
      {"twelve groups of eight", axis("row", nested), kTooLarge, 0},
      {"the axes together past it",
       axis("col", group(1024, 0) + group(0, 1023)) + axis("row", group(1024, 0) + group(0, 1023)),
       kTooLarge, 0},
      {"too deep after too large", axis("row", nested + too_deep), kTooLarge, 0},
      {"too deep before too large", axis("row", too_deep + nested), kTooDeep, 0},
      {"too deep on the axis before", axis("col", too_deep) + axis("row", nested), kTooDeep, 0},
  };
  const std::string pool = "<ZVDSID CatId=\"1\" DimIdx=\"0\" Code=\"c\"/>";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    XMLTranslator reader;
    const CMetaNode* read = reader.ReadXML(Report(pool, c.layout));
    EXPECT_EQ(reader.GetReadError(), c.error);
    // An empty expected error means the report must read, any other that it must not.
    EXPECT_EQ(read != nullptr, *c.error == '\0');
    EXPECT_EQ(reader.GetAxisSteps(), c.steps);
  }
}

// A category, level or expression named twice in the data pool is the later one; the expression
// still points at a live category.
TEST(TranslatorReading, DuplicateDataPoolEntries) {
  // The expression stands between the two entries for category 1, so it is met while "old" is
  // current and must still end up at "new".
  const std::string pool =
      "<ZVDSID CatId=\"1\" DimIdx=\"0\" Code=\"old\"/>"
      "<CatExp ExpId=\"r\"><Op Code=\"rank\" RankId=\"3\"><Ref RefId=\"1\"/></Op></CatExp>"
      "<ZVDSID CatId=\"1\" DimIdx=\"0\" Code=\"new\"/>";
  XMLTranslator reader;
  const CMetaNode* report = reader.ReadXML(Report(
      pool, "<ReportAxis Identifier=\"row\"><NestGroup><Category RefId=\"r\" Label=\"R\"><RankInfo/>"
            "</Category><Category RefId=\"1\"/></NestGroup></ReportAxis>"));
  ASSERT_NE(report, nullptr);
  // The rank shows the code of the category its expression refers to, so both labels carry "new".
  EXPECT_EQ(Names(RowAxis(report)), (std::vector<std::string>{"RankLabel:new", "Label:new"}));
  auto* rank = static_cast<const CMetaRankLabelNode*>(RowAxis(report)->m_pFirstChild);
  // Taken from RankId in the data pool, not from the axis.
  EXPECT_EQ(rank->m_nRankIndex, 3);
  // Dimension index 0 resolved through the entry that Report puts in front of the pool.
  EXPECT_EQ(rank->m_strDimCode, "D");
}

}  // namespace

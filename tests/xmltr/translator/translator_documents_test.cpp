// Whole documents: trees of every report feature and of a cube written, compared with the golden
// documents, read back and written again to the same bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "report_trees.h"
#include "xmltr/translator/xml_translator.h"

namespace {

using namespace reports;

// Writes the tree, reads the text with a second translator and writes that tree: the same bytes.
std::string WriteReadWrite(XMLTranslator& writer, bool cube) {
  std::string text = cube ? writer.GenerateCubeXML() : writer.GenerateReportXML();
  XMLTranslator reader;
  EXPECT_NE(reader.ReadXML(text), nullptr) << reader.GetReadError();
  EXPECT_EQ(cube ? reader.GenerateCubeXML() : reader.GenerateReportXML(), text);
  return text;
}

TEST(TranslatorDocuments, AFullReportMatchesItsGoldenDocumentAndRoundTrips) {
  XMLTranslator translator;
  AddFullReport(translator.AccessMetaRoot());
  std::string text = WriteReadWrite(translator, false);
  EXPECT_EQ(text, Golden("report.xml", text));
  // Writing leaves the tree as it was: a second write gives the same text.
  EXPECT_EQ(translator.GenerateReportXML(), text);
}

TEST(TranslatorDocuments, ACubeMatchesItsGoldenDocumentAndRoundTrips) {
  XMLTranslator translator;
  AddCube(translator.AccessMetaRoot());
  std::string text = WriteReadWrite(translator, true);
  EXPECT_EQ(text, Golden("cube.xml", text));
}

TEST(TranslatorDocuments, AReadReportCarriesWhatTheServerApplies) {
  XMLTranslator writer;
  AddFullReport(writer.AccessMetaRoot());
  XMLTranslator reader;
  auto* report = static_cast<CMetaReportNode*>(reader.ReadXML(writer.GenerateReportXML()));
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->m_strTitle, " Q1 <Sales> & 'margins' ");
  EXPECT_TRUE(report->m_bNativeReport);
  EXPECT_EQ(report->m_nConnectionType, 1);
  EXPECT_EQ(report->m_strCubeLocation, "C:\\Cubes\\sales.mdc");

  const CMetaNode* settings = report->GetChildOfType(kMetaReportSettings, true);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(static_cast<const CMetaReportSettingsNode*>(settings)->m_nSuppression, 2);
  auto* properties = static_cast<CMetaSheetPropsNode*>(settings->GetChildOfType(kMetaSheetProperties, true));
  ASSERT_NE(properties, nullptr);
  EXPECT_EQ(properties->m_nProperties, 0x51u);
  EXPECT_EQ(properties->m_nRows, 12);

  // Filter categories carry their dimension code, from the dimension index.
  const CMetaNode* filter = report->GetChildOfType(kMetaFilter, true);
  auto* year = static_cast<const CMetaCatNode*>(filter->m_pFirstChild);
  EXPECT_EQ(year->m_strCatCode, "2000");
  EXPECT_EQ(year->m_strDimCode, "Time");

  auto* currency = static_cast<const CMetaCurrencyNode*>(
      settings->GetChildOfType(kMetaCurrencies, true)->m_pFirstChild);
  EXPECT_EQ(currency->m_nCatID, 401u);
  EXPECT_EQ(currency->m_strCatCode, "Revenue");
  EXPECT_EQ(currency->m_strCurrency, "EUR");

  // The years common to every region are under each region again.
  const CMetaNode* rows = report->GetChildOfType(kMetaYAxisCats, true);
  for (const CMetaNode* region = rows->m_pFirstChild; region; region = region->m_pNext) {
    SCOPED_TRACE(region->GetNodeString());
    ASSERT_NE(region->m_pFirstChild, nullptr);
    EXPECT_EQ(static_cast<const CMetaCatNode*>(region->m_pFirstChild)->m_strCatCode, "2000");
  }

  // The rank keeps its title in its definition, and its sort controller.
  auto* rank = static_cast<const CMetaRankLabelNode*>(
      report->GetChildOfType(kMetaXAxisCats, true)->GetChildOfType(kMetaRankLabel, true));
  ASSERT_NE(rank, nullptr);
  auto* info = static_cast<const CMetaRankInfoNode*>(rank->GetChildOfType(kMetaRankInfo, true));
  EXPECT_EQ(info->m_strLabel, "Rank of Revenue");
  EXPECT_EQ(info->m_nTopBottom, 2);
  EXPECT_EQ(info->m_nCount, 5);
  auto* sort = static_cast<const CMetaSortControllerNode*>(rank->GetChildOfType(kMetaSortController, true));
  ASSERT_NE(sort, nullptr);
  EXPECT_TRUE(sort->m_bActive);
}

TEST(TranslatorDocuments, WriteXMLOnlyEmptiesTheFile) {
  const std::string path = std::string(std::getenv("ZVXL_HOME")) + "/report.xml";
  std::ofstream(path) << "<Document/>";
  XMLTranslator translator;
  EXPECT_EQ(translator.WriteXML(path), 1);
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
  EXPECT_EQ(translator.WriteXML(std::string(std::getenv("ZVXL_HOME")) + "/missing/x.xml"), 1);
}

TEST(TranslatorDocuments, NothingToWrite) {
  XMLTranslator translator;
  EXPECT_EQ(translator.GenerateReportXML(), "");
  EXPECT_EQ(translator.GenerateCubeXML(), std::string(1, '\x01'));
  EXPECT_EQ(translator.ReadXML(std::string(1, '\x01')), nullptr);
  EXPECT_EQ(translator.AccessMetaRoot()->m_pFirstChild, nullptr);
}

// Without an XCode map the cube's properties are still kept, and read back.
TEST(TranslatorDocuments, CubePropertiesWithoutXCodes) {
  for (int connection : {0, 1, 2}) {
    XMLTranslator writer;
    auto* cube = static_cast<CMetaCubeNode*>(writer.AccessMetaRoot()->AddChild(kMetaCubeRoot));
    cube->m_strCubeName = "Sales";
    cube->m_nConnectionType = connection;
    cube->m_bAutoOpen = true;
    std::string text = writer.GenerateCubeXML();
    XMLTranslator reader;
    auto* back = static_cast<CMetaCubeNode*>(reader.ReadXML(text));
    ASSERT_NE(back, nullptr) << text;
    EXPECT_EQ(back->m_strCubeName, "Sales");
    EXPECT_EQ(back->m_nConnectionType, connection);
    EXPECT_TRUE(back->m_bAutoOpen);
    EXPECT_EQ(back->m_pFirstChild, nullptr);
    EXPECT_EQ(reader.GenerateCubeXML(), text);
  }
}

}  // namespace

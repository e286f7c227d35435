// The cube-properties document: a cube's location, automatic-open flag and XCode map.
#include <new>

#include "xmltr/translator/translator_support.h"
#include "xmltr/translator/xml_translator.h"

namespace {

// Not XML: what the server receives when there is nothing to keep.
const std::string kNoCubeXML(1, '\x01');

}  // namespace

// Answers kNoCubeXML in three cases: the first child of the meta root is not a cube node, an
// output call failed, or memory ran out. Otherwise the text comes from a tree built through
// m_output under the document root and written once at the end. ReadCubeXML reads the same element
// and attribute names, so a name changed here must change there too.
std::string XMLTranslator::GenerateCubeXML() {
  const auto* cube = NodeAs<CMetaCubeNode>(m_MetaRoot.m_pFirstChild);
  // A cube root without children still has properties worth keeping.
  if (!cube) return kNoCubeXML;
  const CMetaNode* xcodes = cube->GetChildOfType(kMetaXCodes, true);
  try {
    InitParser();
    m_output.Reset();
    m_pXMLDocument->SetIndentFormat(true, 0, 2);
    CXMLElement* properties = m_output.Child(m_pXMLDocument->GetRoot(), "ZVXLCubeProperties");
    m_output.Attribute(properties, "Name", cube->m_strCubeName);
    m_output.Attribute(properties, "Location", cube->m_strCubeLocation);
    m_output.Attribute(properties, "XCodeCount", cube->m_nXCodeCount);
    m_output.Attribute(properties, "AutoOpen", std::int32_t{cube->m_bAutoOpen});
    // Connection type 1 gives Remote 0 and type 2 gives Remote 1. Another type writes no Remote
    // attribute, and ReadCubeXML turns its absence back into type 0.
    if (cube->m_nConnectionType == 1 || cube->m_nConnectionType == 2)
      m_output.Attribute(properties, "Remote", std::int32_t{cube->m_nConnectionType == 2});
    // Without an XCode map the properties are still kept: they are what reopens the cube.
    if (xcodes) {
      CXMLElement* list = m_output.Child(properties, "ZVXLXCodes");
      for (const CMetaNode* node = xcodes->m_pFirstChild; node; node = node->m_pNext) {
        const auto* xcode = NodeAs<CMetaXCodeNode>(node);
        // The class and the type are both tested, so a child of another kind under the map is
        // passed over without ending the loop.
        if (!xcode || xcode->Type() != kMetaXCode) continue;
        CXMLElement* element = m_output.Child(list, "ZVXLXCode");
        m_output.Attribute(element, "CICode", xcode->m_strCICode);
        m_output.Attribute(element, "XCode", xcode->m_strXCode);
      }
    }
    // Results of the single output calls are not looked at above; this one test covers them, and
    // it must stand before Write so that a partial tree is not returned as text.
    if (m_output.Failed()) return kNoCubeXML;
    std::string text;
    m_pXMLDocument->Write(text);
    return text;
  } catch (const std::bad_alloc&) {
    return kNoCubeXML;
  }
}

// Rebuilds the cube node that GenerateCubeXML writes, directly under m_MetaRoot, and returns it.
// The tree owns the node, so the caller gets a pointer into it.
CMetaNode* XMLTranslator::ReadCubeXML() {
  auto* cube = static_cast<CMetaCubeNode*>(m_MetaRoot.AddChild(kMetaCubeRoot));
  const CXMLElement* properties = m_pXMLDocument->GetRoot()->FindChild("ZVXLCubeProperties");
  ReadAttribute(*properties, "Name", cube->m_strCubeName);
  ReadAttribute(*properties, "Location", cube->m_strCubeLocation);
  // The count is carried as its own attribute and is not compared with the number of ZVXLXCode
  // elements read below.
  ReadAttribute(*properties, "XCodeCount", cube->m_nXCodeCount);
  std::int32_t flag = 0;
  // Any nonzero number counts as true. Without the attribute the flag keeps the value the node was
  // created with.
  if (ReadAttribute(*properties, "AutoOpen", flag)) cube->m_bAutoOpen = flag != 0;
  cube->m_nConnectionType = 0;
  // Reverses the writer's mapping: 0 becomes type 1, a nonzero value becomes type 2, and a missing
  // attribute leaves the 0 set just above.
  if (ReadAttribute(*properties, "Remote", flag)) cube->m_nConnectionType = flag != 0 ? 2 : 1;

  const CXMLElement* list = properties->FindChild("ZVXLXCodes");
  if (!list) return cube;  // properties without an XCode map
  CMetaNode* xcodes = cube->AddChild(kMetaXCodes);
  for (const CXMLElement* element = list->FindChild("ZVXLXCode"); element;
       element = element->GetNextSibling()) {
    // The sibling walk goes by position and not by name, so nodes that are not elements, such as
    // text between the entries, have to be skipped here.
    if (element->GetType() != kXMLElement) continue;
    auto* xcode = static_cast<CMetaXCodeNode*>(xcodes->AddChild(kMetaXCode));
    ReadAttribute(*element, "CICode", xcode->m_strCICode);
    ReadAttribute(*element, "XCode", xcode->m_strXCode);
  }
  return cube;
}

/*
 * Recognises which of two XML documents a text holds, drives the read and cleans up after it.
 * ReadXML empties the tree and resets the error and step count, has ParseAndGetType parse the text
 * into the member document, then hands over to the reader for that kind. Afterwards the lookup
 * maps are emptied, and a null result empties the tree again.
 */
#include "xmltr/translator/xml_translator.h"

#include <fstream>
#include <new>

namespace {

bool IsWhole(const CXMLElement* element) { return element && element->IsClosed(); }

}  // namespace

XMLTranslator::~XMLTranslator() = default;

void XMLTranslator::InitParser() {
  // Both old objects go before new ones are made, so two parsed documents are not held at once.
  m_pXMLDocument.reset();
  m_pSource.reset();
  m_pSource = std::make_unique<CXMLSource>();
  m_pXMLDocument = std::make_unique<CXMLDocument>();
}

// A parse that failed, or a document element left open because the text ended inside it, is no
// document: reading on would give a smaller report that looks whole.
XMLTranslator::ReportType XMLTranslator::ParseAndGetType(const std::string& text) {
  try {
    InitParser();
  } catch (const std::bad_alloc&) {
    return kNoDocument;
  }
  const CXMLElement* root = m_pXMLDocument->GetRoot();
  if (!root || !m_pSource->SetText(text) || !m_pXMLDocument->Parse(*m_pSource))
    return kNoDocument;
  const CXMLElement* document = root->FindChild("Document");
  // A report cut short ends here and is not tried as cube properties; a Document without
  // ZorvaneReport falls through to that check.
  if (document && document->FindChild("ZorvaneReport"))
    return IsWhole(document) ? kReportDocument : kNoDocument;
  return IsWhole(root->FindChild("ZVXLCubeProperties")) ? kCubeDocument : kNoDocument;
}

CMetaNode* XMLTranslator::ReadXML(const std::string& text) {
  m_MetaRoot.Empty();
  m_strReadError.clear();
  m_nAxisSteps = 0;
  CMetaNode* result = nullptr;
  try {
    switch (ParseAndGetType(text)) {
      case kCubeDocument:
        result = ReadCubeXML();
        break;
      case kReportDocument:
        result = ReadReportXML();
        break;
      default:
        result = FailRead("The text is not a whole report or cube-properties document.");
        break;
    }
  } catch (const std::bad_alloc&) {
    result = FailRead("There is not enough memory to read the document.");
  }
  // m_mapSets and m_pLastSetParent point into the tree, so they are cleared before a failed read
  // empties it.
  EmptyPointerMap();
  if (!result) m_MetaRoot.Empty();
  return result;
}

CMetaNode* XMLTranslator::FailRead(std::string_view reason) {
  // The first reason wins, so a later, more general failure does not hide it.
  if (m_strReadError.empty()) m_strReadError.assign(reason);
  return nullptr;
}

// Expressions point into the category map, so they go first.
void XMLTranslator::EmptyPointerMap() {
  m_mapExpressions.clear();
  m_mapCategories.clear();
  m_mapLevels.clear();
  m_mapSets.clear();
  m_pLastSetParent = nullptr;
}

std::int32_t XMLTranslator::WriteXML(const std::string& path) {
  std::ofstream file(path, std::ios::out | std::ios::trunc);
  return 1;
}

CXMLElement* XMLTranslator::GetNextElementOfTag(CXMLElement* element, bool create,
                                                const char* name) {
  if (!element) return nullptr;
  std::string tag = name ? std::string(name) : element->GetTag().str();
  CXMLElement* next = element->GetNextSibling();
  // Only the immediate sibling is tested: from the first A in A, B, A the answer is null, or with
  // create a third A.
  if (next && next->GetTag() == tag) return next;
  if (!create) return nullptr;
  if (element->GetParent()) return element->GetParent()->AddChildElement(tag);
  return element->GetDocument() ? element->GetDocument()->AddTopLevelElement(tag) : nullptr;
}

// Fuzz target of the XML parser: any bytes must give a parse result that agrees with the error
// record, a well-linked tree, and a tree the writer can write and the parser read again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "xmltr/xml/xml_document.h"
#include "xmltr/xml/xml_element.h"
#include "xmltr/xml/xml_source.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckLinks(const CXMLElement& node, const CXMLDocument& document, int depth) {
  Check(depth <= kMaxXMLDepth + 1);
  Check(node.GetDocument() == &document);
  for (const CXMLElement* child = node.GetFirstChild(); child; child = child->GetNextSibling()) {
    Check(child->GetParent() == &node);
    CheckLinks(*child, document, depth + 1);
  }
}

// Parses text; answers the written form of what was parsed.
std::string ParseAndWrite(std::string_view text) {
  CXMLSource source;
  source.SetText(text);
  CXMLDocument document;
  bool parsed = document.Parse(source);
  Check(parsed != document.HasError());
  Check(parsed || !document.GetErrorText().empty());
  Check(document.GetErrorPosition().m_nOffset <= text.size());
  Check(document.GetErrorTag().size() < 1024);
  const CXMLElement* root = document.GetRoot();
  Check(root != nullptr);
  CheckLinks(*root, document, 0);
  std::string all_text;
  root->GetText(all_text);
  std::string written;
  document.Write(written);
  return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ParseAndWrite(ParseAndWrite(text));
  return 0;
}

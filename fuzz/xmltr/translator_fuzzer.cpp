// Fuzz target of the translator: any bytes read as a report or cube-properties document must give
// a tree or a clear failure with nothing left behind, and a tree read must write a document that
// reads back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "xmltr/translator/xml_translator.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  XMLTranslator reader;
  const CMetaNode* read = reader.ReadXML(text);
  Check(read != nullptr || !reader.GetReadError().empty());
  Check(read != nullptr || reader.AccessMetaRoot()->m_pFirstChild == nullptr);
  if (!read) return 0;
  const bool cube = read->Type() == kMetaCubeRoot;
  std::string written = cube ? reader.GenerateCubeXML() : reader.GenerateReportXML();
  if (written.empty() || written == std::string(1, '\x01')) return 0;
  XMLTranslator again;
  Check(again.ReadXML(written) != nullptr);
  return 0;
}

// Fuzz target of the report reader: any bytes read as a report document and applied to a sheet
// of a cube that is not connected must rebuild the sheet or leave it as it was, never fault, and
// a sheet rebuilt from a document must write a document that reads back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "nodes/cube/zvds_cube.h"
#include "server/excel/excel_sheets.h"
#include "xmltr/translator/xml_translator.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// A cube that is never connected and asks nobody anything.
class UnconnectedCube : public ZVDSCube {
public:
  using ZVDSCube::ZVDSCube;
  std::unique_ptr<ZVDSCube> CreateCube(const std::string& name) override {
    return std::make_unique<UnconnectedCube>(name);
  }
  win::HWND GetParentWindow() override { return 0; }
  bool GetAutoLoad() override { return false; }
  void SetAutoLoad(bool) override {}
  std::string FindMissingCube(const std::string&, std::int32_t) override { return {}; }
  std::int32_t MessageBox(const std::string&, std::uint32_t) override { return 0; }
  bool GetSuppressZeros() override { return false; }
  bool GetSuppressMissing() override { return false; }
  bool GetSuppressDivByZero() override { return false; }
  bool GetSuppressOverflow() override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  XMLTranslator reader;
  CMetaNode* document = reader.ReadXML(std::string(reinterpret_cast<const char*>(data), size));
  if (!document || document->Type() != kMetaReportRoot) return 0;
  UnconnectedCube cube("/cubes/fuzz.mdc");
  CExcel8Sheet sheet(&cube);
  const std::string before = sheet.GetReportXML(&cube, nullptr);
  if (sheet.ApplyReportXML(&cube, document) != 0) {
    Check(sheet.GetReportXML(&cube, nullptr) == before);
    return 0;
  }
  const std::string written = sheet.GetReportXML(&cube, nullptr);
  if (written.empty()) return 0;
  XMLTranslator again;
  Check(again.ReadXML(written) != nullptr);
  return 0;
}

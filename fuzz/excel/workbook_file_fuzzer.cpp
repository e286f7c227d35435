// Reads arbitrary bytes as a workbook file, once as they are and once with the end line a good
// file has (so the record checks are reached past the checksum). A workbook that reads must
// write a file that reads back to the very same text.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "excel/application.h"
#include "excel/workbook.h"
#include "excel/workbook_file.h"
#include "ole/ole_exception.h"

namespace {

excel::Application& App() {
  static auto* app = new ole::Ref<excel::Application>(
      ole::MakeRef<excel::Application>(excel::Version::kExcel97));
  return **app;
}

std::string Sealed(std::string_view body) {
  char end[32];
  std::snprintf(end, sizeof end, "end\t%08lX\n",
                crc32(0L, reinterpret_cast<const Bytef*>(body.data()),
                      static_cast<uInt>(body.size())));
  return std::string(body) + end;
}

void ReadAndRoundTrip(std::string_view text) {
  ole::Ref<excel::Workbook> book;
  try {
    book = excel::ReadWorkbookText(App(), text, "fuzz.xls");
  } catch (const ole::DispatchException&) {
    return;
  }
  const std::string written = excel::WorkbookText(*book);
  if (excel::WorkbookText(*excel::ReadWorkbookText(App(), written, "fuzz.xls")) != written) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ReadAndRoundTrip(text);
  ReadAndRoundTrip(Sealed(text));
  return 0;
}

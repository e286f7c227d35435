#include "outside/report_converter.h"

#include <fcntl.h>
#include <unistd.h>

#include <string_view>

#include "outside/report_converter_testing.h"
#include "win/home.h"

namespace outside {

namespace {

// No portable report comes near this; a larger file is not one.
constexpr std::size_t kMaxReportBytes = 64u << 20;

struct ConverterScript {
  std::int32_t status = CReportConverter::kSucceeded;
  CReportConverter last;
};

ConverterScript& Script() {
  static ConverterScript script;
  return script;
}

// The report's own element names its author; this server reads a report it wrote itself as
// "ZVXL". False when the text has no report element with an author.
bool MarkAsServerReport(std::string& text) {
  const std::size_t element = text.find("<ZorvaneReport");
  const std::size_t end = element == std::string::npos ? element : text.find('>', element);
  if (end == std::string::npos) return false;
  constexpr std::string_view kAuthor = "Author=\"";
  const std::size_t author = text.find(kAuthor, element);
  if (author == std::string::npos || author > end) return false;
  const std::size_t value = author + kAuthor.size();
  const std::size_t close = text.find('"', value);
  if (close == std::string::npos || close > end) return false;
  text.replace(value, close - value, "ZVXL");
  return true;
}

}  // namespace

namespace testing {

void SetConvertStatus(std::int32_t status) { Script().status = status; }

CReportConverter LastConversion() { return Script().last; }

}  // namespace testing

std::int32_t CReportConverter::ConvertReport() {
  Script().last = *this;
  if (Script().status != kSucceeded) return Script().status;
  win::UniqueFd source;
  std::string text;
  if (win::OpenRegularFile(m_strSourceFile, source) != win::ERROR_SUCCESS ||
      win::ReadWholeFile(source.get(), kMaxReportBytes, text) != win::ERROR_SUCCESS)
    return kSourceError;
  if (m_nMode != 1 || !MarkAsServerReport(text)) return kConversionFailed;
  // The target is the caller's own new file: it is written, never made or followed.
  const win::UniqueFd target(
      ::open(m_strTargetFile.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
  if (!target || win::WriteAll(target.get(), text) != win::ERROR_SUCCESS) return kTargetError;
  return kSucceeded;
}

}  // namespace outside

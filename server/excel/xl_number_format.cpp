#include "server/excel/xl_number_format.h"

#include <algorithm>
#include <cstdlib>

namespace {

// More decimals than the spreadsheet shows are not asked for.
constexpr int kMaxDecimals = 30;

// Drops the first `letter` with the character before it (only itself at the start).
void DropScaleLetter(std::string& format, char letter) {
  const std::size_t at = format.find(letter);
  if (at == std::string::npos) return;
  const std::size_t from = at == 0 ? 0 : at - 1;
  format.erase(from, at - from + 1);
}

}  // namespace

std::string XlNumberFormat(const std::string& format) {
  std::size_t end = format.rfind('%');
  const bool percent = end != std::string::npos;
  if (!percent) end = format.rfind('~');
  std::string result = end == std::string::npos ? std::string() : format.substr(0, end);
  const std::size_t tilde = format.rfind('~');
  const int decimals = std::atoi(format.c_str() + (tilde == std::string::npos ? 0 : tilde + 1));
  if (decimals > 0) result += "." + std::string(std::min(decimals, kMaxDecimals), '0');
  if (percent) result += '%';
  DropScaleLetter(result, 'M');
  DropScaleLetter(result, 'K');
  return result;
}

#include "win/terminal_text.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace win {

namespace {

// Code points of the bytes 0x80 to 0x9F; 0 where Windows-1252 defines no character.
constexpr std::array<char32_t, 32> kHighControlRange = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

void AppendHexEscape(std::string& out, std::uint8_t byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

void AppendByte(std::string& out, std::uint8_t byte) {
  switch (byte) {
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
  }
  if (byte < 0x20 || byte == 0x7F) return AppendHexEscape(out, byte);
  if (byte < 0x80 || byte >= 0xA0) return AppendUtf8(out, byte);
  char32_t code_point = kHighControlRange[byte - 0x80];
  if (code_point == 0) return AppendHexEscape(out, byte);
  AppendUtf8(out, code_point);
}

}  // namespace

std::string TerminalText(std::string_view windows1252) {
  std::string out;
  out.reserve(windows1252.size());
  for (char c : windows1252) AppendByte(out, static_cast<std::uint8_t>(c));
  return out;
}

void WriteDiagnosticLine(std::string_view windows1252) {
  std::string line = TerminalText(windows1252);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace win

#include "win/terminal_text.h"

#include <cstdint>
#include <cstdio>

#include "win/code_page.h"

namespace win {

namespace {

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
  const char32_t code_point = Windows1252CodePoint(byte);
  if (code_point == kReplacementCharacter) return AppendHexEscape(out, byte);
  AppendUtf8(out, code_point);
}

}  // namespace

std::string TerminalText(std::string_view windows1252) {
  std::string out;
  out.reserve(windows1252.size());
  for (char c : windows1252) AppendByte(out, static_cast<std::uint8_t>(c));
  return out;
}

std::string TerminalUtf8Text(std::string_view utf8) {
  const bool valid = IsValidUtf8(utf8);
  std::string out;
  out.reserve(utf8.size());
  for (char c : utf8) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      AppendByte(out, byte);
    } else if (valid) {
      out += c;
    } else {
      AppendHexEscape(out, byte);
    }
  }
  return out;
}

void WriteDiagnosticLine(std::string_view windows1252) {
  std::string line = TerminalText(windows1252);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace win

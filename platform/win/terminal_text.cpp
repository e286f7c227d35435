#include "win/terminal_text.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <utility>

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

// The byte an escape that typed text takes back stands for, when one begins at `pos`: "\x" and
// two hex digits of DEL, a byte 1252 leaves undefined, or the backslash itself.
std::optional<std::uint8_t> TypedEscapeAt(std::string_view text, std::size_t pos) {
  if (text.substr(pos, 2) != "\\x" || text.size() < pos + 4) return std::nullopt;
  unsigned value = 0;
  const char* digits = text.data() + pos + 2;
  if (std::from_chars(digits, digits + 2, value, 16).ptr != digits + 2) return std::nullopt;
  const auto byte = static_cast<std::uint8_t>(value);
  if (byte == '\\' || byte == 0x7F || Windows1252CodePoint(byte) == kReplacementCharacter)
    return byte;
  return std::nullopt;
}

constexpr std::size_t kEscapeLength = 4;  // "\x" and two hex digits

// The length of the well-formed UTF-8 sequence its lead byte starts, and its code point.
std::size_t DecodeUtf8(std::string_view utf8, char32_t& code_point) {
  const auto lead = static_cast<std::uint8_t>(utf8[0]);
  const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  code_point = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i)
    code_point = (code_point << 6) | (static_cast<std::uint8_t>(utf8[i]) & 0x3F);
  return length;
}

// Code points that steer a terminal or the order it shows text in rather than show: the C1
// controls (CSI, OSC, ...) and the marks, embeddings, overrides and isolates of bidirectional
// text.
bool SteersTerminal(char32_t code_point) {
  return code_point <= 0x9F || code_point == 0x061C || code_point == 0x200E ||
         code_point == 0x200F || (code_point >= 0x202A && code_point <= 0x202E) ||
         (code_point >= 0x2066 && code_point <= 0x2069);
}

struct Diagnostics {
  std::mutex mutex;  // lines from two threads stay whole
  DiagnosticSink sink;
};

Diagnostics& TheDiagnostics() {
  static Diagnostics diagnostics;
  return diagnostics;
}

void WriteLine(std::string line) {
  line += '\n';
  Diagnostics& diagnostics = TheDiagnostics();
  const std::lock_guard lock(diagnostics.mutex);
  if (diagnostics.sink) return diagnostics.sink(line);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// Why typed text that is well-formed UTF-8 does not convert: its first character 1252 lacks.
std::string LackedCharacter(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t code_point = static_cast<std::uint8_t>(utf8[i]);
    const std::size_t length = code_point < 0x80 ? 1 : DecodeUtf8(utf8.substr(i), code_point);
    if (!ExactWindows1252(utf8.substr(i, length))) {
      char text[96];
      std::snprintf(text, sizeof text, "it holds U+%04X, which Windows-1252 lacks",
                    static_cast<unsigned>(code_point));
      std::string why = text;
      // The code point some conversions give an undefined byte: the byte has an escape.
      if (code_point <= 0xFF &&
          Windows1252CodePoint(static_cast<std::uint8_t>(code_point)) == kReplacementCharacter) {
        std::snprintf(text, sizeof text, " (the byte 0x%02X is typed \\x%02X)",
                      static_cast<unsigned>(code_point), static_cast<unsigned>(code_point));
        why += text;
      }
      return why;
    }
    i += length;
  }
  return {};
}

}  // namespace

std::string TerminalText(std::string_view windows1252) {
  std::string out;
  out.reserve(windows1252.size());
  for (std::size_t i = 0; i < windows1252.size(); ++i) {
    // A backslash that would read back as an escape is one itself.
    if (windows1252[i] == '\\' && TypedEscapeAt(windows1252, i))
      AppendHexEscape(out, '\\');
    else
      AppendByte(out, static_cast<std::uint8_t>(windows1252[i]));
  }
  return out;
}

std::optional<std::string> TypedText(std::string_view utf8, std::string& why) {
  if (!IsValidUtf8(utf8)) {
    why = "it is not well-formed UTF-8";
    return std::nullopt;
  }
  std::string out;
  std::size_t start = 0;  // of the text since the last escape
  const auto convert_to = [&](std::size_t end) {
    const std::string_view part = utf8.substr(start, end - start);
    const std::optional<std::string> text = ExactWindows1252(part);
    if (!text) {
      why = LackedCharacter(part);
      return false;
    }
    out += *text;
    return true;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const std::optional<std::uint8_t> byte = TypedEscapeAt(utf8, i);
    if (!byte) {
      ++i;
      continue;
    }
    if (!convert_to(i)) return std::nullopt;
    out += static_cast<char>(*byte);
    start = i += kEscapeLength;
  }
  if (!convert_to(utf8.size())) return std::nullopt;
  return out;
}

std::string TerminalUtf8Text(std::string_view utf8) {
  const bool valid = IsValidUtf8(utf8);
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<std::uint8_t>(utf8[i]);
    if (byte < 0x80) {
      AppendByte(out, byte);
      ++i;
      continue;
    }
    char32_t code_point = 0;
    const std::size_t length = valid ? DecodeUtf8(utf8.substr(i), code_point) : 1;
    const std::string_view sequence = utf8.substr(i, length);
    if (valid && !SteersTerminal(code_point)) {
      out += sequence;
    } else {
      for (char c : sequence) AppendHexEscape(out, static_cast<std::uint8_t>(c));
    }
    i += length;
  }
  return out;
}

void WriteDiagnosticLine(std::string_view windows1252) { WriteLine(TerminalText(windows1252)); }

void WriteDiagnosticUtf8Line(std::string_view utf8) { WriteLine(TerminalUtf8Text(utf8)); }

DiagnosticSink SetDiagnosticSink(DiagnosticSink sink) {
  Diagnostics& diagnostics = TheDiagnostics();
  const std::lock_guard lock(diagnostics.mutex);
  return std::exchange(diagnostics.sink, std::move(sink));
}

}  // namespace win

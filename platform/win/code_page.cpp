/*
 * Converts text between UTF-8 and Windows-1252 and compares Windows-1252 text without regard to
 * case. UTF-8 input is decoded by NextCodePoint and mapped by ToWindows1252; the opposite way runs
 * through Windows1252CodePoint and AppendUtf8. Both directions share one table for bytes
 * 0x80-0x9F, since the other bytes equal their code points. Utf8ToWindows1252 replaces what it
 * cannot convert, while ExactWindows1252 gives up.
 */
#include "win/code_page.h"

#include <array>
#include <cstdint>

namespace win {
namespace {

// Code points of the bytes 0x80-0x9F; 0 where Windows-1252 defines no character.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The Windows-1252 byte of the code point; false when Windows-1252 has none.
bool ToWindows1252(char32_t code_point, char& byte) {
  // Code points 0x80-0x9F are left out on purpose: they go on to the table, match nothing there
  // and are reported as having no byte.
  if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) {
    byte = static_cast<char>(code_point);
    return true;
  }
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] != 0 && kHighControls[i] == code_point) {
      byte = static_cast<char>(0x80 + i);
      return true;
    }
  }
  return false;
}

// Stands for a malformed sequence; no code point has this value.
constexpr char32_t kMalformed = 0xFFFFFFFF;

// Decodes one sequence at `pos`, advancing it; answers kMalformed for a cut sequence, a stray
// continuation byte, an overlong form (C0 80 must not pass for NUL, nor C0 AF for "/"), a
// surrogate or a value beyond U+10FFFF.
char32_t NextCodePoint(std::string_view utf8, std::size_t& pos) {
  // The caller must ensure that `pos` is inside the text. At least this one byte is consumed even
  // on failure, so the callers' loops come to an end.
  const auto lead = static_cast<unsigned char>(utf8[pos++]);
  if (lead < 0x80) return lead;
  int trailing = 0;
  char32_t code_point = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    trailing = 1;
    code_point = lead & 0x1F;
    smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    trailing = 2;
    code_point = lead & 0x0F;
    smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    trailing = 3;
    code_point = lead & 0x07;
    smallest = 0x10000;
  } else {
    return kMalformed;
  }
  for (int i = 0; i < trailing; ++i) {
    if (pos >= utf8.size()) return kMalformed;
    const auto next = static_cast<unsigned char>(utf8[pos]);
    // The offending byte is not consumed, so decoding resumes with it: C3 41 becomes "?A" in
    // Utf8ToWindows1252, and the "A" is kept.
    if ((next & 0xC0) != 0x80) return kMalformed;
    // Six bits are added per trailing byte: E2 82 AC starts as 0x2, becomes 0x82 and ends as
    // 0x20AC, the euro sign.
    code_point = (code_point << 6) | (next & 0x3F);
    ++pos;
  }
  const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  // C0 AF decodes to 0x2F, below the two-byte minimum of 0x80, and is refused. Its bytes are
  // already consumed by now, so it yields a single "?".
  if (code_point < smallest || surrogate || code_point > 0x10FFFF) return kMalformed;
  return code_point;
}

}  // namespace

char32_t Windows1252CodePoint(std::uint8_t byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const char32_t code_point = kHighControls[byte - 0x80];
  return code_point ? code_point : kReplacementCharacter;
}

// Writes three bytes at most, so the code point must not exceed U+FFFF. U+00E9 takes the middle
// branch and gives C3 A9.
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

std::string Utf8ToWindows1252(std::string_view utf8) {
  std::string out;
  // A sequence of one or more bytes yields one output byte, so the result cannot outgrow this
  // reservation.
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    char byte = '?';
    const char32_t code_point = NextCodePoint(utf8, pos);
    if (code_point == kMalformed || !ToWindows1252(code_point, byte)) byte = '?';
    out += byte;
  }
  return out;
}

// Empty input gives an empty string, not nullopt, so callers must test the optional and not its
// length.
std::optional<std::string> ExactWindows1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    char byte = 0;
    const char32_t code_point = NextCodePoint(utf8, pos);
    if (code_point == kMalformed || !ToWindows1252(code_point, byte)) return std::nullopt;
    out += byte;
  }
  return out;
}

bool IsValidUtf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size())
    if (NextCodePoint(text, pos) == kMalformed) return false;
  return true;
}

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  // A starting size only: a byte above 0x7F grows to two or three bytes.
  out.reserve(text.size());
  for (char c : text) {
    AppendUtf8(out, Windows1252CodePoint(static_cast<std::uint8_t>(c)));
  }
  return out;
}

char LowerWindows1252(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  if (byte >= 'A' && byte <= 'Z') return static_cast<char>(byte + 32);
  // Latin-1 capitals, except the multiplication sign.
  if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7) return static_cast<char>(byte + 32);
  switch (byte) {
    case 0x8A: return static_cast<char>(0x9A);  // S caron
    case 0x8C: return static_cast<char>(0x9C);  // OE ligature
    case 0x8E: return static_cast<char>(0x9E);  // Z caron
    case 0x9F: return static_cast<char>(0xFF);  // Y diaeresis
    default: return c;
  }
}

// Lowering maps one byte to one byte, so texts of different length cannot match. Both must be
// Windows-1252: there 0xC9 and 0xE9 compare equal as the two cases of E acute.
bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerWindows1252(a[i]) != LowerWindows1252(b[i])) return false;
  return true;
}

}  // namespace win

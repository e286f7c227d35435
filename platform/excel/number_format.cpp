#include "excel/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "excel/cell_store.h"
#include "excel/cell_value.h"
#include "ole/number_text.h"

namespace excel {

namespace {

// One section of a format, read into the pieces a number is built from.
struct Section {
  std::string prefix;       // literals before the first digit placeholder
  std::string suffix;       // literals after the last one
  int integer_digits = 0;   // placeholders before the decimal point
  int integer_zeros = 0;    // of those, "0"
  bool integer_hash = false;  // the integer part begins with "#" (engineering form)
  bool has_digits = false;  // any digit placeholder at all
  bool has_point = false;
  int fraction_zeros = 0;     // "0" after the point: always shown
  int fraction_optional = 0;  // "#" and "?" after the point: shown when not zero
  int fraction_spaces = 0;    // of those, "?" (a blank when not shown)
  bool grouping = false;
  int scale_thousands = 0;  // commas right after the last integer or fraction placeholder
  bool percent = false;
  char exponent = '\0';        // "E" or "e" of "E+" or "E-": scientific form
  bool exponent_plus = false;  // "E+" shows the sign of a positive exponent too
  int exponent_zeros = 0;      // "0" placeholders of the exponent: its least digits
  bool text = false;  // holds "@"
};

bool IsDigitPlaceholder(char c) { return c == '0' || c == '#' || c == '?'; }

std::vector<std::string_view> SplitSections(std::string_view format) {
  std::vector<std::string_view> sections;
  std::size_t start = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (!quoted && c == '\\') {
      ++i;
    } else if (!quoted && c == ';') {
      sections.push_back(format.substr(start, i - start));
      start = i + 1;
    }
  }
  sections.push_back(format.substr(start));
  return sections;
}

// Reads the literal that starts at format[i] into `text`: a quoted text, an escaped character,
// the blank of "_x"; a "*x" fill and a bracketed colour or condition add nothing. Leaves `i` on
// the literal's last character; false when format[i] starts none.
bool ReadLiteral(std::string_view format, std::size_t& i, std::string& text) {
  const char c = format[i];
  const bool has_next = i + 1 < format.size();
  if (c == '"') {
    const std::size_t end = format.find('"', i + 1);
    text.append(format.substr(i + 1, end == std::string_view::npos ? end : end - i - 1));
    i = end == std::string_view::npos ? format.size() : end;
  } else if (c == '\\' && has_next) {
    text.append(format.substr(++i, 1));
  } else if (c == '_' && has_next) {
    ++i;
    text += ' ';
  } else if (c == '*' && has_next) {
    ++i;
  } else if (c == '[') {
    const std::size_t end = format.find(']', i);
    i = end == std::string_view::npos ? format.size() : end;
  } else {
    return false;
  }
  return true;
}

// Where a placeholder of a section stands.
enum class Part { kInteger, kFraction, kExponent };

// A digit placeholder counted into its part of the section.
void AddPlaceholder(Section& section, Part part, char c) {
  if (part == Part::kExponent) {
    section.exponent_zeros += c == '0';
  } else if (part == Part::kInteger) {
    if (section.integer_digits++ == 0) section.integer_hash = c == '#';
    section.integer_zeros += c == '0';
  } else if (c == '0') {
    section.fraction_zeros += 1 + section.fraction_optional;
    section.fraction_optional = section.fraction_spaces = 0;
  } else {
    ++section.fraction_optional;
    section.fraction_spaces += c == '?';
  }
}

bool StartsExponent(std::string_view format, std::size_t i) {
  return (format[i] == 'E' || format[i] == 'e') && i + 1 < format.size() &&
         (format[i + 1] == '+' || format[i + 1] == '-');
}

Section ReadSection(std::string_view format) {
  Section section;
  Part part = Part::kInteger;
  // Commas after a placeholder, not yet known to be grouping (a placeholder of the integer part
  // follows) or scaling (the number's digits end after them).
  int pending_commas = 0;
  auto literal = [&](std::string_view text) {
    (section.has_digits ? section.suffix : section.prefix).append(text);
  };
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (IsDigitPlaceholder(c)) {
      if (pending_commas > 0 && part == Part::kInteger) section.grouping = true;
      pending_commas = 0;
      section.suffix.clear();
      section.has_digits = true;
      AddPlaceholder(section, part, c);
    } else if (c == ',' && section.has_digits && part != Part::kExponent) {
      ++pending_commas;
    } else if (c == '.' && part == Part::kInteger) {
      part = Part::kFraction;
      section.has_point = true;
      section.scale_thousands += pending_commas;
      pending_commas = 0;
    } else if (std::string text; ReadLiteral(format, i, text)) {
      literal(text);
    } else if (part != Part::kExponent && StartsExponent(format, i)) {
      section.exponent = c;
      section.exponent_plus = format[++i] == '+';
      section.scale_thousands += pending_commas;
      pending_commas = 0;
      part = Part::kExponent;
    } else {
      section.percent |= c == '%';
      section.text |= c == '@';
      literal(std::string_view(&format[i], 1));
    }
  }
  section.scale_thousands += pending_commas;
  return section;
}

// The characters of a column of the standard width, which General fills.
constexpr int kGeneralWidth = 11;

// The significant digits the spreadsheet keeps of a number.
constexpr int kKeptDigits = 15;

// A number's magnitude as significant digits d1d2d3... (no trailing zeros) standing for
// d1.d2d3... x 10^exponent; no digits for zero.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// The magnitude written with `precision` digits after the first, rounded to nearest.
Decimal Written(double value, int precision) {
  // A double has at most 767 significant digits.
  char text[800];
  const auto end = std::to_chars(text, text + sizeof text, std::fabs(value),
                                 std::chars_format::scientific, precision)
                       .ptr;
  const std::string_view written(text, end - text);
  const std::size_t mark = written.find('e');
  Decimal decimal;
  for (const char c : written.substr(0, mark))
    if (c != '.') decimal.digits += c;
  decimal.digits.erase(decimal.digits.find_last_not_of('0') + 1);
  std::from_chars(written.data() + mark + (written[mark + 1] == '+' ? 2 : 1), end,
                  decimal.exponent);
  return decimal;
}

// Rounded to `keep` significant digits, halves away from zero as the digits stand.
Decimal Rounded(Decimal decimal, int keep) {
  if (keep < 0) return {};
  if (static_cast<int>(decimal.digits.size()) <= keep) return decimal;
  const bool up = decimal.digits[keep] >= '5';
  decimal.digits.resize(keep);
  if (up) {
    int at = keep - 1;
    for (; at >= 0 && decimal.digits[at] == '9'; --at) decimal.digits[at] = '0';
    if (at >= 0) {
      ++decimal.digits[at];
    } else {
      decimal.digits.insert(decimal.digits.begin(), '1');
      ++decimal.exponent;
    }
  }
  decimal.digits.erase(decimal.digits.find_last_not_of('0') + 1);
  return decimal;
}

// The magnitude as the spreadsheet keeps it: rounded to 15 significant digits, halves away from
// zero. One more digit decides, unless it is a 5 that may stand for a half exactly: then every
// digit of the double does.
Decimal DecimalOf(double value) {
  const Decimal near = Written(value, kKeptDigits);
  const bool maybe_half =
      static_cast<int>(near.digits.size()) == kKeptDigits + 1 && near.digits.back() == '5';
  return Rounded(maybe_half ? Written(value, 770) : near, kKeptDigits);
}

// The digit at 10^place.
char DigitAt(const Decimal& decimal, int place) {
  const int index = decimal.exponent - place;
  return index >= 0 && index < static_cast<int>(decimal.digits.size()) ? decimal.digits[index]
                                                                       : '0';
}

std::string Grouped(const std::string& digits) {
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

// The magnitude as the section's digits, point and fraction: the kept digits rounded to the
// section's decimals, halves away from zero, so that no digit shows that the number lacks.
std::string Digits(Decimal magnitude, const Section& section) {
  const int decimals = section.fraction_zeros + section.fraction_optional;
  magnitude = Rounded(magnitude, magnitude.exponent + decimals + 1);
  std::string integer;
  for (int place = std::max(magnitude.exponent, 0); place >= 0; --place)
    integer += DigitAt(magnitude, place);
  std::string fraction;
  for (int place = -1; place >= -decimals; --place) fraction += DigitAt(magnitude, place);

  if (integer == "0" && section.integer_zeros == 0) integer.clear();
  if (static_cast<int>(integer.size()) < section.integer_zeros)
    integer.insert(0, section.integer_zeros - integer.size(), '0');
  if (section.grouping) integer = Grouped(integer);

  std::size_t keep = fraction.size();
  while (keep > static_cast<std::size_t>(section.fraction_zeros) && fraction[keep - 1] == '0')
    --keep;
  const std::size_t dropped = fraction.size() - keep;
  fraction.resize(keep);
  const std::size_t blanks = std::min<std::size_t>(dropped, section.fraction_spaces);
  fraction.append(blanks, ' ');
  return section.has_point ? integer + "." + fraction : integer;
}

// The greatest multiple of `step` (positive) not above `value`.
int FloorToMultiple(int value, int step) {
  return value >= 0 ? value / step * step : -((-value + step - 1) / step) * step;
}

// The magnitude in the section's scientific form: the mantissa through its integer and fraction
// placeholders, then the exponent with its sign and at least as many digits as its "0". With "#"
// leading the integer part (the engineering form "##0.0E+0") the exponent is a multiple of the
// integer placeholders; otherwise the mantissa shows one integer digit for each of them.
std::string ScientificDigits(Decimal magnitude, const Section& section) {
  const int decimals = section.fraction_zeros + section.fraction_optional;
  const int integer_digits = std::max(section.integer_digits, 1);
  int shown_exponent = 0;
  if (!magnitude.digits.empty()) {
    // Rounding to the digits shown may carry into a new leading digit: the exponent is then
    // chosen once more for the rounded number, which the second rounding leaves as it is.
    for (int pass = 0; pass < 2; ++pass) {
      const int exponent = magnitude.exponent;
      shown_exponent = section.integer_hash ? FloorToMultiple(exponent, integer_digits)
                                            : exponent - (integer_digits - 1);
      magnitude = Rounded(magnitude, exponent - shown_exponent + 1 + decimals);
      if (magnitude.exponent == exponent) break;
    }
    magnitude.exponent -= shown_exponent;
  }
  std::string exponent = std::to_string(std::abs(shown_exponent));
  if (static_cast<int>(exponent.size()) < section.exponent_zeros)
    exponent.insert(0, section.exponent_zeros - exponent.size(), '0');
  const char* sign = shown_exponent < 0 ? "-" : section.exponent_plus ? "+" : "";
  return Digits(magnitude, section) + section.exponent + sign + exponent;
}

// How many significant digits the number shows in digits within `width` characters; 0 when its
// integer part does not fit or a fraction shows none of its digits.
int FixedDigits(int exponent, int width) {
  if (exponent >= width) return 0;
  if (exponent >= 0) return std::max(exponent + 1, width - 1);  // the point and a fraction
  return std::max(width - 1 + exponent, 0);  // after "0." and the zeros before the first digit
}

// How many significant digits the scientific form shows within `width` characters.
int ScientificDigits(int exponent, int width) {
  const int exponent_size = std::abs(exponent) >= 100 ? 5 : 4;  // "E+12", "E-100"
  return std::max(width - exponent_size - 1, 1);                 // "d.ddd"
}

std::string FixedText(const Decimal& decimal) {
  const std::string& digits = decimal.digits;
  if (decimal.exponent < 0) return "0." + std::string(-decimal.exponent - 1, '0') + digits;
  const std::size_t integer = decimal.exponent + 1;
  if (digits.size() <= integer) return digits + std::string(integer - digits.size(), '0');
  return digits.substr(0, integer) + "." + digits.substr(integer);
}

std::string ScientificText(const Decimal& decimal) {
  std::string text = decimal.digits.substr(0, 1);
  if (decimal.digits.size() > 1) text += "." + decimal.digits.substr(1);
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "E%c%02d", decimal.exponent < 0 ? '-' : '+',
                std::abs(decimal.exponent));
  return text + exponent;
}

}  // namespace

std::string FormatNumber(double value, std::string_view format, std::size_t limit) {
  limit = std::min(limit, kMaxShownText);
  const std::vector<std::string_view> sections = SplitSections(format);
  std::string_view chosen = sections[0];
  bool sign = value < 0;
  if (value < 0 && sections.size() > 1) {
    chosen = sections[1];
    sign = false;
  } else if (value == 0 && sections.size() > 2) {
    chosen = sections[2];
  }
  const Section section = ReadSection(chosen);
  if (chosen.empty() && sections.size() > 1) return "";
  if (chosen.empty() || chosen == "General" || section.text || !std::isfinite(value))
    return GeneralNumber(value);

  Decimal magnitude = DecimalOf(value);
  if (!magnitude.digits.empty())
    magnitude.exponent += (section.percent ? 2 : 0) - 3 * section.scale_thousands;
  const std::string digits = !section.has_digits ? ""
                             : section.exponent ? ScientificDigits(magnitude, section)
                                                : Digits(magnitude, section);
  // A number rounded to zeros shows no sign.
  if (digits.find_first_not_of("0.,") == std::string::npos) sign = false;
  // Each part is no longer than the format: only their sum needs the bound.
  return ((sign ? "-" : "") + section.prefix + digits + section.suffix).substr(0, limit);
}

std::string FormatText(std::string_view text, std::string_view format, std::size_t limit) {
  limit = std::min(limit, kMaxShownText);
  const std::vector<std::string_view> sections = SplitSections(format);
  const std::string_view chosen = sections.size() > 3 ? sections[3] : sections[0];
  // Every "@" stands for the text; whatever else the section holds is shown as it stands.
  std::string shown;
  bool has_text = false;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    if (ReadLiteral(chosen, i, shown)) continue;
    if (chosen[i] == '@') {
      shown.append(text.substr(0, limit - std::min(shown.size(), limit)));
      has_text = true;
    } else {
      shown += chosen[i];
    }
  }
  if (!has_text) shown = text.substr(0, limit);
  // Literals, as long as the format at most, may have passed the bound.
  shown.resize(std::min(shown.size(), limit));
  return shown;
}

std::string GeneralNumber(double value) {
  if (!std::isfinite(value)) return ole::FormatDouble(value);
  if (value == 0) return "0";
  const Decimal decimal = DecimalOf(value);
  const std::string sign = value < 0 ? "-" : "";
  const int width = kGeneralWidth - static_cast<int>(sign.size());
  const int fixed_digits = FixedDigits(decimal.exponent, width);
  const int scientific_digits = ScientificDigits(decimal.exponent, width);
  const Decimal scientific = Rounded(decimal, scientific_digits);
  // Digits while they fit and show as much of the number as the scientific form would, each
  // rounded to what it shows before they are compared.
  if (fixed_digits > 0) {
    const Decimal fixed = Rounded(decimal, fixed_digits);
    if (fixed.exponent < width && fixed.digits.size() >= scientific.digits.size())
      return sign + FixedText(fixed);
  }
  return sign + ScientificText(scientific);
}

std::string DisplayedText(const Cell& cell, std::size_t limit) {
  switch (cell.value.Vt()) {
    case ole::VT_R8: return FormatNumber(cell.value.AsR8(), cell.number_format, limit);
    case ole::VT_BSTR: return FormatText(cell.value.Text(), cell.number_format, limit);
    default: return ShownText(cell.value).substr(0, limit);
  }
}

}  // namespace excel

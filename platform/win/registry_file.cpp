/*
 * Turns a registry tree into text and back. Formatting walks each hive depth first, writing a
 * key's line, then its values, then its subkeys, and gives up once the text passes the size bound.
 * Parsing goes line by line: a key line walks down from its hive's root and sets the current key,
 * which receives the value lines that follow. The tree being built reaches the caller only after
 * the last line has passed.
 */
#include "win/registry_file.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <utility>

#include "win/registry.h"

namespace win {

namespace {

constexpr std::string_view kText = "sz:";
constexpr std::string_view kNumber = "dword:";

bool NeedsEscape(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte >= 0x7F || c == '%' || c == '"';
}

// Keeps the file plain ASCII: control bytes, bytes above 126, '%' and '"' become %HH.
std::string Escape(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    if (NeedsEscape(c)) {
      // The unsigned byte keeps the shift within 0 to 15; where char is signed, 0xE9 would be
      // negative and index outside kHex. Here it becomes "%E9".
      const auto byte = static_cast<unsigned char>(c);
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0x0F];
    } else {
      escaped += c;
    }
  }
  return escaped;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// On false, `out` holds whatever was decoded before the bad escape, so callers must not use it.
bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must be present: in "a%4" the '%' is at 1 and the size is 3, so 3 >= 3 refuses
    // it, while "a%41" passes and gives "aA".
    if (i + 2 >= text.size()) return false;
    const int high = HexDigit(text[i + 1]);
    const int low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

void FormatValue(const RegistryValue& value, std::string& out) {
  // An empty name becomes a bare @, which ParseValueName reads back as the empty name.
  out += value.name.empty() ? "@" : "\"" + Escape(value.name) + "\"";
  out += '=';
  if (value.type == REG_DWORD) {
    std::uint32_t number = 0;
    // The data is the number's four bytes in the machine's own order. The copy does not look at
    // the size, so a REG_DWORD value must hold at least four bytes by the time it gets here.
    std::memcpy(&number, value.data.data(), sizeof number);
    out += std::string(kNumber) + std::to_string(number);
  } else {
    // Every type but REG_DWORD is written as text, and reads back as REG_SZ.
    out += std::string(kText) + "\"" + Escape(value.data) + "\"";
  }
  out += '\n';
}

// False as soon as the text passes the file's bound: deep paths repeat on every key line, so a
// tree that fits in memory may format to far more than a file may hold.
bool FormatKey(const std::string& path, const RegistryKey& key, std::string& out) {
  out += "[" + path + "]\n";
  for (const RegistryValue& value : key.values()) FormatValue(value, out);
  if (out.size() > kMaxRegistryFileBytes) return false;
  for (const auto& [folded, subkey] : key.subkeys()) {
    // Only the new name is escaped: `path` already is, and a second pass would turn its '%' into
    // "%25".
    if (!FormatKey(path + "\\" + Escape(subkey.name()), subkey, out)) return false;
  }
  return true;
}

// Reads one file line by line into a tree of its own, so that a fault leaves the caller's alone.
class Parser {
public:
  bool Run(std::string_view text, RegistryTree& tree, std::string& problem);

private:
  bool ParseLine(std::string_view line);
  bool ParseKeyLine(std::string_view line);
  bool ParseValueLine(std::string_view line);
  bool ParseValueName(std::string_view& line, std::string& name);
  bool ParseValueData(std::string_view data, RegistryValue& value);
  bool Fail(std::string_view what);

  RegistryTree tree_;
  // The key that value lines go to, null until the first key line. It points into tree_ and stays
  // valid as keys are added, because a std::map does not move its elements.
  RegistryKey* key_ = nullptr;
  std::size_t keys_ = 0;  // made so far, missing parents included
  std::size_t line_number_ = 0;
  std::string problem_;
};

bool Parser::Run(std::string_view text, RegistryTree& tree, std::string& problem) {
  if (text.size() > kMaxRegistryFileBytes) {
    problem = "the file is larger than " + std::to_string(kMaxRegistryFileBytes) + " bytes";
    return false;
  }
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack its newline; then `end` is npos, `line` took all that was left and
    // the loop ends here.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Accepts files with CRLF line ends; otherwise the header comparison and the checks for a
    // closing ']' or quote would fail.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++line_number_;
    if (!ParseLine(line)) {
      problem = problem_;
      return false;
    }
  }
  // Only an empty text gets here without a line counted, so the header check in ParseLine never
  // ran.
  if (line_number_ == 0) {
    problem = "the file is empty";
    return false;
  }
  tree = std::move(tree_);
  return true;
}

bool Parser::ParseLine(std::string_view line) {
  // The header must match exactly and come first, so not even a blank line or a '#' line may stand
  // before it.
  if (line_number_ == 1) {
    return line == kRegistryFileHeader || Fail("the first line is not \"ZVXL registry 1\"");
  }
  if (line.empty() || line.front() == '#') return true;
  if (line.front() == '[') return ParseKeyLine(line);
  if (line.front() == '@' || line.front() == '"') return ParseValueLine(line);
  return Fail("neither a key nor a value");
}

bool Parser::ParseKeyLine(std::string_view line) {
  if (line.size() < 2 || line.back() != ']') return Fail("a key line must end with ']'");
  std::optional<RegistryPath> path = ParseRegistryPath(line.substr(1, line.size() - 2));
  if (!path) return Fail("not a key path below a hive");
  if (path->names.size() > kMaxRegistryDepth) return Fail("the key lies too deep");
  // A line that names just a hive has no key names, so the loop is skipped and the root itself
  // becomes the current key. FormatKey writes such a line for each hive.
  key_ = &tree_.Root(path->hive);
  for (const std::string& escaped : path->names) {
    std::string name;
    if (!Unescape(escaped, name)) return Fail("a bad %-escape in a key name");
    // The path was split before its names were decoded, so "%5C" does not divide a key but puts a
    // backslash inside a name. That is refused, as paths could not tell it from a separator.
    if (name.empty() || name.size() > kMaxKeyNameBytes || name.find('\\') != std::string::npos) {
      return Fail("a key name must have 1 to 255 bytes and no backslash");
    }
    // Only a missing key is counted, and before it is made: "A\B" followed by "A\C" counts three,
    // for A, B and C. A refusal halfway leaves new parents in tree_, which Run then does not hand
    // over.
    if (!key_->FindSubkey(name) && ++keys_ > kMaxRegistryKeys) {
      return Fail("the key lines make more than " + std::to_string(kMaxRegistryKeys) + " keys");
    }
    key_ = &key_->ProvideSubkey(name);
  }
  return true;
}

bool Parser::ParseValueLine(std::string_view line) {
  if (!key_) return Fail("a value before the first key");
  RegistryValue value;
  if (!ParseValueName(line, value.name)) return false;
  if (line.empty() || line.front() != '=') return Fail("'=' expected after the value name");
  if (!ParseValueData(line.substr(1), value)) return false;
  // SetValue would quietly overwrite the earlier value, so the duplicate has to be caught first.
  if (key_->FindValue(value.name)) return Fail("a value listed twice");
  key_->SetValue(value.name, value.type, std::move(value.data));
  return true;
}

// Cuts the name off the front of `line`, so that on success the caller finds the '=' at its start.
bool Parser::ParseValueName(std::string_view& line, std::string& name) {
  if (line.front() == '@') {
    line.remove_prefix(1);
    name.clear();
    return true;
  }
  // The first quote after the opening one ends the name, since a quote within a name is written as
  // "%22".
  const std::size_t close = line.find('"', 1);
  if (close == std::string_view::npos) return Fail("the value name has no closing quote");
  if (!Unescape(line.substr(1, close - 1), name)) return Fail("a bad %-escape in a value name");
  if (name.size() > kMaxValueNameBytes) return Fail("the value name is too long");
  line.remove_prefix(close + 1);
  return true;
}

bool Parser::ParseValueData(std::string_view data, RegistryValue& value) {
  if (data.starts_with(kNumber)) {
    data.remove_prefix(kNumber.size());
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(data.data(), data.data() + data.size(), number);
    // from_chars stops at the first character that does not fit, so "12x" parses as 12 and only
    // the test of `end` refuses it. 4294967296 fails through `error` as out of range.
    if (data.empty() || error != std::errc() || end != data.data() + data.size()) {
      return Fail("a number value must be a decimal from 0 to 4294967295");
    }
    value.type = REG_DWORD;
    value.data.assign(reinterpret_cast<const char*>(&number), sizeof number);
    return true;
  }
  if (data.starts_with(kText)) {
    data.remove_prefix(kText.size());
    // Without the size test a lone quote would count as both the opening and the closing one, and
    // size() - 2 would wrap around.
    if (data.size() < 2 || data.front() != '"' || data.back() != '"' ||
        data.substr(1, data.size() - 2).find('"') != std::string_view::npos) {
      return Fail("a text value must be one quoted string");
    }
    if (!Unescape(data.substr(1, data.size() - 2), value.data)) {
      return Fail("a bad %-escape in a text value");
    }
    // The limit applies to the decoded bytes, so "%41" counts as one.
    if (value.data.size() > kMaxValueDataBytes) return Fail("the text value is too long");
    value.type = REG_SZ;
    return true;
  }
  return Fail("unknown value type");
}

// Answers false so that a check can record its fault and return in one expression.
bool Parser::Fail(std::string_view what) {
  problem_ = "line " + std::to_string(line_number_) + ": " + std::string(what);
  return false;
}

}  // namespace

std::optional<std::string> FormatRegistryFile(const RegistryTree& tree) {
  std::string out = std::string(kRegistryFileHeader) + "\n";
  for (std::size_t hive = 0; hive < kRegistryHiveCount; ++hive) {
    // The cast needs RegistryHive's values to run from 0 without gaps.
    const auto which = static_cast<RegistryHive>(hive);
    if (!FormatKey(RegistryHiveName(which), tree.Root(which), out)) return std::nullopt;
  }
  return out;
}

bool ParseRegistryFile(std::string_view text, RegistryTree& tree, std::string& problem) {
  return Parser().Run(text, tree, problem);
}

}  // namespace win

#include "win/profile.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "win/home.h"
#include "win/last_error.h"
#include "win/ascii_case.h"

namespace win {

namespace {

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// A line as read, without the CR of a CR LF end; lines keep their CR so that a rewrite keeps
// every byte of the lines it does not change.
std::string_view Content(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The name of a "[section]" line; a missing ']' is tolerated as the platform tolerates it.
std::optional<std::string_view> SectionOf(std::string_view line) {
  line = Trim(Content(line));
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  return Trim(line.substr(0, line.find(']')));
}

struct Entry {
  std::string_view key;
  std::string_view value;
};

// The key and value of a "key=value" line; comments and lines without '=' hold none.
std::optional<Entry> EntryOf(std::string_view line) {
  line = Trim(Content(line));
  const std::size_t equals = line.find('=');
  if (line.empty() || line.front() == ';' || equals == std::string_view::npos) return std::nullopt;
  const std::string_view key = Trim(line.substr(0, equals));
  if (key.empty()) return std::nullopt;
  return Entry{key, Trim(line.substr(equals + 1))};
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// The platform looks for a bare file name in its own folder; the home folder stands for it, and
// its files are opened and replaced as every home file is, without following links.
bool InHome(const char* file) { return !std::strchr(file, '/'); }

std::uint32_t OpenProfile(const char* file, UniqueFd& opened) {
  if (InHome(file)) return OpenHomeFile(file, HomeFileMode::kRead, opened);
  opened = UniqueFd(::open(file, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  return opened ? ERROR_SUCCESS : StatusFromErrno(errno);
}

std::uint32_t ReplaceProfile(const char* file, std::string_view text) {
  return InHome(file) ? WriteHomeFileAtomically(file, text) : WriteFileAtomically(file, text);
}

// A profile file as lines, so that a rewrite changes only the lines it must.
class ProfileDocument {
public:
  // A missing file loads as an empty document.
  std::uint32_t Load(const char* file);
  std::string Text() const;

  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  std::vector<std::string> SectionNames() const;
  std::vector<std::string> KeyNames(std::string_view section) const;

  void Set(std::string_view section, std::string_view key, std::string_view value);
  void RemoveKey(std::string_view section, std::string_view key);
  void RemoveSection(std::string_view section);

private:
  // Calls `visit(index, entry)` for every entry of the sections named `section`.
  template <typename Visit>
  void ForEachEntry(std::string_view section, Visit visit) const;
  // The index past the last non-blank line of the first section named `section`, or npos.
  std::size_t EndOfSection(std::string_view section) const;
  // A new line in the file's line ends.
  std::string NewLine(std::string text) const { return crlf_ ? text + '\r' : text; }

  std::vector<std::string> lines_;  // without their LF
  bool crlf_ = false;
};

std::uint32_t ProfileDocument::Load(const char* name) {
  UniqueFd file;
  if (const std::uint32_t status = OpenProfile(name, file)) {
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
  }
  std::string text;
  if (const std::uint32_t status = ReadWholeFile(file.get(), kMaxProfileFileBytes, text)) {
    return status;
  }
  const std::size_t first_end = text.find('\n');
  crlf_ = first_end != std::string::npos && first_end > 0 && text[first_end - 1] == '\r';
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    lines_.emplace_back(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  return ERROR_SUCCESS;
}

std::string ProfileDocument::Text() const {
  std::string text;
  for (const std::string& line : lines_) text += line + '\n';
  return text;
}

template <typename Visit>
void ProfileDocument::ForEachEntry(std::string_view section, Visit visit) const {
  bool inside = false;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (const std::optional<std::string_view> name = SectionOf(lines_[i])) {
      inside = SameName(*name, section);
    } else if (inside) {
      if (const std::optional<Entry> entry = EntryOf(lines_[i])) visit(i, *entry);
    }
  }
}

std::optional<std::string> ProfileDocument::Find(std::string_view section,
                                                 std::string_view key) const {
  std::optional<std::string> found;
  ForEachEntry(section, [&](std::size_t, const Entry& entry) {
    if (!found && SameName(entry.key, key)) found = std::string(Unquote(entry.value));
  });
  return found;
}

std::vector<std::string> ProfileDocument::SectionNames() const {
  std::vector<std::string> names;
  for (const std::string& line : lines_) {
    if (const std::optional<std::string_view> name = SectionOf(line)) names.emplace_back(*name);
  }
  return names;
}

std::vector<std::string> ProfileDocument::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  ForEachEntry(section, [&](std::size_t, const Entry& entry) { names.emplace_back(entry.key); });
  return names;
}

std::size_t ProfileDocument::EndOfSection(std::string_view section) const {
  std::size_t end = std::string::npos;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (const std::optional<std::string_view> name = SectionOf(lines_[i])) {
      if (end != std::string::npos) break;
      if (SameName(*name, section)) end = i + 1;
    } else if (end != std::string::npos && !Trim(Content(lines_[i])).empty()) {
      end = i + 1;
    }
  }
  return end;
}

void ProfileDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  std::optional<std::size_t> existing;
  ForEachEntry(section, [&](std::size_t index, const Entry& entry) {
    if (!existing && SameName(entry.key, key)) existing = index;
  });
  if (existing) {
    // The key keeps the spelling the file gave it, the line its own end.
    std::string& line = lines_[*existing];
    const bool cr = line.ends_with('\r');
    line = std::string(EntryOf(line)->key) + "=" + std::string(value) + (cr ? "\r" : "");
    return;
  }
  const std::string line = NewLine(std::string(key) + "=" + std::string(value));
  if (const std::size_t end = EndOfSection(section); end != std::string::npos) {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(end), line);
    return;
  }
  if (!lines_.empty() && !Trim(Content(lines_.back())).empty()) lines_.push_back(NewLine(""));
  lines_.push_back(NewLine("[" + std::string(section) + "]"));
  lines_.push_back(line);
}

void ProfileDocument::RemoveKey(std::string_view section, std::string_view key) {
  std::vector<std::size_t> doomed;
  ForEachEntry(section, [&](std::size_t index, const Entry& entry) {
    if (SameName(entry.key, key)) doomed.push_back(index);
  });
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*it));
  }
}

void ProfileDocument::RemoveSection(std::string_view section) {
  std::vector<std::string> kept;
  bool inside = false;
  for (std::string& line : lines_) {
    if (const std::optional<std::string_view> name = SectionOf(line)) {
      inside = SameName(*name, section);
    }
    if (!inside) kept.push_back(std::move(line));
  }
  lines_ = std::move(kept);
}

// The document of `file`; empty when there is none, or it is missing or cannot be read.
ProfileDocument Read(const char* file) {
  if (!file) return {};
  ProfileDocument document;
  if (document.Load(file) != ERROR_SUCCESS) return {};
  return document;
}

std::uint32_t CopyText(std::string_view text, char* buffer, std::uint32_t size) {
  const std::size_t count = std::min<std::size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), count);
  buffer[count] = 0;
  return static_cast<std::uint32_t>(count);
}

// Names each followed by a NUL, then one more NUL; cut to fit, as the platform cuts them.
std::uint32_t CopyNames(const std::vector<std::string>& names, char* buffer, std::uint32_t size) {
  std::string list;
  for (const std::string& name : names) list += name + '\0';
  if (list.size() + 1 <= size) {
    std::memcpy(buffer, list.data(), list.size());
    buffer[list.size()] = 0;
    return static_cast<std::uint32_t>(list.size());
  }
  if (size < 2) {
    buffer[0] = 0;
    return 0;
  }
  std::memcpy(buffer, list.data(), size - 2);
  buffer[size - 2] = 0;
  buffer[size - 1] = 0;
  return size - 2;
}

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// A name that reads back as itself: not empty, no line break, no outer blanks.
bool PlainName(std::string_view name) {
  return !name.empty() && !HasLineBreak(name) && Trim(name) == name;
}

// Names and values that would change the file's line structure, or that would not read back
// (a key taken for a section or a comment, outer blanks), are refused as the platform refuses
// them.
bool Writable(const char* section, const char* key, const char* value) {
  if (!PlainName(section) || std::strchr(section, ']')) return false;
  if (key && (!PlainName(key) || std::strchr(key, '=') || key[0] == '[' || key[0] == ';'))
    return false;
  return !value || !HasLineBreak(value);
}

bool Fail(std::uint32_t status) {
  SetLastError(status);
  return false;
}

}  // namespace

std::uint32_t GetPrivateProfileString(const char* section, const char* key, const char* fallback,
                                      char* buffer, std::uint32_t size, const char* file) {
  if (!buffer || size == 0) return 0;
  const ProfileDocument document = Read(file);
  SetLastError(ERROR_SUCCESS);
  if (!section) return CopyNames(document.SectionNames(), buffer, size);
  if (!key) return CopyNames(document.KeyNames(section), buffer, size);
  if (const std::optional<std::string> value = document.Find(section, key)) {
    return CopyText(*value, buffer, size);
  }
  SetLastError(ERROR_FILE_NOT_FOUND);
  std::string_view text = fallback ? fallback : "";
  text = text.substr(0, text.find_last_not_of(' ') + 1);
  return CopyText(text, buffer, size);
}

std::uint32_t GetPrivateProfileInt(const char* section, const char* key, std::int32_t fallback,
                                   const char* file) {
  if (!section || !key) return static_cast<std::uint32_t>(fallback);
  const std::optional<std::string> value = Read(file).Find(section, key);
  if (!value) return static_cast<std::uint32_t>(fallback);
  std::string_view digits = *value;
  const bool negative = digits.starts_with('-');
  if (negative) digits.remove_prefix(1);
  std::uint32_t number = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') break;
    number = number * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return negative ? 0u - number : number;
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file) {
  if (!section || !file || !Writable(section, key, value)) return Fail(ERROR_INVALID_PARAMETER);
  ProfileDocument document;
  if (const std::uint32_t status = document.Load(file)) return Fail(status);
  const std::string before = document.Text();
  if (!key) {
    document.RemoveSection(section);
  } else if (!value) {
    document.RemoveKey(section, key);
  } else {
    document.Set(section, key, value);
  }
  const std::string after = document.Text();
  if (after == before) return true;
  if (const std::uint32_t status = ReplaceProfile(file, after)) return Fail(status);
  return true;
}

std::string ReadProfileText(const std::string& file, std::string_view section, std::string_view key,
                            std::string_view fallback) {
  const std::optional<std::string> value = Read(file.c_str()).Find(section, key);
  return value ? *value : std::string(fallback);
}

std::vector<std::string> ProfileSectionNames(const std::string& file) {
  return Read(file.c_str()).SectionNames();
}

std::vector<std::string> ProfileKeyNames(const std::string& file, std::string_view section) {
  return Read(file.c_str()).KeyNames(section);
}

}  // namespace win

/*
 * Turns a drill list into target objects and fetches the link that leads from a cell to one of
 * them. The factory splits the list into entries and picks a class by type; the shared constructor
 * then parses the entry's fields and builds the property lines. Later SetLinkInfo asks the data
 * server for the link and CLinkInfo takes its text apart. The listed identifier is kept beside the
 * current one because the server knows only the former.
 */
#include "drillthrough/drill_target.h"

#include "drillthrough/cube_target.h"
#include "drillthrough/desktop_report_target.h"
#include "drillthrough/dt_module.h"
#include "drillthrough/path_parts.h"
#include "drillthrough/report_writer_target.h"
#include "win/string_table.h"
#include "zvds/zvds.h"

namespace {

constexpr char kFieldSeparator = '\x1C';
constexpr char kEntrySeparator = '\x1E';
// First-try sizes; SetLinkInfo enlarges a buffer when the server reports a longer text.
constexpr std::uint16_t kLinkBufferSize = 4096;
constexpr std::uint16_t kInfoBufferSize = 256;

// The leading decimal number of a field (a sign allowed); 0 when there is none.
long LeadingNumber(const std::string& field) {
  // Reads "-12x" as -12 and "x" as 0. Digits stop being taken once the value reaches 1000000, so a
  // long run of digits cannot overflow.
  std::size_t pos = field.empty() || (field[0] != '-' && field[0] != '+') ? 0 : 1;
  long value = 0;
  for (; pos < field.size() && field[pos] >= '0' && field[pos] <= '9' && value < 1000000; ++pos)
    value = value * 10 + (field[pos] - '0');
  return !field.empty() && field[0] == '-' ? -value : value;
}

// Covers more types than the factory builds: 4 and 7 have names but no target class. An unknown
// type gives an empty name.
std::string TypeName(std::uint16_t type) {
  switch (type) {
    case 1: return win::LoadString(IDS_DT_TYPE_REPORT_WRITER);
    case 2: return win::LoadString(IDS_DT_TYPE_DESKTOP_REPORT);
    case 3: return win::LoadString(IDS_DT_TYPE_CUBE);
    case 4: return win::LoadString(IDS_DT_TYPE_MACRO);
    case 6: return win::LoadString(IDS_DT_TYPE_LINKED_PARTITION);
    case 7: return win::LoadString(IDS_DT_TYPE_EXTERNAL);
    default: return {};
  }
}

std::string ScopeName(std::uint16_t scope) {
  switch (scope) {
    case 1: return win::LoadString(IDS_DT_SCOPE_CUBE);
    case 2: return win::LoadString(IDS_DT_SCOPE_MEASURE);
    case 3: return win::LoadString(IDS_DT_SCOPE_CELL);
    default: return {};
  }
}

// The field that starts at `pos`, and `pos` moved past its separator (npos at the end).
std::string NextField(const std::string& entry, std::size_t& pos) {
  // For "3", separator, "1" the first call answers "3" and moves to the "1"; the second answers
  // "1" and sets npos, after which each call answers an empty field. A separator at the very end
  // still leaves one empty field to read.
  if (pos == std::string::npos) return {};
  const std::size_t end = entry.find(kFieldSeparator, pos);
  std::string field = entry.substr(pos, end == std::string::npos ? end : end - pos);
  pos = end == std::string::npos ? end : end + 1;
  return field;
}

}  // namespace

CLinkInfo::CLinkInfo(const std::string& link, const std::string& info,
                     const CDrillThroughPreferences* preferences)
    : second_extra_(info) {
  // Everything before the first line feed names the target and the rest is the context. Without a
  // line feed the whole link is context.
  const std::size_t feed = link.find('\n');
  std::string first_line = feed == std::string::npos ? std::string() : link.substr(0, feed);
  drill_context_ = feed == std::string::npos ? link : link.substr(feed + 1);
  // The folder is replaced before the tab is looked for, so an extra after the tab passes through
  // CPathParts together with the path.
  if (preferences && preferences->GetReplaceDefaultTargetLocation() &&
      !preferences->GetTargetLocationPath().empty() && first_line.find(';') == std::string::npos)
    first_line = WithSeparator(preferences->GetTargetLocationPath()) +
                 CPathParts(first_line).NameAndExtension();
  // With no tab, substr up to npos takes the whole line as the target and the extra stays empty.
  const std::size_t tab = first_line.find('\t');
  target_ = first_line.substr(0, tab);
  if (tab != std::string::npos) first_extra_ = first_line.substr(tab + 1);
}

CDrillTarget::CDrillTarget(const std::string& entry, std::uint16_t connection,
                           CDrillThroughSvr* server, CDrillThroughPreferences* preferences)
    : server_(server), preferences_(preferences), connection_(connection) {
  // The fields must be read in this order, as each NextField call moves pos on.
  std::size_t pos = 0;
  type_ = static_cast<std::uint16_t>(LeadingNumber(NextField(entry, pos)));
  scope_ = static_cast<std::uint16_t>(LeadingNumber(NextField(entry, pos)));
  identifier_ = NextField(entry, pos);
  listed_identifier_ = identifier_;
  // An entry that ends with its identifier gets no description and no property lines, not even
  // Type and Scope.
  if (pos == std::string::npos) return;
  if (pos < entry.size() && entry[pos] == kFieldSeparator)
    ++pos;  // an empty description
  else
    description_ = NextField(entry, pos);
  if (pos != std::string::npos) SetProperties(entry.substr(pos));
}

CDrillTarget::~CDrillTarget() = default;

void CDrillTarget::SetProperties(const std::string& text) {
  // Lines already built are kept, so a second call changes nothing.
  if (!properties_.empty()) return;
  win::ModuleStateSwitch module(kDTModule);
  properties_.push_back(win::LoadString(IDS_DT_TYPE) + '\t' + TypeName(type_));
  std::size_t pos = 0;
  // Text without any "=" adds no lines between Type and Scope. In the loop only items closed by a
  // separator count; an unclosed tail is ignored.
  const bool has_items = text.find('=') != std::string::npos;
  for (std::size_t end; has_items && (end = text.find(kFieldSeparator, pos)) != std::string::npos;
       pos = end + 1) {
    const std::string item = text.substr(pos, end - pos);
    // Splitting at the first "=" lets a value contain more of them: "Filter=a=b" becomes
    // "Filter:", a tab and "a=b".
    const std::size_t equals = item.find('=');
    if (equals == std::string::npos) continue;
    std::string name = item.substr(0, equals);
    const std::string value = item.substr(equals + 1);
    if (name.empty() || name.back() != ':') name += ':';
    // Only the Type line exists at this point for the first property, whose value becomes the
    // target's name whatever the property is called.
    if (properties_.size() == 1) name_ = value;
    properties_.push_back(name + '\t' + value);
  }
  properties_.push_back(win::LoadString(IDS_DT_SCOPE) + '\t' + ScopeName(scope_));
}

std::int16_t CDrillTarget::SetLinkInfo(const std::uint32_t* cell_context) {
  // The old link goes first, so after a failure GetLinkInfo answers null, not the link of an
  // earlier cell.
  link_.reset();
  std::uint16_t link_size = kLinkBufferSize;
  std::uint16_t info_size = kInfoBufferSize;
  std::vector<char> link(link_size), info(info_size);
  std::uint16_t link_length = 0;
  std::uint16_t info_length = 0;
  // Captures by reference, so a repeated call sees the enlarged buffers and their new sizes.
  auto ask = [&] {
    return zvdsGetDrillLink(connection_, measure_id_, cell_context, type_,
                            listed_identifier_.c_str(), link_size, link.data(), &link_length,
                            info_size, info.data(), &info_length);
  };
  std::uint16_t status = ask();
  // A reported length of 5000 gives a buffer of 5001 zeroed bytes with 5000 offered to the server,
  // so a zero remains at the end for the conversion to a string.
  if (status != ZVDS_OK && link_length > kLinkBufferSize) {
    link.assign(std::size_t{link_length} + 1, '\0');
    link_size = link_length;
    status = ask();
  }
  // Tested after the link's retry because that call may be the one that reports the longer info
  // text. At most three calls are made.
  if (status != ZVDS_OK && info_length > kInfoBufferSize) {
    info.assign(std::size_t{info_length} + 1, '\0');
    info_size = info_length;
    status = ask();
  }
  if (status == ZVDS_OK) {
    // The data server knows the target by the identifier it listed (the file found may be named
    // otherwise, through a link); the link leads to the file found.
    std::string text = link.data();
    // With "sales.mdc" listed and "D:\cubes\sales.mdc" found, a link starting with "sales.mdc" is
    // rewritten to start with the full path. A link starting otherwise is left alone.
    if (text.starts_with(listed_identifier_))
      text.replace(0, listed_identifier_.size(), identifier_);
    link_ = std::make_unique<CLinkInfo>(text, info.data(), preferences_);
  }
  return static_cast<std::int16_t>(status);
}

// Selects the library's own strings for the lookup; without a server the message is dropped.
void CDrillTarget::ShowMessage(std::uint32_t id) {
  win::ModuleStateSwitch module(kDTModule);
  if (server_) server_->ShowError(win::LoadString(id));
}

std::unique_ptr<CDrillTargetList> CDrillTargetFactory::CreateTargetList(
    const std::string& drill_list, std::uint16_t connection, CDrillThroughSvr* server,
    CDrillThroughPreferences* preferences) {
  auto list = std::make_unique<CDrillTargetList>();
  std::size_t pos = 0;
  while (pos < drill_list.size()) {
    std::size_t end = drill_list.find(kEntrySeparator, pos);
    // The last entry needs no closing separator; pos then passes the list's end and the loop
    // stops.
    if (end == std::string::npos) end = drill_list.size();
    const std::string entry = drill_list.substr(pos, end - pos);
    pos = end + 1;
    if (entry.empty()) continue;
    std::size_t field = 0;
    // The type is read here only to choose the class; the constructor parses the whole entry again
    // from its start.
    switch (LeadingNumber(NextField(entry, field))) {
      case CDrillTarget::kReportWriterReport:
        list->push_back(
            std::make_unique<CReportWriterTarget>(entry, connection, server, preferences));
        break;
      case CDrillTarget::kDesktopReport:
        list->push_back(
            std::make_unique<CDesktopReportTarget>(entry, connection, server, preferences));
        break;
      // Both types share one class, which tells them apart by its stored type.
      case CDrillTarget::kCube:
      case CDrillTarget::kLinkedPartition:
        list->push_back(std::make_unique<CCubeTarget>(entry, connection, server, preferences));
        break;
      default: break;
    }
  }
  return list;
}

/*
 * Keeps the user's preferences in step with the registry and reads the installation's
 * documentation paths and menu links. Sections() is the one table that ties registry names to
 * member fields; loading, saving and deleting all walk it, so a new preference needs a row there.
 * Preferences are read at construction and written by SaveChanges or the destructor when changed_
 * is set. The machine-wide values are read only when asked for: paths are cached once found, while
 * each menu is read a single time, whatever the outcome.
 */
#include "server/automation/server_settings.h"

#include <array>
#include <utility>
#include <vector>

#include "common/text.h"
#include "win/registry.h"

namespace {

using S = CServerSettings;
using Value = S::Value;

// Joins several lambdas into one callable, so that std::visit picks the one that matches the type
// of the member pointer held in a Value.
template <class... Fs>
struct Overloaded : Fs... {
  using Fs::operator()...;
};
// Spelled out for compilers without deduction from aggregate initialisation (the fuzz build's).
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

}  // namespace

// Sheet Preferences are read in one order and written in another; the other sections read and
// write alike.
std::span<const S::Section> CServerSettings::Sections() {
  // The order counts: kSheetSave below picks its entries by position, so a row added or moved here
  // means checking the indexes there.
  static const Value kSheetLoad[] = {
      {IDS_AUTO_LOAD, &S::auto_load_},
      {IDS_AUTO_UPDATE_CATEGORIES, &S::auto_update_categories_},
      {IDS_FORMAT_BORDERS, &S::format_borders_},
      {IDS_INDENT_CATEGORIES, &S::indent_categories_},
      {IDS_FORMAT_MEASURES, &S::format_measures_},
      {IDS_AUTO_SHEET_NAMING, &S::auto_sheet_naming_},
      {IDS_GENERATE_QUERIES, &S::generate_queries_},
      {IDS_MAX_UNDOS, &S::max_undos_},
      {IDS_BOLD_DRILL_CUES, &S::bold_drill_cues_},
      {IDS_SHOW_FILTER_ON_SHEET, &S::show_filter_on_sheet_},
      {IDS_SHOW_FILTER_BAR, &S::show_filter_bar_},
      {IDS_ALERT_BEFORE_OVERWRITE, &S::alert_overwrite_},
      {IDS_WARN_BEFORE_BREAKING_SUBSETS, &S::warn_subsets_},
  };
  // Same values as the load list with the last two exchanged: 12, the subset warning, is written
  // before 11, the overwrite alert. A value missing here would be read but not saved.
  static const Value kSheetSave[] = {
      kSheetLoad[0],  kSheetLoad[1],  kSheetLoad[2],  kSheetLoad[3], kSheetLoad[4],
      kSheetLoad[5],  kSheetLoad[6],  kSheetLoad[7],  kSheetLoad[8], kSheetLoad[9],
      kSheetLoad[10], kSheetLoad[12], kSheetLoad[11],
  };
  static const Value kSuppression[] = {
      {IDS_SUPPRESS_DIVIDE_BY_ZERO, &S::suppress_div_zero_},
      {IDS_SUPPRESS_MISSING_VALUES, &S::suppress_missing_},
      {IDS_SUPPRESS_OVERFLOW_VALUES, &S::suppress_overflow_},
      {IDS_SUPPRESS_ZEROS, &S::suppress_zeros_},
  };
  static const Value kRanking[] = {
      {IDS_HIGHEST_IS_ONE, &S::highest_is_one_},
      {IDS_AUTO_RERANK, &S::auto_rerank_},
      {IDS_SHOW_ALL_ORDINALS, &S::show_all_ordinals_},
      {IDS_ORDINALS_TO_SHOW, &S::ordinals_to_show_},
      {IDS_SORT_ORDINALS_ORDER, &S::sort_ordinals_order_},
  };
  // The false on the last row means that a failed read leaves the registry as it is. Without it, a
  // stored location too long for the read buffer would be replaced by the field's current text.
  static const Value kDrillThrough[] = {
      {IDS_USE_NEW_REPORT_LOC, &S::use_new_report_loc_},
      {IDS_DELETE_LOG, &S::delete_log_},
      {IDS_NEW_REPORT_LOC, &S::new_report_loc_, false},
  };
  static const Value kGrid[] = {
      {IDS_COLUMN_WIDTH, &S::column_width_},
  };
  static const Section kSections[] = {
      {IDS_SECTION_SHEET_PREFERENCES, kSheetLoad, kSheetSave},
      {IDS_SECTION_SUPPRESSION, kSuppression, kSuppression},
      {IDS_SECTION_RANKING, kRanking, kRanking},
      {IDS_SECTION_DRILL_THROUGH, kDrillThrough, kDrillThrough},
      {IDS_SECTION_GRID_PROPERTIES, kGrid, kGrid},
  };
  return kSections;
}

CServerSettings::CServerSettings()
    : section_(std::make_unique<CRegistrySection>(IDS_SECTION_SHEET_PREFERENCES)) {
  // The fields must already hold their defaults here, because loading writes them out for whatever
  // the registry lacks.
  Load();
}

CServerSettings::~CServerSettings() {
  // The last chance to store changes; the result is dropped, as nobody is left to receive it.
  if (changed_) Save();
}

void CServerSettings::Load() {
  win::ModuleStateSwitch module(kServerModule);
  for (const Section& section : Sections()) LoadSection(section);
  // After a load the fields count as stored, so the destructor writes nothing unless changed_ is
  // set later.
  changed_ = false;
}

bool CServerSettings::SaveChanges() {
  // The flag is cleared before saving, so a failed save is reported once and is repeated only
  // after another change.
  if (!std::exchange(changed_, false)) return true;
  return Save();
}

bool CServerSettings::Save() {
  win::ModuleStateSwitch module(kServerModule);
  bool saved = true;
  // SaveSection stands before the && so that it runs for every section; the other way round, one
  // failure would skip all the sections after it.
  for (const Section& section : Sections()) saved = SaveSection(section) && saved;
  return saved;
}

// A section that is not there yet is written whole with the defaults the fields hold.
void CServerSettings::LoadSection(const Section& section) {
  section_->SetSection(section.name);
  if (!section_->OpenForRead()) {
    SaveSection(section);
    return;
  }
  // A value that cannot be read leaves its field as it was, which on the first load is the
  // default. The results are therefore not needed.
  for (const Value& value : section.load) {
    std::visit(
        Overloaded{
            [&](bool S::*f) { section_->ReadBool(value.name, this->*f, value.write_default); },
            [&](std::int32_t S::*f) {
              section_->ReadLong(value.name, this->*f, value.write_default);
            },
            [&](std::string S::*f) {
              section_->ReadText(value.name, this->*f, value.write_default);
            },
        },
        value.field);
  }
}

// Returns false when the key cannot be opened or any value fails, yet still tries the remaining
// values.
bool CServerSettings::SaveSection(const Section& section) {
  section_->SetSection(section.name);
  if (!section_->OpenForWrite()) return false;
  bool saved = true;
  for (const Value& value : section.save) {
    saved = std::visit(Overloaded{
                           [&](bool S::*f) { return section_->WriteBool(value.name, this->*f); },
                           [&](std::int32_t S::*f) {
                             return section_->WriteLong(value.name, this->*f);
                           },
                           [&](std::string S::*f) {
                             return section_->WriteText(value.name, this->*f);
                           },
                       },
                       value.field) &&
            saved;
  }
  return saved;
}

// The object stays usable afterwards: the fields keep their values, and a later load or save names
// its section again before it touches the registry.
void CServerSettings::DeleteUserPreferences() {
  win::ModuleStateSwitch module(kServerModule);
  // Sheet Preferences go with their key; the other sections lose their values one by one first.
  // Grid Properties is deleted by name too: the registry's delete is not recursive, so the
  // version key would otherwise stay behind with it.
  for (const Section& section : Sections()) {
    section_->SetSection(section.name);
    if (section.name != IDS_SECTION_SHEET_PREFERENCES) {
      for (const Value& value : section.load) section_->DeleteValue(value.name);
    }
    // With an empty subkey this also tries the product key, which stays as long as the version key
    // is still below it.
    section_->DeleteSection("");
  }
  // The empty section stands for the version key. With the sections gone it can be deleted, and
  // after it the product key, provided nothing else is stored in them.
  section_->SetSection(std::string());
  section_->DeleteSection("");
  // Otherwise the destructor could write the deleted preferences back.
  changed_ = false;
}

// Reads one text below HKEY_LOCAL_MACHINE. On failure `text` is left untouched, which callers rely
// on when they test for an empty text; a stored empty text counts as read.
bool CServerSettings::ReadMachineText(const std::string& key, const std::string& value,
                                      std::string& text) {
  constexpr std::uint32_t kBytes = 1024;
  win::HKEY machine = nullptr;
  if (win::RegConnectRegistry(nullptr, win::HKEY_LOCAL_MACHINE, &machine) != win::ERROR_SUCCESS)
    return false;
  win::HKEY opened = nullptr;
  bool read = false;
  if (win::RegOpenKeyEx(machine, key.c_str(), 0, win::KEY_READ, &opened) == win::ERROR_SUCCESS) {
    std::vector<std::uint8_t> buffer(kBytes);
    std::uint32_t type = win::REG_NONE;
    std::uint32_t size = kBytes;
    // The call fails when the value with its terminator needs more than the 1024 bytes offered,
    // and a value of another registry type is refused.
    read = win::RegQueryValueEx(opened, value.c_str(), nullptr, &type, buffer.data(), &size) ==
               win::ERROR_SUCCESS &&
           type == win::REG_SZ;
    // The size counts the terminating NUL: "abc" is stored in 4 bytes and gives 3 characters. The
    // test for 0 keeps the subtraction from wrapping round.
    if (read) text.assign(reinterpret_cast<const char*>(buffer.data()), size > 0 ? size - 1 : 0);
    win::RegCloseKey(opened);
  }
  win::RegCloseKey(machine);
  return read;
}

bool CServerSettings::ReadDocumentationValue(SERVER_STRING_ID key, SERVER_STRING_ID value,
                                             std::string& text) {
  // The key's text is a pattern such as SOFTWARE\%s\Rendition Locations, which takes
  // rendition_key_ in its middle.
  return ReadMachineText(FormatLiteral(ServerString(key), {rendition_key_}), ServerString(value),
                         text);
}

// Paths on this platform are joined with '/'; the folders come from the installation's keys.
std::string CServerSettings::DocumentationPath(std::string& cache, SERVER_STRING_ID key,
                                               SERVER_STRING_ID value, std::string_view file) {
  std::string folder;
  // Only a successful read fills the cache, so a missing folder is looked up again on the next
  // call, while a path once found is kept for the life of the object. Without a rendition_key_ the
  // registry is not asked at all.
  if (cache.empty() && !rendition_key_.empty() && ReadDocumentationValue(key, value, folder))
    cache = folder + "/" + std::string(file);
  return cache;
}

std::string CServerSettings::GetHelpFilePath() {
  return DocumentationPath(help_file_path_, IDS_RENDITION_LOCATIONS_KEY, IDS_DOCUMENTATION_VALUE,
                           ServerString(IDS_HELP_FILE));
}

std::string CServerSettings::GetQuickTourPath() {
  return DocumentationPath(quick_tour_path_, IDS_RENDITION_TOUR_KEY, IDS_TOUR_VALUE,
                           ServerString(IDS_QUICK_TOUR_FILE));
}

std::string CServerSettings::GetOnTheWebPath() {
  return DocumentationPath(on_the_web_path_, IDS_RENDITION_LOCATIONS_WEB_KEY,
                           IDS_DOCUMENTATION_VALUE, ServerString(IDS_ON_THE_WEB_FILE));
}

std::string CServerSettings::GetDocumentationFolder() {
  // The empty file name makes the result end in '/', so a file name can be appended directly.
  return DocumentationPath(documentation_folder_, IDS_RENDITION_LOCATIONS_KEY,
                           IDS_DOCUMENTATION_VALUE, "");
}

// A missing folder leaves the book's path empty, so that its launcher reports it and the next
// request looks again, rather than naming a book at the root of the file system for good.
std::string CServerSettings::GetOnlineBooksPath() {
  return DocumentationPath(online_books_path_, IDS_RENDITION_LOCATIONS_KEY, IDS_DOCUMENTATION_VALUE,
                           ServerString(IDS_ONLINE_BOOKS_FILE));
}

// Gives the target of a menu item by its position, or an empty text when the menu was not loaded,
// has no title, or has no item at that place.
std::string CServerSettings::LinkMenu::Target(std::size_t index) const {
  if (!loaded || title.empty() || titles.size() <= index || targets.size() <= index ||
      titles[index].empty())
    return {};
  return targets[index];
}

std::string CServerSettings::ProductKey(SERVER_STRING_ID name) const {
  return "SOFTWARE\\" + rendition_key_ + "\\" + ServerString(name);
}

void CServerSettings::LoadWebSupportMenu() {
  // The order here is the order of the menu items and thus the meaning of the index given to
  // Target: 0 is the frequently asked questions, 5 the home page.
  static constexpr SERVER_STRING_ID kLinkKeys[kWebLinks] = {
      IDS_LINK_FAQS,         IDS_LINK_ONLINE_SUPPORT,
      IDS_LINK_WHATS_NEW,    IDS_LINK_SERVICES_AND_TRAINING,
      IDS_LINK_COMPANY_NEWS, IDS_LINK_HOME_PAGE};
  // Set before anything is read, so a menu that is not installed is not looked for again on every
  // request.
  web_support_.loaded = true;
  const std::string key = ProductKey(IDS_WEB_SUPPORT_KEY);
  std::string title;
  if (!ReadMachineText(key, "Title", title) || title.empty()) return;
  web_support_.title = title;
  web_support_.titles.assign(kWebLinks, {});
  web_support_.targets.assign(kWebLinks, {});
  for (std::size_t i = 0; i < kWebLinks; ++i) {
    const std::string link_key = key + "\\" + ServerString(kLinkKeys[i]);
    std::string link_title, url;
    // A link needs both its title and its address. One that lacks either keeps an empty slot, so
    // the others hold their positions: without "Whats New" at 2, the home page is still item 5.
    if (ReadMachineText(link_key, "Title", link_title) && ReadMachineText(link_key, "URL", url) &&
        !link_title.empty() && !url.empty()) {
      web_support_.titles[i] = link_title;
      web_support_.targets[i] = url;
    }
  }
}

void CServerSettings::LoadBooksMenu() {
  books_.loaded = true;
  const std::string key = ProductKey(IDS_BOOKS_KEY);
  std::string title;
  // The result can be ignored because a failed read leaves the title empty, which the next line
  // tests.
  ReadMachineText(key, "Title", title);
  if (title.empty()) return;
  books_.title = title;
  books_.titles.assign(1, {});
  books_.targets.assign(1, {});
  const std::string file = ServerString(IDS_BOOK_FILE);
  std::string book_title;
  // The value is named after the book's file and holds the title to show, so the same text serves
  // as value name and as target.
  if (ReadMachineText(key, file, book_title) && !book_title.empty()) {
    books_.titles[0] = book_title;
    books_.targets[0] = file;
  }
}

void CServerSettings::GetWebSupportMenu(std::string& title, std::vector<std::string>& items) {
  win::ModuleStateSwitch module(kServerModule);
  if (!web_support_.loaded) LoadWebSupportMenu();
  title = web_support_.title;
  // Items without a title are passed on as empty texts, so the caller's positions match those
  // Target expects; a menu without a title gives an empty list.
  items = web_support_.titles;
}

void CServerSettings::GetBooksMenu(std::string& title, std::vector<std::string>& items) {
  win::ModuleStateSwitch module(kServerModule);
  if (!books_.loaded) LoadBooksMenu();
  title = books_.title;
  items = books_.titles;
}

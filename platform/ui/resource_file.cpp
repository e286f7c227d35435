/*
 * Turns a line-based resource text into dialog, menu, toolbar and bitmap templates and registers
 * them. Lines are split into words and fed to a Reader, which collects finished templates; they
 * are entered together after the whole text has parsed, so a bad line leaves nothing registered.
 * Errors travel as a thrown Failure and leave LoadResources as a message with a line number, empty
 * on success. The file loader passes that message on to its caller, while the library loader ends
 * the process on it.
 */
#include "ui/resource_file.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "ui/menu.h"
#include "ui/messages.h"
#include "ui/resources.h"
#include "ui/script_words.h"

namespace ui {

namespace {

// Resource files are small; a larger one is not one of ours.
constexpr std::size_t kMaxFileSize = 1 << 20;

// Thrown by the parsing helpers and the Reader, which do not know the line number; LoadResources
// catches it and adds that.
struct Failure {
  std::string why;
};

// The whole word must be a number: "0x1F" gives 31, while "12a" and a bare "0x" throw. A minus
// sign is accepted, so callers check the range themselves.
std::int64_t ParseNumber(std::string_view word) {
  const bool hex = word.starts_with("0x") || word.starts_with("0X");
  if (hex) word.remove_prefix(2);
  std::int64_t value = 0;
  const auto [end, error] =
      std::from_chars(word.data(), word.data() + word.size(), value, hex ? 16 : 10);
  if (word.empty() || error != std::errc() || end != word.data() + word.size())
    throw Failure{"not a number: " + std::string(word)};
  return value;
}

// Names are tried before numbers. The limit of 0xFFFF keeps an id within the 16 bits that a
// command message has for it.
int ParseId(const std::string& word) {
  static const std::map<std::string, int> kIds = {
      {"IDOK", IDOK},     {"IDCANCEL", IDCANCEL}, {"IDYES", IDYES},          {"IDNO", IDNO},
      {"IDHELP", IDHELP}, {"ID_HELP", ID_HELP},   {"IDC_STATIC", IDC_STATIC}};
  const auto named = kIds.find(word);
  if (named != kIds.end()) return named->second;
  const std::int64_t id = ParseNumber(word);
  if (id < 0 || id > 0xFFFF) throw Failure{"an id lies from 0 to 65535: " + word};
  return static_cast<int>(id);
}

std::uint32_t StyleFlag(const std::string& word) {
  static const std::map<std::string, std::uint32_t> kFlags = {
      {"WS_POPUP", WS_POPUP},
      {"WS_CHILD", WS_CHILD},
      {"WS_VISIBLE", WS_VISIBLE},
      {"WS_DISABLED", WS_DISABLED},
      {"WS_CAPTION", WS_CAPTION},
      {"WS_BORDER", WS_BORDER},
      {"WS_GROUP", WS_GROUP},
      {"WS_TABSTOP", WS_TABSTOP},
      {"WS_EX_CONTEXTHELP", WS_EX_CONTEXTHELP},
      {"BS_PUSHBUTTON", BS_PUSHBUTTON},
      {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
      {"BS_CHECKBOX", BS_CHECKBOX},
      {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
      {"BS_RADIOBUTTON", BS_RADIOBUTTON},
      {"BS_3STATE", BS_3STATE},
      {"BS_AUTO3STATE", BS_AUTO3STATE},
      {"BS_GROUPBOX", BS_GROUPBOX},
      {"BS_AUTORADIOBUTTON", BS_AUTORADIOBUTTON},
      {"ES_MULTILINE", ES_MULTILINE},
      {"ES_READONLY", ES_READONLY},
      {"CBS_DROPDOWN", CBS_DROPDOWN},
      {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
  };
  const auto named = kFlags.find(word);
  if (named != kFlags.end()) return named->second;
  const std::int64_t value = ParseNumber(word);
  // The value is parsed as 64 bits, so a style with the top bit set, such as 0x80000000, passes
  // this check instead of overflowing.
  if (value < 0 || value > 0xFFFFFFFF) throw Failure{"not a style: " + word};
  return static_cast<std::uint32_t>(value);
}

// Flags from the words at `first` on, over the defaults; "-FLAG" takes a default away.
std::uint32_t ParseStyle(const std::vector<std::string>& words, std::size_t first,
                         std::uint32_t style) {
  // Words apply from left to right, so a later one wins: "WS_BORDER -WS_BORDER" ends with the flag
  // off. A leading minus means removal for numbers too.
  for (std::size_t i = first; i < words.size(); ++i) {
    if (words[i].starts_with("-"))
      style &= ~StyleFlag(words[i].substr(1));
    else
      style |= StyleFlag(words[i]);
  }
  return style;
}

// Four words x y width height, from `first`.
RECT ParseRect(const std::vector<std::string>& words, std::size_t first) {
  // The caller must have checked that four words follow. Sizes become edges: "10 20 50 14" gives
  // left 10, top 20, right 60, bottom 34. The range check keeps these sums far from overflow.
  std::int32_t values[4];
  for (std::size_t i = 0; i < 4; ++i) {
    const std::int64_t value = ParseNumber(words[first + i]);
    if (value < -0x7FFF || value > 0x7FFF) throw Failure{"out of range: " + words[first + i]};
    values[i] = static_cast<std::int32_t>(value);
  }
  if (values[2] < 0 || values[3] < 0) throw Failure{"a size is negative"};
  return {values[0], values[1], values[0] + values[2], values[1] + values[3]};
}

// A state machine fed one line at a time. At most one of the open dialog, menu and toolbar is set,
// and it decides how the next line is read; with none open, the line must start a new entry. Call
// Finish after the last line and then Enter, once, since Enter moves the templates out.
class Reader {
public:
  void Line(const std::vector<std::string>& words) {
    if (words.empty()) return;
    if (menu_) return MenuLine(words);
    if (toolbar_) return ToolBarLine(words);
    if (!dialog_) return Top(words);
    if (words[0] == "end") {
      dialogs_.push_back(std::move(*dialog_));
      dialog_.reset();
      return;
    }
    // <Class> <id> "<text>" x y width height [flags]
    if (words.size() < 7) throw Failure{"a control needs a class, id, text and rectangle"};
    // Words 3 to 6 are the rectangle, so flags begin at word 7. Controls are visible unless the
    // line says "-WS_VISIBLE".
    dialog_->controls.push_back({words[0], ParseId(words[1]), words[2],
                                 ParseStyle(words, 7, WS_VISIBLE), ParseRect(words, 3)});
  }

  // An open popup needs no check of its own: its menu cannot close before it, so the menu is
  // reported.
  void Finish() {
    if (dialog_) throw Failure{"dialog " + dialog_->name + " has no end"};
    if (menu_) throw Failure{"menu " + std::to_string(menu_->id) + " has no end"};
    if (toolbar_) throw Failure{"toolbar " + std::to_string(toolbar_->id) + " has no end"};
  }

  // Enters what was read as the library's; only after Finish passed.
  void Enter(std::string_view library) {
    // Dialogs alone are entered under the library's name; menus, toolbars and bitmaps go in
    // without it.
    for (DialogTemplate& dialog : dialogs_) AddDialogTemplate(std::move(dialog), library);
    for (MenuTemplate& menu : menus_) AddMenuTemplate(std::move(menu));
    for (ToolBarTemplate& toolbar : toolbars_) AddToolBarTemplate(std::move(toolbar));
    for (BitmapTemplate& bitmap : bitmaps_) AddBitmapTemplate(bitmap);
  }

private:
  void Top(const std::vector<std::string>& words) {
    if (words[0] == "menu") {
      // menu <id>
      if (words.size() != 2) throw Failure{"a menu needs an id alone"};
      menu_ = MenuTemplate{ParseId(words[1]), {}};
      return;
    }
    if (words[0] == "bitmap") {
      // bitmap <id> <width> <height>
      if (words.size() != 4) throw Failure{"a bitmap needs an id, a width and a height"};
      // A rectangle at 0, 0 borrows ParseRect's checks, so a negative or oversized width or height
      // is refused.
      const RECT size = ParseRect({"0", "0", words[2], words[3]}, 0);
      bitmaps_.push_back({ParseId(words[1]), size.Width(), size.Height()});
      return;
    }
    if (words[0] == "toolbar") {
      // toolbar <id>
      if (words.size() != 2) throw Failure{"a toolbar needs an id alone"};
      toolbar_ = ToolBarTemplate{ParseId(words[1]), {}};
      return;
    }
    // dialog <id> <name> "<caption>" x y width height [flags]
    if (words[0] != "dialog") throw Failure{"unknown entry " + words[0]};
    if (words.size() < 8) throw Failure{"a dialog needs an id, name, caption and rectangle"};
    DialogTemplate dialog;
    dialog.id = ParseId(words[1]);
    dialog.name = words[2];
    dialog.caption = words[3];
    dialog.rect = ParseRect(words, 4);
    const std::uint32_t style = ParseStyle(words, 8, WS_POPUP | WS_CAPTION);
    // The text lists this extended style among the ordinary flags; its bit is split off here,
    // since a dialog keeps the two kinds in separate fields.
    dialog.style = style & ~WS_EX_CONTEXTHELP;
    dialog.ex_style = style & WS_EX_CONTEXTHELP;
    dialog_ = std::move(dialog);
  }

  // popup "<text>" [flags] ... end, item <id> "<text>" [flags], separator, or the menu's end.
  void MenuLine(const std::vector<std::string>& words) {
    if (words[0] == "end") {
      // One "end" closes the innermost popup, or the menu when no popup is open.
      if (popups_.empty()) {
        menus_.push_back(std::move(*menu_));
        menu_.reset();
        return;
      }
      MenuTemplateItem popup = std::move(popups_.back());
      // The popup leaves the stack before Items() is called, so it lands in its parent's list and
      // not in its own.
      popups_.pop_back();
      Items().push_back(std::move(popup));
      return;
    }
    if (words[0] == "separator") {
      if (words.size() != 1) throw Failure{"a separator takes no words"};
      Items().push_back({"", 0, MF_SEPARATOR, {}});
    } else if (words[0] == "popup") {
      if (words.size() < 2) throw Failure{"a popup needs a text"};
      popups_.push_back({MenuText(words[1]), 0, MF_POPUP | MenuFlags(words, 2), {}});
    } else if (words[0] == "item") {
      if (words.size() < 3) throw Failure{"an item needs an id and a text"};
      Items().push_back({MenuText(words[2]), ParseId(words[1]), MenuFlags(words, 3), {}});
    } else {
      throw Failure{"unknown menu entry " + words[0]};
    }
  }

  // button <id>, separator, or the toolbar's end.
  void ToolBarLine(const std::vector<std::string>& words) {
    if (words[0] == "end") {
      toolbars_.push_back(std::move(*toolbar_));
      toolbar_.reset();
    } else if (words[0] == "button" && words.size() == 2) {
      const int id = ParseId(words[1]);
      // In the button list 0 stands for a separator, so a button with that id could not be told
      // from one.
      if (id == 0) throw Failure{"a button's id is not 0"};
      toolbar_->buttons.push_back(static_cast<std::uint32_t>(id));
    } else if (words[0] == "separator" && words.size() == 1) {
      toolbar_->buttons.push_back(0);
    } else {
      throw Failure{"a toolbar holds button <id> and separator lines"};
    }
  }

  // The list that new entries join: the innermost open popup's, else the menu's own. The reference
  // is good until the popup stack changes, and a menu must be open.
  std::vector<MenuTemplateItem>& Items() {
    return popups_.empty() ? menu_->items : popups_.back().popup;
  }

  // "\t" in a menu text is the tab before the item's accelerator.
  static std::string MenuText(std::string text) {
    // Replaces the two characters backslash and t by one tab, at each place they occur; the search
    // resumes where the last replacement was made.
    for (std::size_t at = text.find("\\t"); at != std::string::npos; at = text.find("\\t", at))
      text.replace(at, 2, "\t");
    return text;
  }

  static std::uint32_t MenuFlags(const std::vector<std::string>& words, std::size_t first) {
    std::uint32_t flags = 0;
    for (std::size_t i = first; i < words.size(); ++i) {
      if (words[i] == "GRAYED")
        flags |= MF_GRAYED;
      else if (words[i] == "CHECKED")
        flags |= MF_CHECKED;
      else
        throw Failure{"not a menu flag: " + words[i]};
    }
    return flags;
  }

  std::optional<DialogTemplate> dialog_;
  std::vector<DialogTemplate> dialogs_;
  std::optional<MenuTemplate> menu_;
  std::vector<MenuTemplateItem> popups_;  // the popups open, innermost last
  std::vector<MenuTemplate> menus_;
  std::optional<ToolBarTemplate> toolbar_;
  std::vector<ToolBarTemplate> toolbars_;
  std::vector<BitmapTemplate> bitmaps_;
};

}  // namespace

// Lines are counted from 1 with blank ones included, so the number in a message matches the text.
// An entry left open is reported at the last line, because Finish runs after the count has stopped
// there.
std::string LoadResources(std::string_view text, std::string_view library) {
  Reader reader;
  int number = 0;
  try {
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
      ++number;
      const auto words = SplitWords(line);
      if (!words) throw Failure{"a quote is not closed"};
      reader.Line(*words);
    }
    reader.Finish();
    reader.Enter(library);
    return "";
  } catch (const Failure& failure) {
    return "line " + std::to_string(number) + ": " + failure.why;
  }
}

std::string LoadResourceFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // One byte more than the limit is asked for, so an oversized file shows itself by filling the
  // buffer, without the rest being read.
  std::string text(kMaxFileSize + 1, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets both the end and the fail state, which is the normal case.
  // Failing without reaching the end means that the file did not open or the read broke off.
  if (file.bad() || (!file.eof() && !file)) return path + ": cannot be read";
  if (static_cast<std::size_t>(file.gcount()) > kMaxFileSize) return path + ": too large";
  text.resize(static_cast<std::size_t>(file.gcount()));
  const std::string failure = LoadResources(text);
  return failure.empty() ? failure : path + ": " + failure;
}

void EnterLibraryResources(std::string_view library, std::string_view text) {
  // The transparent comparison lets a string_view be looked up without building a string.
  static std::set<std::string, std::less<>> entered;
  // A library is known by name alone: a second call with the same name does nothing, even with
  // another text.
  if (entered.contains(library)) return;
  const std::string failure = LoadResources(text, library);
  if (!failure.empty()) {
    // The name is a string_view and may lack a terminating null, so its length is passed as the
    // precision.
    std::fprintf(stderr, "resources of %.*s: %s\n", static_cast<int>(library.size()),
                 library.data(), failure.c_str());
    std::abort();
  }
  entered.emplace(library);
}

}  // namespace ui

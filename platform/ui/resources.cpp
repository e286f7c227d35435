/*
 * Holds the process-wide stores of templates, one list per entry type, which the Add functions
 * append to and the Find functions scan from the front. Menus, toolbars and bitmaps go through the
 * plain id store, while dialogs are kept beside their library's name. Entries are not removed, so
 * a pointer a Find function answers stays good while later templates are entered.
 */
#include "ui/resources.h"

#include <deque>
#include <string>

#include "win/ascii_case.h"

namespace ui {

namespace {

// A deque, so an entry found stays where it is while others are entered.
template <class Entry>
std::deque<Entry>& Entries() {
  // Built at first use, so another file's static initializer can already enter templates.
  static std::deque<Entry> entries;
  return entries;
}

template <class Entry>
const Entry* FindById(int id) {
  for (const Entry& entry : Entries<Entry>())
    if (entry.id == id) return &entry;
  return nullptr;
}

template <class Entry>
bool AddById(Entry entry) {
  if (FindById<Entry>(entry.id)) return false;
  Entries<Entry>().push_back(std::move(entry));
  return true;
}

// A dialog template with the library that entered it.
struct LibraryTemplate {
  DialogTemplate dialog;
  std::string library;
};

// Id 0 and the empty name match nothing, so a library can hold several dialogs known only by name,
// or only by id.
bool SameTemplate(const DialogTemplate& dialog, int id) { return id != 0 && dialog.id == id; }

bool SameTemplate(const DialogTemplate& dialog, std::string_view name) {
  return !name.empty() && win::SameName(dialog.name, name);
}

// The library's template with the id or name, or (for a null library) the first of any.
template <class Key>
const DialogTemplate* FindTemplate(const Key& key, const std::string_view* library) {
  for (const LibraryTemplate& entry : Entries<LibraryTemplate>())
    if (SameTemplate(entry.dialog, key) && (!library || entry.library == *library))
      return &entry.dialog;
  return nullptr;
}

template <class Key>
const DialogTemplate* FindOwnTemplateFirst(const Key& key, std::string_view library) {
  const DialogTemplate* own = FindTemplate(key, &library);
  // Reached when the library has no such template: the first entered of any library answers.
  return own ? own : FindTemplate(key, nullptr);
}

}  // namespace

bool AddDialogTemplate(DialogTemplate dialog, std::string_view library) {
  // Either match refuses the template: with id 5 named "X" entered, the same library cannot add id
  // 6 named "X".
  if (FindTemplate(dialog.id, &library) || FindTemplate(std::string_view(dialog.name), &library))
    return false;
  Entries<LibraryTemplate>().push_back({std::move(dialog), std::string(library)});
  return true;
}

const DialogTemplate* FindDialogTemplate(int id) { return FindTemplate(id, nullptr); }

const DialogTemplate* FindDialogTemplate(std::string_view name) {
  return FindTemplate(name, nullptr);
}

const DialogTemplate* FindDialogTemplate(int id, std::string_view library) {
  return FindOwnTemplateFirst(id, library);
}

const DialogTemplate* FindDialogTemplate(std::string_view name, std::string_view library) {
  return FindOwnTemplateFirst(name, library);
}

bool AddMenuTemplate(MenuTemplate menu) { return AddById(std::move(menu)); }
const MenuTemplate* FindMenuTemplate(int id) { return FindById<MenuTemplate>(id); }
bool AddToolBarTemplate(ToolBarTemplate toolbar) { return AddById(std::move(toolbar)); }
const ToolBarTemplate* FindToolBarTemplate(int id) { return FindById<ToolBarTemplate>(id); }
bool AddBitmapTemplate(BitmapTemplate bitmap) { return AddById(std::move(bitmap)); }
const BitmapTemplate* FindBitmapTemplate(int id) { return FindById<BitmapTemplate>(id); }

}  // namespace ui

#include "ui/resources.h"

#include <deque>

#include "win/ascii_case.h"

namespace ui {

namespace {

// A deque, so an entry found stays where it is while others are entered.
template <class Entry>
std::deque<Entry>& Entries() {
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

}  // namespace

bool AddDialogTemplate(DialogTemplate dialog) {
  if ((dialog.id != 0 && FindDialogTemplate(dialog.id)) ||
      (!dialog.name.empty() && FindDialogTemplate(dialog.name)))
    return false;
  Entries<DialogTemplate>().push_back(std::move(dialog));
  return true;
}

const DialogTemplate* FindDialogTemplate(int id) {
  return id == 0 ? nullptr : FindById<DialogTemplate>(id);
}

const DialogTemplate* FindDialogTemplate(std::string_view name) {
  for (const DialogTemplate& dialog : Entries<DialogTemplate>())
    if (!name.empty() && win::SameName(dialog.name, name)) return &dialog;
  return nullptr;
}

bool AddMenuTemplate(MenuTemplate menu) { return AddById(std::move(menu)); }
const MenuTemplate* FindMenuTemplate(int id) { return FindById<MenuTemplate>(id); }
bool AddToolBarTemplate(ToolBarTemplate toolbar) { return AddById(std::move(toolbar)); }
const ToolBarTemplate* FindToolBarTemplate(int id) { return FindById<ToolBarTemplate>(id); }
bool AddBitmapTemplate(BitmapTemplate bitmap) { return AddById(std::move(bitmap)); }
const BitmapTemplate* FindBitmapTemplate(int id) { return FindById<BitmapTemplate>(id); }

}  // namespace ui

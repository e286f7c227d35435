/*
 * Builds the popups of the filter bar in two stages: UpdateFilterLine adds empty ones tagged with
 * a marked node id, and LoadFilterLinePopup later reads that id back and has the popup filled. The
 * class remembers nothing about the bar; later calls go by the tags, positions and control counts
 * found on it. A popup's position must match its category's place in the sheet's context list,
 * because a replacement looks up the new category by position alone.
 */
#include "server/excel/filter_bar.h"

#include <charconv>

#include "excel/excel_version.h"
#include "nodes/sheet/sheet_manager.h"
#include "win/wait_cursor.h"

using namespace ole;
using excel::XlCommandBar;
using excel::XlCommandBarControl;
using excel::XlCommandBarControls;

namespace {

constexpr const char* kLoadPopupMacro = "LoadPopup";
constexpr const char* kModifyContextMacro = "ModifyQC";
// A filter-line popup's tag is its category's node id behind this mark; entries carry none.
constexpr char kFilterLineMark = '0';

// Node 57 gives the tag "057", while an entry for the same node carries "57". The two can be told
// apart as text, yet both read as 57 when parsed.
std::string FilterLineTag(std::int32_t id) { return kFilterLineMark + std::to_string(id); }

// The whole text as a decimal number; 0 for anything else.
std::int32_t DecimalOrZero(const std::string& text) {
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check rejects trailing text, so "12a" gives 0 and not 12. Empty text and numbers too
  // large for 32 bits report an error and give 0 as well.
  return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace

CFilterLine::CFilterLine(CSheetManager& sheet, Handle sheet_handle)
    : sheet_(sheet), parameter_(std::to_string(sheet_handle)) {}

std::int32_t CFilterLine::UpdateFilterLine(Dispatch* bar, std::int32_t node_id) {
  win::WaitCursor wait;
  CSheetManager::NodeInfoList context;
  sheet_.GetContextInfo(context);
  XlCommandBar filter_bar{DispatchPtr(bar)};
  XlCommandBarControls controls = filter_bar.Controls();
  if (node_id == 0) {
    for (std::size_t i = 0; i < context.ids.size(); ++i) {
      AddFilterLinePopup(controls, 0, context.ids[i], context.titles[i]);
    }
    return 0;
  }
  XlCommandBarControl entry = filter_bar.FindControl(std::to_string(node_id));
  if (entry.IsNull()) return 1;
  // The control found may be an entry nested inside the popup, so the climb comes first: the
  // position needed is that of the popup on the bar.
  XlCommandBarControl popup = FilterLinePopupOf(std::move(entry), bar);
  const std::int32_t index = popup.Index();
  // A popup the context has no category for (one left from another sheet) is not replaced.
  if (index < 1 || index > static_cast<std::int32_t>(context.ids.size())) return 1;
  // The position was read before this, as the deleted control can no longer be asked for it.
  popup.Delete();
  // Bar positions count from 1 and the context list from 0: the popup at position 3 takes ids[2]
  // and titles[2].
  const auto slot = static_cast<std::size_t>(index - 1);
  AddFilterLinePopup(controls, index, context.ids[slot], context.titles[slot]);
  return 0;
}

XlCommandBarControl CFilterLine::FilterLinePopupOf(XlCommandBarControl control, Dispatch* bar) {
  // A chosen sibling shows the climb: its button is tagged "57", the sub-popup around it has no
  // tag set, and the popup above that is tagged "031", where the loop stops. If the bar itself or
  // a missing parent is met first, the control reached so far is returned, marked or not.
  while (!control.Tag().starts_with(kFilterLineMark)) {
    XlCommandBar holder = control.Parent();
    if (holder.IsNull() || holder.GetDispatch() == bar) break;
    XlCommandBarControl owner(holder.Parent());
    if (owner.IsNull()) break;
    control = std::move(owner);
  }
  return control;
}

std::int32_t CFilterLine::LoadFilterLinePopup(Dispatch* popup) {
  win::WaitCursor wait;
  XlCommandBarControl filter_popup{DispatchPtr(popup)};
  // A popup that has controls is left as it is, so its content is renewed only when
  // UpdateFilterLine replaces it by an empty one.
  if (filter_popup.Controls().Count() > 0) return 0;
  const std::int32_t id = DecimalOrZero(filter_popup.Tag());
  // With null for title and flags, the call serves only to test that the node exists.
  if (id == 0 || sheet_.GetNodeInfo(id, nullptr, nullptr) != 0) return 1;
  return FillFilterLinePopup(id, popup);
}

std::int32_t CFilterLine::FillFilterLinePopup(std::int32_t node_id, Dispatch* popup) {
  win::WaitCursor wait;
  std::string title;
  std::int32_t flags = 0;
  sheet_.GetNodeInfo(node_id, &title, &flags);
  CSheetManager::NodeInfoList ancestors, children;
  sheet_.GetAncestors(node_id, ancestors);
  sheet_.GetChildren(node_id, children);
  XlCommandBarControls controls = XlCommandBarControl(DispatchPtr(popup)).Controls();

  // Each put in front, from the parent upwards: the list reads from the top down.
  for (std::size_t i = ancestors.ids.size(); i-- > 0;) {
    // Ancestors are listed from the top down, so for Top, Region, Country the loop inserts
    // Country, then Region, then Top, each at position 1. A direct parent becomes a sub-popup,
    // which leads to the node's siblings; the higher ones are plain entries.
    if (ancestors.flags[i] & CSheetManager::kDirectParent) {
      AddSubPopup(controls, 1, node_id, ancestors.ids[i], ancestors.titles[i], 0);
    } else {
      AddEntry(controls, 1, ancestors.ids[i], ancestors.titles[i]);
    }
  }
  const bool below_top = !ancestors.ids.empty();
  // A node without ancestors gets no entry for itself, and its children then start the list
  // without a separator.
  if (below_top) {
    const bool many_parents = (flags & CSheetManager::kManyParents) != 0;
    XlCommandBarControl self = many_parents ? AddSubPopup(controls, 0, node_id, node_id, title,
                                                          CSheetManager::kManyParents)
                                            : AddEntry(controls, 0, node_id, title);
    // The node is already the context's category, so choosing it would change nothing, unless it
    // stands in for a lost one. With many parents it is a sub-popup and must stay enabled to be
    // opened.
    if (!many_parents && !sheet_.StandsInForLostCategory(node_id)) self.SetEnabled(false);
    self.SetBeginGroup(true);
  }
  for (std::size_t i = 0; i < children.ids.size(); ++i) {
    XlCommandBarControl child = AddEntry(controls, 0, children.ids[i], children.titles[i]);
    if (i == 0 && below_top) child.SetBeginGroup(true);
  }
  return 0;
}

std::int32_t CFilterLine::FillFilterLineSubPopup(std::int32_t node_id, std::int32_t entry_id,
                                                 const std::string& entry_title, std::int32_t flags,
                                                 Dispatch* sub_popup) {
  win::WaitCursor wait;
  XlCommandBarControls controls = XlCommandBarControl(DispatchPtr(sub_popup)).Controls();
  CSheetManager::NodeInfoList nodes;
  // In this case FillFilterLinePopup passes the node itself as the entry, so entry_id equals
  // node_id; in the other case the entry is the parent.
  if (flags & CSheetManager::kManyParents) {
    sheet_.GetParents(node_id, true, nodes);
    for (std::size_t i = 0; i < nodes.ids.size(); ++i) {
      AddEntry(controls, 0, nodes.ids[i], nodes.titles[i]);
    }
    XlCommandBarControl self = AddEntry(controls, 0, entry_id, entry_title);
    self.SetBeginGroup(true);
    self.SetEnabled(false);
    return 0;
  }
  AddEntry(controls, 0, entry_id, entry_title);
  sheet_.GetSiblings(node_id, nodes, true);
  for (std::size_t i = 0; i < nodes.ids.size(); ++i) {
    XlCommandBarControl sibling = AddEntry(controls, 0, nodes.ids[i], nodes.titles[i]);
    if (i == 0) sibling.SetBeginGroup(true);
    // The sibling list can include the node itself, which is disabled by the same rule as in
    // FillFilterLinePopup.
    if (nodes.ids[i] == node_id && !sheet_.StandsInForLostCategory(node_id))
      sibling.SetEnabled(false);
  }
  return 0;
}

XlCommandBarControl CFilterLine::AddFilterLinePopup(XlCommandBarControls& controls,
                                                    std::int32_t before, std::int32_t id,
                                                    const std::string& title) {
  XlCommandBarControl popup = controls.Add(excel::msoControlPopup, parameter_, before);
  popup.SetCaption(title);
  popup.SetOnAction(kLoadPopupMacro);
  popup.SetTag(FilterLineTag(id));
  return popup;
}

XlCommandBarControl CFilterLine::AddEntry(XlCommandBarControls& controls, std::int32_t before,
                                          std::int32_t id, const std::string& title) {
  XlCommandBarControl entry = controls.Add(excel::msoControlButton, parameter_, before);
  entry.SetCaption(title);
  entry.SetTag(std::to_string(id));
  entry.SetOnAction(kModifyContextMacro);
  return entry;
}

XlCommandBarControl CFilterLine::AddSubPopup(XlCommandBarControls& controls, std::int32_t before,
                                             std::int32_t node_id, std::int32_t entry_id,
                                             const std::string& entry_title, std::int32_t flags) {
  XlCommandBarControl sub_popup = controls.Add(excel::msoControlPopup, parameter_, before);
  // The sub-popup gets neither tag nor action: it is complete from the start, and
  // FilterLinePopupOf can climb past it. Filling adds only buttons, so the nesting ends here.
  FillFilterLineSubPopup(node_id, entry_id, entry_title, flags, sub_popup.GetDispatch());
  sub_popup.SetCaption(entry_title);
  return sub_popup;
}

// The filter line of a report sheet on the filter command bar of Excel 97 and 2000: one popup per
// dimension of the sheet's filter context, captioned with the context's category. A popup is
// filled when the user opens it, with the category's neighbourhood in its dimension (ancestors,
// the category itself, its children; siblings and other parents one level further down), and
// choosing an entry puts that category into the context. The controls name the add-in's macros
// "LoadPopup" and "ModifyQC" as their actions and carry the sheet handle as their parameter and
// node ids as their tags, which the macros hand back to the server.
#pragma once

#include <cstdint>
#include <string>

#include "excel/command_bar_wrappers.h"
#include "ole/dispatch.h"
#include "ole/handle_table.h"

class CSheetManager;

class CFilterLine {
public:
  // The sheet's handle is what its controls carry as their parameter.
  CFilterLine(CSheetManager& sheet, ole::Handle sheet_handle);

  // Node id 0: adds one empty popup per context category at the end of the bar. Otherwise
  // replaces the popup that holds the node's entry, at the same position, by an empty popup for
  // the context's category of that position. 0; 1 when no control carries the node id or the
  // popup's position lies past the sheet's context (the bar is then left as it was).
  std::int32_t UpdateFilterLine(ole::Dispatch* bar, std::int32_t node_id);
  // Fills an empty filter-line popup for the category its tag names. 0 when the popup holds
  // controls afterwards or already did; 1 when its tag names no category.
  std::int32_t LoadFilterLinePopup(ole::Dispatch* popup);
  // Fills the popup with the node's ancestors, the node and its children. 0.
  std::int32_t FillFilterLinePopup(std::int32_t node_id, ole::Dispatch* popup);
  // With flag kManyParents: the node's other parents, then the entry disabled; otherwise the
  // entry (the node's parent), then the parent's children with the node disabled. 0.
  std::int32_t FillFilterLineSubPopup(std::int32_t node_id, std::int32_t entry_id,
                                      const std::string& entry_title, std::int32_t flags,
                                      ole::Dispatch* sub_popup);

private:
  excel::XlCommandBarControl AddFilterLinePopup(excel::XlCommandBarControls& controls,
                                                std::int32_t before, std::int32_t id,
                                                const std::string& title);
  excel::XlCommandBarControl AddEntry(excel::XlCommandBarControls& controls, std::int32_t before,
                                      std::int32_t id, const std::string& title);
  // A sub-popup, filled at once and then captioned.
  excel::XlCommandBarControl AddSubPopup(excel::XlCommandBarControls& controls, std::int32_t before,
                                         std::int32_t node_id, std::int32_t entry_id,
                                         const std::string& entry_title, std::int32_t flags);
  // The filter-line popup (tag "0...") that holds the control, climbing through popup bars up to
  // the filter command bar.
  excel::XlCommandBarControl FilterLinePopupOf(excel::XlCommandBarControl control,
                                               ole::Dispatch* bar);

  CSheetManager& sheet_;
  std::string parameter_;
};

/*
 * Runs a drill-through from one cell: the drill list is read as text, the factory turns it into
 * targets, the server may pick one, and the pick is executed. The whole list then goes into cache_
 * under the key and measure ID, with the executed target marked as default. DrillThroughToDefault
 * looks there first and takes the full path only when it finds no default, so a repeat run needs
 * neither the drill list nor the chooser.
 */
#include "drillthrough/drill_through.h"

#include <vector>

#include "drillthrough/dt_module.h"
#include "win/string_table.h"
#include "win/wait_cursor.h"
#include "zvds/zvds.h"

namespace {

constexpr std::uint16_t kDrillListBufferSize = 1024;

}  // namespace

CDrillThrough::CDrillThrough() = default;

CDrillThrough::~CDrillThrough() {
  for (auto& [key, lists] : cache_)
    for (auto& [measure, list] : lists) EmptyDrillTargetList(list.get());
}

std::string CDrillThrough::ReadDrillList(std::uint16_t connection, std::uint32_t measure_id,
                                         const std::uint32_t* cell_context) {
  std::vector<char> buffer(kDrillListBufferSize, '\0');
  std::uint16_t length = 0;
  std::uint16_t count = 0;
  std::uint16_t status = zvdsGetDrillList(connection, measure_id, cell_context,
                                          kDrillListBufferSize, buffer.data(), &length, &count);
  // A list that fits costs one call. A reported length of 3000 leads to a second call with 3001
  // zeroed bytes of which only 3000 are offered, so the last byte stays zero and ends the text.
  if (status == ZVDS_OK && length > kDrillListBufferSize) {
    buffer.assign(std::size_t{length} + 1, '\0');
    status = zvdsGetDrillList(connection, measure_id, cell_context, length, buffer.data(), &length,
                              &count);
  }
  // The copy stops at the first zero byte. A failed call gives an empty string, which DrillThrough
  // treats like a cell without targets.
  return status == ZVDS_OK ? std::string(buffer.data()) : std::string();
}

// Said, so that a cell without targets is told from one whose target did not open.
bool CDrillThrough::NoTargets(CDrillThroughSvr* server) {
  if (server) server->ShowError(win::LoadString(IDS_DT_NO_TARGETS));
  return false;
}

bool CDrillThrough::DrillThrough(std::uint16_t connection, std::intptr_t key,
                                 std::uint32_t measure_id, const std::string& measure_label,
                                 const std::uint32_t* cell_context,
                                 CDrillThroughPreferences* preferences, CDrillThroughSvr* server,
                                 int force_choice, int ask_user, std::intptr_t workbook) {
  win::ModuleStateSwitch module(kDTModule);
  const std::string text = ReadDrillList(connection, measure_id, cell_context);
  if (text.empty()) return NoTargets(server);
  std::unique_ptr<CDrillTargetList> list =
      factory_.CreateTargetList(text, connection, server, preferences);
  if (list->empty()) return NoTargets(server);
  // One target runs unasked unless force_choice is set; three targets go to the chooser. Without a
  // server nobody can choose, so the first target runs even when force_choice is set.
  const bool choose = server && (list->size() > 1 || force_choice);
  // Looking for files can walk many folders, so it is done only when a chooser will be shown.
  if (choose)
    for (const auto& target : *list) target->FindShownFile(workbook);
  CDrillTarget* chosen = choose ? server->ChooseTarget(*list) : list->front().get();
  // A cancelled choice still returns true, because false means that the cell had no targets. The
  // cache keeps its earlier entry.
  if (!chosen) return true;
  chosen->SetMeasureId(measure_id);
  chosen->SetMeasureLabel(measure_label);
  {
    win::WaitCursor wait;
    chosen->Execute(cell_context, workbook, ask_user);
  }
  // Moving the list hands over the vector without moving the targets, so the raw pointer chosen
  // stays valid.
  Remember(key, measure_id, std::move(list), chosen);
  return true;
}

bool CDrillThrough::DrillThroughToDefault(std::uint16_t connection, std::intptr_t key,
                                          std::uint32_t measure_id,
                                          const std::string& measure_label,
                                          const std::uint32_t* cell_context,
                                          CDrillThroughPreferences* preferences,
                                          CDrillThroughSvr* server, int force_choice, int ask_user,
                                          std::intptr_t workbook) {
  win::ModuleStateSwitch module(kDTModule);
  // With a default in the cache, force_choice, the measure label, the connection, the preferences
  // and the server passed here go unused; the target keeps the measure ID and label it was given
  // when chosen.
  if (CDrillTarget* target = FindDefaultTarget(key, measure_id)) {
    target->Execute(cell_context, workbook, ask_user);
    return true;
  }
  return DrillThrough(connection, key, measure_id, measure_label, cell_context, preferences, server,
                      force_choice, ask_user, workbook);
}

// The cache owns the returned target. The pointer is good until Remember replaces the list for the
// same key and measure, or this object is destroyed.
CDrillTarget* CDrillThrough::FindDefaultTarget(std::intptr_t key, std::uint32_t measure_id) {
  const auto lists = cache_.find(key);
  if (lists == cache_.end()) return nullptr;
  const auto list = lists->second.find(measure_id);
  if (list == lists->second.end() || !list->second) return nullptr;
  for (const auto& target : *list->second)
    if (target && target->IsDefault()) return target.get();
  return nullptr;
}

// Sets the flag on each entry, so the former default is cleared in the same pass. A target that is
// not in the list leaves the list without a default.
void CDrillThrough::ChangeDefaultTarget(CDrillTargetList* list, CDrillTarget* target) {
  for (const auto& entry : *list)
    if (entry) entry->SetAsDefault(entry.get() == target);
}

void CDrillThrough::EmptyDrillTargetList(CDrillTargetList* list) {
  if (list) list->clear();
}

void CDrillThrough::Remember(std::intptr_t key, std::uint32_t measure_id,
                             std::unique_ptr<CDrillTargetList> list, CDrillTarget* chosen) {
  // The first use of a key and measure creates a null slot here, which EmptyDrillTargetList
  // accepts.
  std::unique_ptr<CDrillTargetList>& cached = cache_[key][measure_id];
  EmptyDrillTargetList(cached.get());
  cached = std::move(list);
  ChangeDefaultTarget(cached.get(), chosen);
}

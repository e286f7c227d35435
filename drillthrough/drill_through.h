// The drill-through driver the server calls: lists a cell's targets, lets the server choose one,
// runs it, and remembers it as the default target of the sheet (the key) and measure.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "drillthrough/drill_target.h"
#include "drillthrough/drill_through_svr.h"

class CDrillThrough {
public:
  CDrillThrough();
  virtual ~CDrillThrough();
  CDrillThrough(const CDrillThrough&) = delete;
  CDrillThrough& operator=(const CDrillThrough&) = delete;

  // `cell_context` is the cell's zero-terminated category IDs; `key` names the sheet; the
  // workbook value goes back to the server's callbacks unchanged. False when the cell lists no
  // target, which the server was told to show.
  bool DrillThrough(std::uint16_t connection, std::intptr_t key, std::uint32_t measure_id,
                    const std::string& measure_label, const std::uint32_t* cell_context,
                    CDrillThroughPreferences* preferences, CDrillThroughSvr* server,
                    int force_choice, int ask_user, std::intptr_t workbook);
  // Runs the default target of (key, measure), else drills through as above.
  bool DrillThroughToDefault(std::uint16_t connection, std::intptr_t key, std::uint32_t measure_id,
                             const std::string& measure_label, const std::uint32_t* cell_context,
                             CDrillThroughPreferences* preferences, CDrillThroughSvr* server,
                             int force_choice, int ask_user, std::intptr_t workbook);

  CDrillTarget* FindDefaultTarget(std::intptr_t key, std::uint32_t measure_id);
  static void ChangeDefaultTarget(CDrillTargetList* list, CDrillTarget* target);
  static void EmptyDrillTargetList(CDrillTargetList* list);

private:
  static bool NoTargets(CDrillThroughSvr* server);
  // The drill list of the cell; empty when the data server answered none.
  static std::string ReadDrillList(std::uint16_t connection, std::uint32_t measure_id,
                                   const std::uint32_t* cell_context);
  void Remember(std::intptr_t key, std::uint32_t measure_id, std::unique_ptr<CDrillTargetList> list,
                CDrillTarget* chosen);

  CDrillTargetFactory factory_;
  std::map<std::intptr_t, std::map<std::uint32_t, std::unique_ptr<CDrillTargetList>>> cache_;
};

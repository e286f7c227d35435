#include "drillthrough/cube_target.h"

#include "common/connection_string.h"
#include "common/zvds_wrappers.h"
#include "drillthrough/dt_module.h"
#include "win/ascii_case.h"
#include "win/string_table.h"

bool CCubeTarget::NamesRemoteCube(std::string& server, std::string& cube) const {
  return IsRemoteConnectionString(name_) && ParseRemoteConnectionString(name_, server, cube);
}

int CCubeTarget::Validate(int ask_user, std::intptr_t workbook) {
  win::ModuleStateSwitch module(kDTModule);
  std::string server, cube;
  if (NamesRemoteCube(server, cube)) {
    std::vector<std::string> names;
    if (GetDBList(win::kNoWindow, win::LoadString(IDS_DT_REMOTE_DBMS), server, names) != 0)
      return false;
    return std::ranges::any_of(names,
                               [&](const std::string& name) { return win::SameName(name, cube); });
  }
  // A linked partition runs even when its file is not found.
  return type_ == kLinkedPartition ? FindOrNameTargetFile(ask_user, workbook)
                                   : FindTargetFile(ask_user, workbook);
}

std::string CCubeTarget::ShownFile(std::intptr_t workbook) {
  std::string server, cube;
  return NamesRemoteCube(server, cube) ? name_ : CDrillTarget::ShownFile(workbook);
}

void CCubeTarget::Execute(const std::uint32_t* cell_context, std::intptr_t workbook, int ask_user) {
  win::ModuleStateSwitch module(kDTModule);
  if (!Validate(ask_user, workbook) || SetLinkInfo(cell_context) != 0) return;
  // The server opens a remote connection string as it stands, even one that names no server
  // and was therefore searched for as a file, so the sheet is looked for under the same name.
  const std::string connection = IsRemoteConnectionString(name_) ? name_ : identifier_;
  CDrillThroughSheet* sheet =
      server_ ? server_->FindDrillThroughSheet(connection, measure_id_, workbook) : nullptr;
  LogRun(link_->GetDrillContext());
  // Without a server there is nothing to open the cube in.
  if (!server_) return;
  if (sheet) {
    server_->ApplyDrillContext(sheet, link_->GetDrillContext(), measure_label_);
    return;
  }
  sheet = server_->OpenCubeTarget(this, workbook);
  if (sheet) {
    sheet->SetOpenedByDrillThrough(true);
    sheet->SetDrillThroughMeasure(measure_id_);
  }
}

// Publishing a sheet's report to the portal through the publishing utility. The utility runs
// dialogs of its own, during which other requests may close the worksheet and free its sheet;
// the call therefore hands the utility copies of the deployment record and the news item, and
// finds the sheet again (by its worksheet, which the call holds) to give it what the utility
// filled in.
#include <exception>
#include <vector>

#include "common/connection_string.h"
#include "nodes/cube/zvds_category.h"
#include "nodes/cube/zvds_cube.h"
#include "ole/dispatch.h"
#include "outside/publishing_utility.h"
#include "server/automation/server_module.h"
#include "server/excel/server_sheet.h"
#include "win/modal.h"

namespace {

// What the utility's callback needs: the cube (held by the caller), the worksheet the sheet
// writes into (held here, so it cannot be freed and its address reused) and the call's news item.
// A sheet without a worksheet (the navigator's) outlives the call, on its caller's stack.
struct PublishContext {
  ZVDSCube* cube;
  ole::DispatchPtr worksheet;
  const std::string* news_item;
  CServerSheet* sheet_without_worksheet;

  // The sheet, when the cube still has one writing into the worksheet.
  CServerSheet* FindSheet() const {
    if (!worksheet) return sheet_without_worksheet;
    for (std::int32_t i = 0; i < cube->GetNumSheets(); ++i) {
      auto* sheet = static_cast<CServerSheet*>(cube->GetSheetAtIndex(i));
      if (sheet && sheet->IsWorksheet(worksheet.Get())) return sheet;
    }
    return nullptr;
  }
};

outside::ZVCDeployment ToUtility(const CDeployment& record) {
  return {record.has_filters, record.currency,        record.long_short_names,
          record.suppression, record.swap_row_column, record.filters};
}

void TakeDeployment(CServerSheet& sheet, const outside::ZVCDeployment& record) {
  if (!sheet.GetDeployment()) sheet.SetDeployment(std::make_unique<CDeployment>());
  CDeployment& own = *sheet.GetDeployment();
  own.has_filters = record.has_filters;
  own.currency = record.currency;
  own.long_short_names = record.long_short_names;
  own.suppression = record.suppression;
  own.swap_row_column = record.swap_row_column;
  own.filters = record.filters;
}

// The codes and titles of the dimensions' top categories, aligned: a dimension lacking either is
// left out of both.
void CollectDimensions(ZVDSCube* cube, std::vector<std::string>& codes,
                       std::vector<std::string>& titles) {
  NodeArray tops;
  cube->GetNodesAtLevel(tops, 1, -1);
  for (BaseTypeNode* node : tops) {
    const auto* category = dynamic_cast<ZVDSCategory*>(node);
    if (!category || category->GetDimCode().empty() || category->GetTitle().empty()) continue;
    codes.push_back(category->GetDimCode());
    titles.push_back(category->GetTitle());
  }
}

}  // namespace

bool CServerSheet::PublishToMarqen(ZVDSCube* cube) {
  if (!cube || !IsRemoteConnectionString(cube->GetTitle())) {
    MessageBoxA(ServerString(IDS_LOCAL_CUBE_NOT_AVAILABLE), 0);
    return false;
  }
  std::string server, cube_name;
  ParseRemoteConnectionString(cube->GetTitle(), server, cube_name);
  std::vector<std::string> codes, titles;
  CollectDimensions(cube, codes, titles);
  std::int32_t currency_mode = cube->GetNumCurrencies() <= 1 ? 3 : 2;

  if (CDeployment* own = GetDeployment())
    own->has_filters = own->filters.empty() ? 0 : 1;
  else
    SetDeployment(std::make_unique<CDeployment>());
  outside::ZVCDeployment deployment = ToUtility(*GetDeployment());
  std::string news_item = GetNewsItemId();
  ole::DispatchPtr worksheet(GetWorksheetDispatch());
  PublishContext context{cube, worksheet, &news_item, worksheet ? nullptr : this};

  // From here on this sheet may be gone: only the context finds it.
  bool published = false;
  try {
    published = outside::zvPublishToMarqen(win::MainWindow(), cube_name, server,
                                           &CServerSheet::PublishCallback, &context, codes, titles,
                                           &deployment, &currency_mode, 1, &news_item) == 1;
  } catch (const std::exception&) {
    // The utility's failures are its own to report; the sheet keeps what it filled in so far.
  }
  if (CServerSheet* sheet = context.FindSheet()) {
    TakeDeployment(*sheet, deployment);
    sheet->SetNewsItemId(news_item);
  }
  return published;
}

bool CServerSheet::PublishCallback(void* context, std::string& report,
                                   const outside::ZVCDeployment* deployment) {
  const auto* publish = static_cast<const PublishContext*>(context);
  if (!publish) return true;
  CServerSheet* sheet = publish->FindSheet();
  if (!sheet) return true;
  if (deployment) TakeDeployment(*sheet, *deployment);
  // The document carries the news item the person gave in the utility's dialog.
  sheet->SetNewsItemId(*publish->news_item);
  const std::string title = sheet->GetTitle();
  report = sheet->GetReportXML(publish->cube, &title);
  return true;
}

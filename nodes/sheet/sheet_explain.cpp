// What a crosstab cell means, in texts the server shows the user: the filter context, the titles
// of the cell's labels and the currency of its value; and the sheet's slice of the cube saved as
// a sub-cube.
#include "nodes/cube/node_status.h"
#include "nodes/cube/nodes_module.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/sheet/sheet_manager.h"

namespace {

// A label's extended title, marked when the label stands for a rank.
std::string ExplainedTitle(CLabelNode* label) {
  std::string title = label->GetExtendedCatTitle();
  if (label->FindAncestor(nullptr)->IsOfType(BaseTypeNode::kRankNode)) {
    CSheetManager::AddRankIdentifierToCatString(title);
  }
  return title;
}

}  // namespace

std::int32_t CSheetManager::ExplainDataOnly(std::int32_t column, std::int32_t row, ZVDSCube* cube,
                                            std::string& context, std::string& labels,
                                            std::string& currency) {
  if (GetRegion(column, row) == kOutside) return kStatusFailure;
  CLabelNode* column_label = nullptr;
  CLabelNode* row_label = nullptr;
  CellLabels(column, row, column_label, row_label);

  labels.clear();
  if (row_label) labels = ExplainedTitle(row_label);
  if (column_label) {
    labels =
        labels.empty() ? ExplainedTitle(column_label) : ExplainedTitle(column_label) + " " + labels;
  }

  NodeArray found;
  for (CLabelNode* label : {column_label, row_label}) {
    if (label) found.push_back(label);
  }
  std::vector<std::string> codes;
  GetCurrencyCodes(cube, found, codes, &currency);
  if (found.size() == 2) {
    currency = ChooseCurrency(codes[0], codes[1], currency);
  } else if (found.size() == 1 && codes[0] != currency) {
    currency = codes[0];
  }

  context = context_.GetEncodedQueryContext();
  return kStatusOk;
}

std::int16_t CSheetManager::SaveSubCube(const std::string& file_name, ZVDSCube* cube) {
  if (!cube) return kStatusFailure;
  std::vector<std::uint32_t> ids;
  for (const ZVDSCategory* category : context_.GetCategories()) {
    if (category) ids.push_back(category->GetCategoryID());
  }
  ids.push_back(0);
  return static_cast<std::int16_t>(cube->ExtractSubcube(file_name, ids.data()));
}

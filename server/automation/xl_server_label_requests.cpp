// Older requests of saved workbooks that rebuild a report node by node: a label of an axis
// (AddLabel) and an entry of the cube's category-code map (AddMapEntry).
#include "common/xcode.h"
#include "common/zvds_wrappers.h"
#include "nodes/sets/set_node.h"
#include "nodes/sheet/sheet_manager.h"
#include "server/automation/server_module.h"
#include "server/automation/xl_server.h"
#include "server/excel/workbook_cube.h"
#include "win/modal.h"
#include "zvds/zvds.h"

using namespace ole;

namespace {

// The bits of AddLabel's flags.
constexpr std::int32_t kColumnAxis = 0x01;
constexpr std::int32_t kDummy = 0x02;
constexpr std::int32_t kCommon = 0x04;
// Read for dummies and ordinary labels; the set nodes take no hidden argument.
constexpr std::int32_t kHidden = 0x08;
// Applied after construction, so it works for whichever kind was built.
constexpr std::int32_t kSuppressed = 0x10;
constexpr std::int32_t kSetHeading = 0x20;
constexpr std::int32_t kSetMember = 0x40;
constexpr std::int32_t kRank = 0x80;

// The first kind the flags name, in this order; an ordinary label without any.
BaseTypeNode::Type KindOfFlags(std::int32_t flags) {
  // The order decides when several bits are set: 0x22 holds both kDummy and kSetHeading and gives
  // a dummy.
  if (flags & kDummy) return BaseTypeNode::kDummy;
  if (flags & kSetHeading) return BaseTypeNode::kSetNode;
  if (flags & kSetMember) return BaseTypeNode::kSetLabel;
  if (flags & kRank) return BaseTypeNode::kRankNode;
  return BaseTypeNode::kLabel;
}

}  // namespace

CWorkbookCube* XLServer::FindReferencedCube(const std::string& name, Dispatch* workbook) {
  for (const CubeRef& cube : cubes_) {
    // Title and workbook must both match, so cubes with the same title in two workbooks stay
    // apart. The pointer is borrowed from cubes_.
    if (cube->GetTitle() == name && cube->IsWorkbook(workbook)) return cube.get();
  }
  win::AfxMessageBox(FormatServerString(IDS_NO_CUBE_REFERENCE, {name}), win::MB_OK);
  return nullptr;
}

CLabelNode* XLServer::MakeLabelNode(BaseTypeNode::Type kind, std::int32_t flags,
                                    const std::string& dimension, const std::string& category,
                                    const std::string& text, std::uint32_t id, CLabelNode* parent) {
  const bool common = (flags & kCommon) != 0;
  switch (kind) {
    case BaseTypeNode::kDummy:
    case BaseTypeNode::kLabel:
      return new CLabelNode(common, (flags & kHidden) != 0, true, dimension, category, id, text,
                            kind, parent, false, nullptr, nullptr, false);
    case BaseTypeNode::kSetNode: return new CSetNode(common, text, parent);
    case BaseTypeNode::kSetLabel:
      return new CSetLabel(common, text, dimension, category, parent, id);
    // A rank node ends here too, and AddLabel answers the null with 3.
    default: return nullptr;
  }
}

std::int32_t XLServer::AddLabel(const BStr& cube_name, const DispatchPtr& workbook,
                                std::int32_t sheet_index, std::int32_t parent_index,
                                std::int32_t node_index, const BStr& dimension,
                                const BStr& category, std::int32_t flags) {
  CWorkbookCube* cube = FindReferencedCube(cube_name.Text(), workbook.Get());
  CSheetManager* sheet = cube ? cube->GetSheetAtIndex(sheet_index) : nullptr;
  if (!sheet) return 3;
  // Flags of 0x11, for example, ask for a suppressed ordinary label on the column axis.
  const bool columns = (flags & kColumnAxis) != 0;
  CLabelNode* parent = nullptr;
  // Index 1 means the root of the axis, which gets that number here so that it can be looked up
  // like other nodes. Any other index except -1 must have been given to a node by an earlier call,
  // so parents have to be added before their children.
  if (parent_index == 1) {
    parent = sheet->GetRootNode(columns ? 1 : 0);
    if (parent) parent->SetTempNodeIndex(1);
  } else if (parent_index != -1) {
    parent = sheet->GetLabelNodeByTempIndex(columns, parent_index);
  }
  if (!parent) return 3;
  std::uint32_t id = 0;
  std::string text;
  // A closed cube cannot be asked, so the label is still built, with id 0 and an empty text.
  if (cube->IsOpen()) {
    if (cube->GetCatID(dimension.Text(), category.Text(), id) != 0) {
      // An unknown category gets the id 0xFFFFFFFF. When just the text lookup fails, the id that
      // was found is kept.
      id = static_cast<std::uint32_t>(-1);
      text = "n/a";
    } else if (GetCategoryText(cube->GetConnection(), id, ZVDS_TEXT_LABEL, text) != 0) {
      text = "n/a";
    }
  }
  CLabelNode* node =
      MakeLabelNode(KindOfFlags(flags), flags, dimension.Text(), category.Text(), text, id, parent);
  if (!node) return 3;
  node->Suppress((flags & kSuppressed) != 0);
  // Later calls name this node as their parent by this number.
  node->SetTempNodeIndex(node_index);
  return 0;
}

std::int32_t XLServer::AddMapEntry(const BStr& cube_name, const DispatchPtr& workbook,
                                   const BStr& key, const BStr& code) {
  CWorkbookCube* cube = FindReferencedCube(cube_name.Text(), workbook.Get());
  // A missing cube gives -1 here, where AddLabel gives 3; the user has already seen the message
  // from FindReferencedCube.
  if (!cube) return -1;
  cube->AddXMapEntry(key.Text(), CXCode(code.Text().c_str()));
  return 0;
}

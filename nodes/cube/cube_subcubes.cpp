// Sub-cubes: a local cube extracted from a parent cube, refreshed from it when the parent has
// changed, or given up for the parent when the parent forbids extraction.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/zvds_wrappers.h"
#include "nodes/cube/bes_stream.h"
#include "nodes/cube/zvds_cube.h"
#include "win/ascii_case.h"
#include "win/modal.h"

namespace {

// The permission block of a remote cube's open answer.
constexpr std::uint8_t kPermissionType = 2;
constexpr std::uint32_t kPermissionVersion = 1;
constexpr std::string_view kPermissionName = "SaveasMDC";
// The extraction parameters handed to the data server.
constexpr std::uint8_t kExtractionType = 4;
constexpr std::uint32_t kExtractionVersion = 1;
// Reasons of GetExtractionPermission: a block that is not a permission block, or not this one.
constexpr std::int32_t kReasonNotPermissionBlock = 5;
constexpr std::int32_t kReasonOtherPermission = 4;
// The text kind under which a sub-cube keeps its parent's name.
constexpr std::uint16_t kParentNameText = ZVDS_TEXT_FORMAT;

constexpr std::uint32_t kAskYesNo = win::MB_ICONQUESTION | win::MB_YESNO;
constexpr std::uint32_t kWarnYesNo = win::MB_ICONEXCLAMATION | win::MB_YESNO;
constexpr std::uint32_t kWarnOk = win::MB_ICONEXCLAMATION | win::MB_OK;

// Takes the first of `roots` with the dimension code out of further matching; null for none.
ZVDSCategory* TakeDimension(std::vector<ZVDSCategory*>& roots, const std::string& code) {
  const auto found = std::ranges::find_if(
      roots, [&code](const ZVDSCategory* root) { return root && root->GetDimCode() == code; });
  if (found == roots.end()) return nullptr;
  return std::exchange(*found, nullptr);
}

// What a sub-cube's dimension stands for in its parent: its root, or for a measures dimension
// cut down to one measure, that measure.
ZVDSCategory* SoughtCategory(ZVDSCategory& root) {
  if (!root.IsMeasure(false)) return &root;
  NodeArray children;
  root.CountChildren(BaseTypeNode::kCategory, &children);
  return children.size() == 1 ? static_cast<ZVDSCategory*>(children[0]) : &root;
}

// The ID of the category of `cube` with the same dimension code and code; 0 when it has none.
std::uint32_t FindByCode(ZVDSCube& cube, const ZVDSCategory& category) {
  std::uint32_t dimension_id = 0;
  cube.GetDimID(category.GetDimCode(), dimension_id);
  ZVDS_CATEGORY record{};
  const std::uint16_t status = zvdsFindCategory(cube.GetConnection(), dimension_id,
                                                category.GetCatCode().c_str(), &record);
  return status == ZVDS_OK ? record.category_id : 0;
}

}  // namespace

// The parent that opened is remembered with the name the sub-cube then gives (a refresh from a
// parent found elsewhere names the new place): only a parent that opened as a cube may widen where
// the sub-cube's drill targets are looked for.
std::uint16_t ZVDSCube::UpdateSubcube(std::uint32_t handle, bool skip) {
  win::ModuleStateSwitch module(kNodesModule);
  checked_parent_name_.clear();
  opened_parent_.clear();
  if (GetTitle().starts_with(NodesString(IDS_REMOTE_PREFIX))) return kStatusOk;
  if (skip || !open_ || !IsSubcube()) return kStatusOk;

  const std::unique_ptr<ZVDSCube> parent = GetParentCube(handle, false);
  if (!parent) return kStatusFailure;
  if (!parent->IsOpen()) {
    MessageBox(NodesString(IDS_PARENT_UNAVAILABLE), kWarnOk);
    return kStatusOk;
  }
  const std::uint16_t status = RefreshFromParent(handle, *parent);
  checked_parent_name_ = GetParentCubeName();
  opened_parent_ = parent->GetTitle();
  return status;
}

std::string ZVDSCube::GetOpenedParentCube() {
  const std::string name = GetParentCubeName();
  return !name.empty() && name == checked_parent_name_ ? opened_parent_ : std::string();
}

// An out-of-date sub-cube is refreshed from its open parent, or given up for the parent where
// the parent forbids extraction, as the user answers.
std::uint16_t ZVDSCube::RefreshFromParent(std::uint32_t handle, ZVDSCube& parent) {
  if (!IsOutOfDate(parent)) return kStatusOk;
  if (parent.IsExtractionPermitted()) {
    if (MessageBox(NodesString(IDS_REFRESH_SUBCUBE), kWarnYesNo) != win::IDYES) return kStatusOk;
    return SyncSubcube(handle, parent);
  }
  const std::string question = FormatNodesString(IDS_USE_PARENT_INSTEAD, {parent.GetTitle()});
  if (MessageBox(question, kAskYesNo) == win::IDYES) SwitchToCube(handle, parent);
  return kStatusOk;
}

bool ZVDSCube::GetExtractionPermission(std::span<const std::uint8_t> block, std::int32_t& reason) {
  reason = 0;
  if (block.empty()) {
    reason = kReasonNotPermissionBlock;
    return false;
  }
  BESStream stream(block);
  // A later version of the block is still read: only its items count.
  stream.Validate(kPermissionType, kPermissionVersion);
  if (stream.ReadMark() != 1) {
    reason = kReasonNotPermissionBlock;
    return false;
  }
  std::string name;
  if (stream.ReadString(name) != BESStream::kOk || !win::SameName(name, kPermissionName)) {
    reason = kReasonOtherPermission;
    return false;
  }
  std::uint32_t permitted = 0;
  if (stream.ReadMark() != 2 || stream.ReadUnsigned(permitted) != BESStream::kOk) {
    reason = kReasonNotPermissionBlock;
    return false;
  }
  return permitted != 0;
}

bool ZVDSCube::IsSubcube() const {
  constexpr std::uint32_t kMarked = ZVDS_CUBE_SUBCUBE_KNOWN | ZVDS_CUBE_SUBCUBE;
  const std::uint32_t flags = info_.flags;
  return (flags & kMarked) == kMarked;
}

std::string ZVDSCube::GetParentCubeName() {
  std::string name;
  if (open_ && IsSubcube())
    GetCategoryText(connection_, info_.parent_text_id, kParentNameText, name);
  return name;
}

std::unique_ptr<ZVDSCube> ZVDSCube::GetParentCube(std::uint32_t handle, bool flag) {
  // An unreadable name stays empty: the open fails and the user may find the parent.
  const std::string name = GetParentCubeName();
  std::unique_ptr<ZVDSCube> parent = CreateCube(name);
  if (!parent) return nullptr;
  std::uint16_t connection = 0;
  const std::uint16_t status = parent->Open(handle, connection, "", "");
  if (status == ZVDS_OK || status == ZVDS_E_CANCELLED) return parent;
  if (MessageBox(NodesString(IDS_FIND_PARENT), kAskYesNo) != win::IDYES) return parent;
  // One search: a path that does not open either leaves the parent closed.
  const std::string path = FindMissingCube(name, flag ? 1 : 0);
  if (path.empty()) return parent;
  parent->SetTitle(path);
  parent->Open(handle, connection, "", "");
  return parent;
}

bool ZVDSCube::IsOutOfDate(ZVDSCube& parent) {
  ZVDS_STATUS_RECORD own{};
  ZVDS_STATUS_RECORD parents{};
  return zvdsGetStatus(connection_, &own) == ZVDS_OK &&
         zvdsGetStatus(parent.connection_, &parents) == ZVDS_OK && own.stamp < parents.stamp;
}

std::uint16_t ZVDSCube::ExtractSubcube(const std::string& path, const std::uint32_t* ids) {
  BESStream parameters(kExtractionType, kExtractionVersion);
  parameters.WriteUserMark(1);
  parameters.WriteString(GetTitle());
  parameters.Close();
  return zvdsExtractSubcubeEx(connection_, path.c_str(), ids, parameters.GetData());
}

std::uint16_t ZVDSCube::SyncSubcube(std::uint32_t handle, ZVDSCube& parent) {
  std::vector<std::uint32_t> ids;
  if (const std::uint16_t status = GetSubcubeContextFromParent(parent, ids)) return status;
  ids.push_back(0);

  // The file is closed before it is replaced. The data server writes the new sub-cube beside it
  // and renames it over the file only when the whole extraction succeeded, so a failure leaves
  // the file as it was, to be opened again.
  Close();
  const std::string path = GetTitle();
  std::uint16_t status = parent.ExtractSubcube(path, ids.data());
  std::uint16_t connection = 0;
  if (status == ZVDS_OK) status = Open(handle, connection, "", "");
  if (status != ZVDS_OK) {
    MessageBox(NodesString(IDS_SUBCUBE_NOT_SYNCHRONISED), kWarnOk);
    status = Open(handle, connection, "", "");
  }
  // Open found no tree (Close dropped it), so the cache and the sheets are brought along here.
  AfterTreeChange();
  return status;
}

std::uint16_t ZVDSCube::GetSubcubeContextFromParent(ZVDSCube& parent,
                                                    std::vector<std::uint32_t>& ids) {
  std::vector<ZVDSCategory*> unmatched = DimensionRoots();
  bool differs = false;
  for (ZVDSCategory* parent_root : parent.DimensionRoots()) {
    ZVDSCategory* own_root = TakeDimension(unmatched, parent_root->GetDimCode());
    const std::uint32_t id = own_root ? FindByCode(parent, *SoughtCategory(*own_root)) : 0;
    differs = differs || id == 0;
    ids.push_back(id != 0 ? id : parent_root->GetCategoryID());
  }
  if (!differs) return kStatusOk;
  const std::string question =
      FormatNodesString(IDS_STRUCTURE_DIFFERS, {GetTitle(), parent.GetTitle()});
  return MessageBox(question, kAskYesNo) == win::IDYES ? kStatusOk : kStatusFailure;
}

std::uint16_t ZVDSCube::SwitchToCube(std::uint32_t handle, ZVDSCube& other) {
  // The cube becomes the other one, permission included: a ".cub" name would otherwise keep the
  // permission of the cube it was.
  SetExtractionPermission(other.IsExtractionPermitted());
  SetTitle(other.GetTitle());
  // Open drops the tree and the connection of the cube it was, and brings the cache and the
  // sheets along.
  std::uint16_t connection = 0;
  return Open(handle, connection, "", "");
}

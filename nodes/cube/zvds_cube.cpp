// The cube object: opening, the dimension roots, the sheet managers and the category lookups.
#include "nodes/cube/zvds_cube.h"

#include <algorithm>
#include <cstring>

#include "common/connection_string.h"
#include "common/zvds_wrappers.h"
#include "nodes/cube/bes_stream.h"
#include "nodes/cube/nodes_app.h"
#include "nodes/sheet/sheet_manager.h"
#include "win/ascii_case.h"
#include "win/wait_cursor.h"
#include "xmltr/meta/meta_category_nodes.h"

namespace {

// Every bit of the sixteen but 10 and 11. It is set on a connection, so OpenAttempt gives it to
// each new one.
constexpr std::uint32_t kCategoryClassMask = 0xF3FF;
constexpr std::uint32_t kParentsOptions = 0x48000;

// The first text of that kind for the ID in an answer's text table; empty when there is none.
std::string AnswerText(const ZVDS_TEXT_ENTRY* texts, std::uint32_t id, std::uint16_t kind) {
  // An entry with ID 0 ends the table, so ID 0 itself is never found; a null table counts as an
  // empty one. A null text is turned into "", because a std::string must not be made from a null
  // pointer.
  for (const ZVDS_TEXT_ENTRY* entry = texts; entry && entry->id != 0; ++entry) {
    if (entry->id == id && entry->kind == kind) return entry->text ? entry->text : "";
  }
  return {};
}

// The pointer borrows the string's characters: the string must outlive its use and stay unchanged.
// Open passes its own parameters, which live through both attempts.
const char* TextOrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

// The categories from the dimension root down to `node`.
std::vector<const BaseTypeNode*> PathTo(const BaseTypeNode* node) {
  // Climbs by parent and then reverses, which puts the dimension root first. The cube is no
  // category and ends the climb, so the path of the cube itself is empty.
  std::vector<const BaseTypeNode*> path;
  for (; node && node->GetType() == BaseTypeNode::kCategory; node = node->GetParent())
    path.push_back(node);
  std::ranges::reverse(path);
  return path;
}

// Whether a search of the dimension meets `a` before `b` (two nodes of one category reached by
// different paths). A search looks at a category's children together before entering any of
// them, so nodes come in the order of their parents in a walk of the tree, and siblings in
// their order.
bool MetBefore(const ZVDSCategory* a, const ZVDSCategory* b) {
  const BaseTypeNode* a_parent = a->GetParent();
  const BaseTypeNode* b_parent = b->GetParent();
  // Siblings need no paths: their positions under the shared parent decide.
  if (a_parent == b_parent) return a_parent->GetChildIndex(a) < a_parent->GetChildIndex(b);
  const std::vector<const BaseTypeNode*> a_path = PathTo(a_parent);
  const std::vector<const BaseTypeNode*> b_path = PathTo(b_parent);
  // Finds the first step where the two ways down part. With a's parent at R, X and b's at R, Y, Z
  // the step is X against Y, and the order of X and Y under R decides.
  const auto [a_step, b_step] = std::ranges::mismatch(a_path, b_path);
  // A path that ends first is the start of the other one, and a parent higher up has its children
  // looked at earlier. The parents differ here, so the paths cannot both end. A dimension root's
  // parent is the cube with its empty path, so a root comes before every deeper node.
  if (a_step == a_path.end()) return true;  // a's parent is above b's
  if (b_step == b_path.end()) return false;
  // Both steps hang under this node, the last one the paths share, or the cube when they part at
  // the first step.
  const BaseTypeNode* fork = (*a_step)->GetParent();
  return fork->GetChildIndex(*a_step) < fork->GetChildIndex(*b_step);
}

}  // namespace

ZVDSCube::ZVDSCube(std::string_view name) : ZVDSNode(name, kCube) {}

ZVDSCube::~ZVDSCube() {
  zvdsClose(connection_);
  // The sheets go first: they may hold categories of the tree and the cube.
  sheets_.clear();
  // Close's ReleaseCategories step has no counterpart here: the cube's own sheets are already
  // deleted, and a working copy must have gone before the cube.
  RemoveAllChildren();
}

// ---------------------------------------------------------------------------------------------
// Opening

std::uint16_t ZVDSCube::Open(std::uint32_t handle, std::uint16_t& connection,
                             const std::string& text1, const std::string& text2) {
  win::ModuleStateSwitch module(kNodesModule);
  NodesApp().Log().LogMessage("ZVXNodes - ZVDSCube::Open\n");
  win::WaitCursor wait;
  // Cleared before anything can fail, so that each failing path leaves 0 with the caller.
  connection = 0;
  // Must be read before Close, which empties the tree and the connection that tell it.
  const bool had_tree = CountChildren() > 0 || connection_ != 0;
  Close();

  OpenAnswer answer(0);
  std::uint16_t status = OpenAttempt(handle, answer, TextOrNull(text1), TextOrNull(text2));
  if (status == ZVDS_E_COMPRESSED) {
    // One unpack and one more attempt: a file the data server still calls packed afterwards is a
    // failure, not a reason to unpack again.
    const std::string path = GetTitle();
    // A failed unpack is shown under its own message and becomes kStatusFailure, which the last
    // branch below leaves out, so the user does not get a second message.
    if (zvdsUnpackMDC(path.c_str()) != ZVDS_OK) {
      status = ReportOpenFailure(IDS_UNCOMPRESS_FAILED, 0);
    } else {
      status = OpenAttempt(handle, answer, TextOrNull(text1), TextOrNull(text2));
    }
  }
  if (status == ZVDS_OK) {
    // The data server did open this cube, so its connection has to be closed here and forgotten.
    // The caller's `connection` is still 0, and `open_` is still false from Close.
    if (info_.dimension_count < 2) {
      zvdsClose(connection_);
      connection_ = 0;
      MessageBox(FormatNodesString(IDS_OPEN_FAILED, {NodesString(IDS_TOO_FEW_DIMENSIONS)}), 0);
      status = kStatusFailure;
    } else {
      connection = connection_;
      // The roots, codes and labels are read out of the answer, so this must happen while `answer`
      // still holds it.
      BuildDimensions(*answer);
      open_ = true;
      FillCurrencyArray(answer->currency_count);
    }
  } else if (status != ZVDS_E_CANCELLED && status != ZVDS_E_ACCESS_DENIED &&
             status != kStatusFailure) {
    // Any data server code other than cancelled or access denied is shown and turned into
    // kStatusFailure. A file still reported as packed after the second attempt ends here too.
    status = ReportOpenFailure(IDS_OPEN_FAILED, 0);
  }
  // Runs after a failed opening as well: Close made the sheets let go of their categories, and
  // they must be told of the tree as it now is, even if it is empty.
  if (had_tree) AfterTreeChange();
  return status;
}

std::uint16_t ZVDSCube::OpenAttempt(std::uint32_t handle, OpenAnswer& answer, const char* text1,
                                    const char* text2) {
  // A second attempt must not see what the first one left in the description.
  info_ = ZVDS_CUBE_INFO{};
  const std::string name = GetTitle();
  connection_ = zvdsOpenEx(handle, name.c_str(), GetParentWindow(), 0, text1, text2, 0, 0, 0,
                           &info_, answer.get());
  // Without a connection there is none to ask about, so the error is read under 0. An OK answer is
  // replaced by kStatusFailure; otherwise Open would take the missing connection for a success.
  if (connection_ == 0) {
    const std::uint16_t status = zvdsGetError(0);
    return status == ZVDS_OK ? kStatusFailure : status;
  }
  if (IsRemoteConnectionString(name)) {
    std::int32_t reason = 0;
    // A remote cube's permission comes from the block in the answer; the reason for a refusal is
    // not kept.
    extraction_permitted_ = GetExtractionPermission(DataServerBlock(answer->permission), reason);
  } else if (GetCubeType() != CUBE_CUB) {
    // A title ending in ".cub" skips this branch and keeps the flag's present value, which is
    // false in a new cube.
    extraction_permitted_ = true;
  }
  zvdsSetCategoryClass(connection_, kCategoryClassMask);
  return ZVDS_OK;
}

// Shows the message and answers the status in one step, so that a caller can assign the result and
// know the user has been told.
std::uint16_t ZVDSCube::ReportOpenFailure(NODES_STRING_ID message, std::uint16_t connection) {
  MessageBox(FormatNodesString(message, {DataServerExplanation(connection)}), 0);
  return kStatusFailure;
}

void ZVDSCube::BuildDimensions(const ZVDS_OPEN_ANSWER& answer) {
  const std::uint16_t count = info_.dimension_count;
  for (std::uint16_t i = 0; i < count; ++i) {
    const ZVDS_CATEGORY& root = answer.roots[i];
    std::string dimension_code;
    // The roots and the dimension records are matched by root category ID, not by position: if
    // roots[0] has ID 12 and dimensions[2] names 12 as its root, the code comes from
    // dimensions[2]. Without a match the code stays empty, and a lookup by code will not find that
    // root.
    for (std::uint16_t d = 0; d < count; ++d) {
      if (answer.dimensions[d].root_category_id == root.category_id) {
        dimension_code =
            AnswerText(answer.texts, answer.dimensions[d].dimension_id, ZVDS_TEXT_CODE);
        break;
      }
    }
    // The node is given the cube as its parent and no pointer is kept here; DimensionRoots finds
    // it again among the cube's children.
    new ZVDSCategory(AnswerText(answer.texts, root.category_id, ZVDS_TEXT_LABEL), this, root,
                     AnswerText(answer.texts, root.category_id, ZVDS_TEXT_CODE), dimension_code);
  }
}

void ZVDSCube::Close() {
  // Must come before the tree is dropped, while the category pointers held by the sheets and
  // working copies still point to living nodes.
  for (CSheetManager* sheet : SheetsOfTree()) sheet->ReleaseCategories();
  // The three indexes hold bare pointers into the tree and must be emptied with it. A leftover ID
  // entry would be answered as a deleted node, and a leftover root could match a new root made at
  // the same address, which would then never be walked.
  categories_by_id_.clear();
  loaded_by_id_.clear();
  indexed_roots_.clear();
  RemoveAllChildren();
  zvdsClose(connection_);
  connection_ = 0;
  open_ = false;
}

void ZVDSCube::AfterTreeChange() {
  // The results were kept under keys that the new connection would meet again, and would be
  // answered with values of the cube as it was.
  ad_hoc_results_.clear();
  for (CSheetManager* sheet : SheetsOfTree()) sheet->UpdateFromCube(this);
}

std::vector<CSheetManager*> ZVDSCube::SheetsOfTree() const {
  std::vector<CSheetManager*> sheets;
  // The list is a copy, so a sheet that joins or leaves the cube's lists during a call does not
  // disturb the caller's loop. It owns nothing: a sheet deleted meanwhile would leave a dead
  // pointer in it.
  for (const auto& sheet : sheets_) sheets.push_back(sheet.get());
  sheets.insert(sheets.end(), working_sheets_.begin(), working_sheets_.end());
  return sheets;
}

void ZVDSCube::GetZVDSErrorMsg() {
  zvdsGetError(connection_);
  MessageBox(DataServerExplanation(connection_), 0);
}

std::int32_t ZVDSCube::GetNumDimensions() { return CountChildren(); }

ZVDSCube::CUBE_TYPES ZVDSCube::GetCubeType() const {
  const std::string& title = GetTitle();
  // Only the last point counts: "sales.v2.MDC" gives "MDC" and so CUBE_MDC. A title that ends in a
  // point has an empty extension and is CUBE_OTHER.
  const std::size_t point = title.rfind('.');
  if (point == std::string::npos) return CUBE_OTHER;
  const std::string_view extension = std::string_view(title).substr(point + 1);
  if (win::SameName(extension, "mdc")) return CUBE_MDC;
  if (win::SameName(extension, "cub")) return CUBE_CUB;
  return CUBE_OTHER;
}

void ZVDSCube::DestroyAllocatedObject(std::uint16_t kind, void* object) {
  zvdsDestroyAllocatedObject(connection_, kind, object);
}

// ---------------------------------------------------------------------------------------------
// Sheet managers

void ZVDSCube::AddSheet(std::unique_ptr<CSheetManager> sheet) {
  if (sheet) sheets_.push_back(std::move(sheet));
}

void ZVDSCube::AddWorkingSheet(CSheetManager* sheet) {
  // A sheet listed twice would release and rebind its categories twice at each change of the tree.
  if (sheet && std::ranges::find(working_sheets_, sheet) == working_sheets_.end())
    working_sheets_.push_back(sheet);
}

void ZVDSCube::RemoveWorkingSheet(CSheetManager* sheet) { std::erase(working_sheets_, sheet); }

CSheetManager* ZVDSCube::GetSheetAtIndex(std::int32_t index) const {
  // The index is tested for a negative value before the cast to an unsigned size, which would turn
  // it into a huge one. The property getters and setters lean on the null answer for a bad index.
  if (index < 0 || index >= static_cast<std::int32_t>(sheets_.size())) return nullptr;
  return sheets_[static_cast<std::size_t>(index)].get();
}

std::int32_t ZVDSCube::PurgeSheets() {
  const std::size_t before = sheets_.size();
  // The sheets behind a deleted one move down, so an index obtained before a purge may name
  // another sheet afterwards.
  std::erase_if(sheets_, [](const auto& sheet) { return !sheet->Validate(); });
  return static_cast<std::int32_t>(before - sheets_.size());
}

std::int32_t ZVDSCube::GetNumSheets() {
  // Purging first makes each index below the answered count name a sheet that still validates. The
  // count is therefore no plain read: it can delete sheets and shift indexes.
  PurgeSheets();
  return static_cast<std::int32_t>(sheets_.size());
}

void ZVDSCube::UpDateAllSheets() {
  // Reaches the cube's own sheets only, unlike AfterTreeChange, which includes the working copies.
  for (const auto& sheet : sheets_) sheet->UpDate(this, nullptr, false);
}

std::string ZVDSCube::GetSheetTitle(std::int32_t index) const {
  CSheetManager* sheet = GetSheetAtIndex(index);
  return sheet ? sheet->GetTitle() : std::string();
}

std::int16_t ZVDSCube::SuppressRows(bool suppress) {
  for (const auto& sheet : sheets_) sheet->SetSuppressRows(suppress);
  return 0;
}

std::int16_t ZVDSCube::SuppressColumns(bool suppress) {
  for (const auto& sheet : sheets_) sheet->SetSuppressColumns(suppress);
  return 0;
}

// Makes a getter and a setter for one property: (Indent, kIndent) gives GetSheetIndent and
// SetSheetIndent. Name must match the pair declared in the class, and Bit a constant of
// CSheetManager.
#define ZV_SHEET_PROPERTY(Name, Bit)                                              \
  bool ZVDSCube::GetSheet##Name(std::int32_t index) const {                       \
    const CSheetManager* sheet = GetSheetAtIndex(index);                          \
    return sheet && sheet->GetProperty(CSheetManager::Bit);                       \
  }                                                                               \
  void ZVDSCube::SetSheet##Name(std::int32_t index, bool on) {                    \
    if (CSheetManager* sheet = GetSheetAtIndex(index)) sheet->SetProperty(CSheetManager::Bit, on); \
  }

// The two names do not always agree: AutoQuery is kept in kQueriesProperty, BoldDrillCue in
// kBoldDrillUp and FilterInSheet in kDisplayContext.
ZV_SHEET_PROPERTY(AutoUpdate, kAutoUpdate)
ZV_SHEET_PROPERTY(AutoUpdateCats, kAutoUpdateCats)
ZV_SHEET_PROPERTY(FormatMeasures, kFormatMeasures)
ZV_SHEET_PROPERTY(FormatBorders, kFormatBorders)
ZV_SHEET_PROPERTY(Indent, kIndent)
ZV_SHEET_PROPERTY(AutoQuery, kQueriesProperty)
ZV_SHEET_PROPERTY(BoldDrillCue, kBoldDrillUp)
ZV_SHEET_PROPERTY(FilterInSheet, kDisplayContext)
#undef ZV_SHEET_PROPERTY

bool ZVDSCube::GetSheetSuppressRows(std::int32_t index) const {
  // Suppression has its own accessors in the sheet manager instead of a property bit, which is why
  // these four methods are written out and not made by the macro.
  const CSheetManager* sheet = GetSheetAtIndex(index);
  return sheet && sheet->GetSuppressRows();
}

void ZVDSCube::SetSheetSuppressRows(std::int32_t index, bool on) {
  if (CSheetManager* sheet = GetSheetAtIndex(index)) sheet->SetSuppressRows(on);
}

bool ZVDSCube::GetSheetSuppressColumns(std::int32_t index) const {
  const CSheetManager* sheet = GetSheetAtIndex(index);
  return sheet && sheet->GetSuppressColumns();
}

void ZVDSCube::SetSheetSuppressColumns(std::int32_t index, bool on) {
  if (CSheetManager* sheet = GetSheetAtIndex(index)) sheet->SetSuppressColumns(on);
}

// ---------------------------------------------------------------------------------------------
// Category lookups

std::vector<ZVDSCategory*> ZVDSCube::DimensionRoots() {
  NodeArray nodes;
  // Asking for the category kind alone is what makes the cast below valid.
  BaseTypeNode::CountChildren(kCategory, &nodes);
  std::vector<ZVDSCategory*> roots;
  for (BaseTypeNode* node : nodes) roots.push_back(static_cast<ZVDSCategory*>(node));
  return roots;
}

ZVDSCategory* ZVDSCube::DimensionRoot(std::uint32_t dimension_id) {
  for (ZVDSCategory* root : DimensionRoots()) {
    if (root->GetDimensionID() == dimension_id) return root;
  }
  return nullptr;
}

ZVDSCategory* ZVDSCube::DimensionRoot(std::string_view dimension_code) {
  for (ZVDSCategory* root : DimensionRoots()) {
    // Codes are compared exactly, with regard to case.
    if (root->GetDimCode() == dimension_code) return root;
  }
  return nullptr;
}

ZVDSCategory* ZVDSCube::QuickGetNodeFromID(std::uint32_t id) {
  if (const auto known = categories_by_id_.find(id); known != categories_by_id_.end())
    return known->second;
  BaseTypeNode* first = nullptr;
  // With no dimension root under the cube there is nothing to find, so the data server is not
  // asked.
  if (GetChild(0, first) != kStatusOk || first->GetType() != kCategory) return nullptr;
  ZVDS_CATEGORY record{};
  // The record is needed for its dimension, which tells whose loaded nodes to search. This reads
  // one record and loads no children into the tree.
  if (zvdsGetCategory(connection_, id, &record) != ZVDS_OK) return nullptr;
  ZVDSCategory* root = DimensionRoot(record.dimension_id);
  if (!root) return nullptr;
  const std::vector<ZVDSCategory*>& nodes = LoadedNodes(*root, id);
  if (nodes.empty()) return nullptr;
  // A category with several parents can have several loaded nodes. The one a search of the tree
  // would meet first is chosen, so the answer does not depend on the order in which they were
  // loaded.
  ZVDSCategory* found = *std::ranges::min_element(nodes, MetBefore);
  // Only a hit is remembered, since a category not loaded now may load later. A choice once made
  // stands until Close.
  categories_by_id_.emplace(id, found);
  return found;
}

const std::vector<ZVDSCategory*>& ZVDSCube::LoadedNodes(ZVDSCategory& root, std::uint32_t id) {
  static const std::vector<ZVDSCategory*> kNone;
  // The insertion succeeds only the first time a root is seen, so the walk runs once for each
  // dimension until Close empties the set.
  if (indexed_roots_.insert(&root).second) {
    root.VisitLoaded([this](ZVDSCategory& category) {
      // A category loaded under two parents adds two nodes under its one ID.
      loaded_by_id_[category.GetCategoryID()].push_back(&category);
    });
  }
  // A plain find, where the index operator would leave an empty entry behind for each ID that is
  // not loaded. The returned list grows as categories load, so a caller should not keep iterators
  // into it across a fetch.
  const auto loaded = loaded_by_id_.find(id);
  return loaded == loaded_by_id_.end() ? kNone : loaded->second;
}

void ZVDSCube::CategoryAdded(ZVDSCategory& category) {
  // A category of a dimension not indexed yet is left out: the first walk will collect it, and
  // adding it now would list it twice.
  if (indexed_roots_.contains(category.GetDimensionRoot()))
    loaded_by_id_[category.GetCategoryID()].push_back(&category);
}

ZVDSCategory* ZVDSCube::GetCategoryNodeFromID(std::uint32_t id) {
  if (ZVDSCategory* found = QuickGetNodeFromID(id)) return found;
  ZVDS_CATEGORY record{};
  if (zvdsGetCategory(connection_, id, &record) != ZVDS_OK) return nullptr;
  // A category of one parent, whose parent is found the same way, loads with its siblings: the
  // lookup fetches the children on its path instead of walking the dimension from its root, so
  // that looking up many categories in turn costs what they load.
  if (record.parent_count <= 1 && record.parent_id != 0) {
    // Climbs to the nearest loaded ancestor and loads on the way back. If M lies under Q and Q
    // under a loaded Y, the call for M asks for Q, which finds Y, expands it and answers Q;
    // expanding Q then gives M.
    if (ZVDSCategory* parent = GetCategoryNodeFromID(record.parent_id)) {
      parent->ExpandAllChildren();
      if (ZVDSCategory* found = QuickGetNodeFromID(id)) return found;
    }
  }
  // Left for a category with several parents or none, and for one the climb did not find: its
  // dimension searches for it from the root.
  ZVDSCategory* root = DimensionRoot(record.dimension_id);
  return root ? root->GetCategoryNodeFromID(id) : nullptr;
}

std::uint32_t ZVDSCube::LostCategoryID(const std::string& dimension_code,
                                       const std::string& category_code) {
  // The ID made from the codes may be one the file gives a category of its own, which would then
  // read back in its place: the next one no category has is taken instead, the same one for the
  // same codes as long as the file stays as it is.
  constexpr std::uint32_t kNoCategory = 0xFFFFFFFF, kUpperHalf = 0x80000000u;
  std::uint32_t id = CMetaCatNode::LostCategoryID(dimension_code, category_code);
  ZVDS_CATEGORY record{};
  // The data server is not asked about 0xFFFFFFFF, which is passed over by going on at 0x80000000.
  // If 0xFFFFFFFE is taken, the next IDs are 0xFFFFFFFF, skipped, and then 0x80000000. Any status
  // but ZVDS_OK counts as an ID no category has.
  while (id == kNoCategory || zvdsGetCategory(connection_, id, &record) == ZVDS_OK)
    id = id == kNoCategory ? kUpperHalf : id + 1;
  return id;
}

ZVDSCategory* ZVDSCube::QuickGetNodeFromCode(std::string_view dimension_code,
                                             std::string_view category_code) {
  // The category code is searched in this one dimension only, so the same code in another
  // dimension does not matter. An unknown dimension code gives null.
  ZVDSCategory* root = DimensionRoot(dimension_code);
  return root ? root->QuickGetNodeFromCode(dimension_code, category_code) : nullptr;
}

ZVDSCategory* ZVDSCube::GetCategoryNodeFromCode(std::string_view dimension_code,
                                                std::string_view category_code) {
  ZVDSCategory* root = DimensionRoot(dimension_code);
  return root ? root->GetCategoryNodeFromCode(dimension_code, category_code) : nullptr;
}

ZVDSCategory* ZVDSCube::GetCategoryFromLevelCode(std::string_view dimension_code,
                                                 std::string_view level_code) {
  ZVDSCategory* root = DimensionRoot(dimension_code);
  return root ? root->GetCategoryFromLevelCode(level_code, std::nullopt) : nullptr;
}

ZVDSCategory* ZVDSCube::GetCategoryFromLevelLabel(std::string_view dimension_code,
                                                  std::string_view level_label) {
  ZVDSCategory* root = DimensionRoot(dimension_code);
  return root ? root->GetCategoryFromLevelLabel(level_label, std::nullopt) : nullptr;
}

std::uint16_t ZVDSCube::GetParentIDs(std::uint32_t id, std::vector<std::uint32_t>& ids,
                                     bool report) {
  std::uint8_t program[7] = {103, 0, 0, 0, 0, 1, 0};
  // Writes the ID into bytes 1 to 4, lowest byte first: 0x01020304 makes the program 103, 4, 3, 2,
  // 1, 1, 0.
  for (int i = 0; i < 4; ++i) program[1 + i] = static_cast<std::uint8_t>(id >> (8 * i));
  QueryAnswer answer(connection_);
  const std::uint16_t status =
      QueryEx(nullptr, program, kParentsOptions, nullptr, answer.get(), report);
  if (status == ZVDS_OK) {
    // The IDs are added behind whatever the caller's list already holds, and a failed query leaves
    // the list as it was.
    for (std::uint32_t i = 0; i < answer->count; ++i) {
      ids.push_back(answer->block->categories[i].category_id);
    }
  }
  return status;
}

std::uint16_t ZVDSCube::GetParentNodes(ZVDSCategory* category, bool ancestors,
                                       std::vector<ZVDSCategory*>& parents,
                                       std::uint16_t capacity) {
  // Emptied before any check, so that a caller who gets a failure finds no parents of an earlier
  // call.
  parents.clear();
  ZVDSCategory* root = category ? DimensionRoot(category->GetDimensionID()) : nullptr;
  if (!root) return kStatusFailure;
  // Filled with zeros, so that a place the data server does not write reads as no ID and stays
  // null below.
  std::vector<std::uint32_t> ids(capacity, 0);
  std::uint16_t count = 0;
  const std::uint16_t status = zvdsGetParents(connection_, category->GetCategoryID(), ids.data(),
                                              capacity, ancestors ? 1 : 0, &count);
  if (status != ZVDS_OK) return status;
  // The data server answers the full count; only the first `capacity` IDs were written.
  parents.assign(std::min(count, capacity), nullptr);
  for (std::size_t i = 0; i < parents.size(); ++i) {
    // The lookup may fetch children. An ID it does not find leaves a null in its place, so the
    // positions still match the data server's order.
    if (ids[i] != 0) parents[i] = root->GetCategoryNodeFromID(ids[i]);
  }
  return status;
}

bool ZVDSCube::IsChildOf(std::uint32_t a, std::uint32_t b) {
  if (ZVDSCategory* parent = QuickGetNodeFromID(b)) {
    // A category with no step parent has its record's parent as its only one: asked for each
    // label of a layout, this fetches no children.
    if (const ZVDSCategory* child = QuickGetNodeFromID(a); child && child->GetNumParents() <= 1)
      return child->GetCategory().parent_id == b;
    // The record names only one parent, which does not settle the question for a category with
    // several; one that is not loaded has no node to read. The children of `b` are loaded and
    // searched instead.
    parent->ExpandAllChildren();
    return parent->HasChild(a, false);
  }
  // A label's category that a file opened anew no longer has is nobody's child; the question is
  // asked while labels are drawn, so it tells nobody.
  std::vector<std::uint32_t> ids;
  if (GetParentIDs(a, ids, false) != ZVDS_OK) return false;
  return std::ranges::find(ids, b) != ids.end();
}

// Label fields, construction, comparison and the climbing queries.
#include "nodes/labels/label_node.h"

#include <string>

#include "common/zvds_wrappers.h"
#include "nodes/cube/zvds_category.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/labels/rank_node.h"

namespace {

// Formula text doubles every double quote.
std::string Quoted(const std::string& text, bool quote) {
  if (!quote) return text;
  std::string quoted;
  for (const char c : text) {
    quoted += c;
    // For example, the text 5" pipe comes out as 5"" pipe.
    if (c == '"') quoted += '"';
  }
  return quoted;
}

// A null category gives empty text, so the constructor that takes a category can call this without
// a test of its own. With `dimension` set, the text goes into the dimension code, otherwise into
// the category code.
std::string CategoryText(const ZVDSCategory* category, bool dimension) {
  std::string text;
  if (category) category->GetText(ZVDS_TEXT_CODE, text, dimension);
  return text;
}

// A measure shown as a percentage: its number format holds "%". Unreadable formats say no.
bool IsPercentFormat(const ZVDSCube& cube, std::uint32_t category_id) {
  std::string format;
  return GetCategoryText(cube.GetConnection(), category_id, ZVDS_TEXT_FORMAT, format) == 0 &&
         format.find('%') != std::string::npos;
}

}  // namespace

CLabelNode::CLabelNode() = default;

CLabelNode::CLabelNode(bool common, bool hidden, bool in_rank, std::string_view dimension_code,
                       std::string_view category_code, std::uint32_t category_id,
                       std::string_view title, Type kind, BaseTypeNode* parent, bool before,
                       BaseTypeNode* sibling, const RankDataMap* rank_data, bool percentile)
    : BaseTypeNode(title, kind, parent, before, sibling),
      category_id_(category_id),
      common_(common),
      hidden_(hidden),
      in_rank_(in_rank),
      percentile_(percentile),
      dimension_code_(dimension_code),
      category_code_(category_code) {
  // Must wait for the constructor body: it climbs to the cube through the parent link the base
  // class received and reads the two codes initialised above.
  EncodeXCode();
  CopyRankDataMap(rank_data);
}

CLabelNode::CLabelNode(bool common, bool hidden, bool in_rank, ZVDSCategory* category, Type kind,
                       BaseTypeNode* parent, bool before, BaseTypeNode* sibling,
                       const RankDataMap* rank_data)
    : BaseTypeNode(category ? std::string_view(category->GetTitle()) : "", kind, parent, before,
                   sibling),
      category_id_(category ? category->GetCategoryID() : 0),
      common_(common),
      hidden_(hidden),
      in_rank_(in_rank),
      dimension_code_(CategoryText(category, true)),
      category_code_(CategoryText(category, false)) {
  // The cube is found through the category's own root, not through `parent`, so a label made
  // without a parent still gets its XCode here. With a null category the label has an empty title
  // and codes, ID 0 and no XCode.
  auto* cube = category ? dynamic_cast<ZVDSCube*>(category->GetRootNode()) : nullptr;
  if (kind != kSetNode && cube) {
    cube->EncodeQuery(dimension_code_, category_code_, xcode_);
    percentile_ = category->IsMeasure(true) && IsPercentFormat(*cube, category_id_);
  }
  CopyRankDataMap(rank_data);
}

CLabelNode::CLabelNode(CLabelNode& source, bool common, Type kind, BaseTypeNode* parent,
                       bool before, BaseTypeNode* sibling, const RankDataMap* rank_data,
                       bool percentile)
    : BaseTypeNode(source.GetTitle(), kind, parent, before, sibling),
      category_id_(source.GetCatID()),
      common_(common),
      hidden_(source.hidden_),
      in_rank_(source.in_rank_),
      percentile_(percentile),
      dimension_code_(source.dimension_code_),
      category_code_(source.category_code_) {
  // In the source's cube the source's XCode is the codes' own: a key keeps the XCode it was given.
  ZVDSCube* cube = kind != kSetNode ? GetCube() : nullptr;
  // An empty source XCode counts as not yet encoded, for instance when the source was made outside
  // a cube.
  if (cube && !source.xcode_.empty() && cube == source.GetCube()) {
    xcode_ = source.xcode_;
  } else {
    // Also reached for a subset node, where `cube` is null on purpose; the call then just leaves
    // the XCode empty.
    EncodeXCode();
  }
  CopyRankDataMap(rank_data);
}

// Unlike the constructor that takes a sibling, this one copies the stored category ID and the
// XCode as they are and does not consult the cube of `parent`.
CLabelNode::CLabelNode(CLabelNode& source, BaseTypeNode* parent)
    : BaseTypeNode(source, parent, false) {
  *this = source;
}

CLabelNode::CLabelNode(CLabelNode& source, Type kind, BaseTypeNode* parent)
    : CLabelNode(source, parent) {
  SetType(kind);
}

CLabelNode::~CLabelNode() = default;

// The handle is left out as well: it names one object, so the target keeps its own registration,
// or none.
CLabelNode& CLabelNode::operator=(const CLabelNode& other) {
  if (this == &other) return *this;
  BaseTypeNode::operator=(other);
  hidden_ = other.hidden_;
  common_ = other.common_;
  suppressed_ = other.suppressed_;
  category_id_ = other.category_id_;
  temp_index_ = other.temp_index_;
  category_code_ = other.category_code_;
  dimension_code_ = other.dimension_code_;
  xcode_ = other.xcode_;
  in_rank_ = other.in_rank_;
  percentile_ = other.percentile_;
  CopyRankDataMap(&other.rank_data_);
  return *this;
}

namespace {

bool ChildrenEqual(CLabelNode& a, CLabelNode& b) {
  const bool ranks =
      a.GetType() == BaseTypeNode::kRankNode && b.GetType() == BaseTypeNode::kRankNode;
  // The label comparison is not virtual, so a == b would compare two rank nodes as plain labels.
  // The casts let the static type pick the rank node's comparison; a mixed pair falls back to the
  // label one.
  auto* rank_a = ranks ? dynamic_cast<CRankNode*>(&a) : nullptr;
  auto* rank_b = ranks ? dynamic_cast<CRankNode*>(&b) : nullptr;
  // Rank nodes also compare their definitions.
  return rank_a && rank_b ? *rank_a == *rank_b : a == b;
}

}  // namespace

bool CLabelNode::operator==(CLabelNode& other) {
  if (!BaseTypeNode::operator==(other) || hidden_ != other.hidden_ || common_ != other.common_ ||
      suppressed_ != other.suppressed_ || other.GetCatID() != category_id_ ||
      category_code_ != other.category_code_ || dimension_code_ != other.dimension_code_) {
    return false;
  }
  // Recursion through ChildrenEqual() covers the whole sub-tree, and the order of children
  // matters. XCode, in-rank flag, percentile flag and rank data are not compared in this method.
  const std::vector<CLabelNode*> children = GetChildLabels();
  const std::vector<CLabelNode*> others = other.GetChildLabels();
  if (children.size() != others.size()) return false;
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (!ChildrenEqual(*children[i], *others[i])) return false;
  }
  return true;
}

std::string CLabelNode::GetDimCode(bool quote) const { return Quoted(dimension_code_, quote); }
std::string CLabelNode::GetCatCode(bool quote) const { return Quoted(category_code_, quote); }
std::string CLabelNode::GetCatLabel(bool quote) const { return Quoted(GetTitle(), quote); }

// The reference may point into another label, so it must not outlive that label or a change to its
// XCode. A dummy elsewhere answers its own stored XCode, while GetCatID() climbs for every dummy
// that has a parent label.
const std::string& CLabelNode::GetXCode() const {
  const CLabelNode* above = LabelAboveSubset();
  return above ? above->GetXCode() : xcode_;
}

std::uint32_t CLabelNode::GetCatID() const {
  // Has to come before the parent is asked: the parent here is a subset node, which would answer
  // its own stored ID. In a plain chain of label 7, dummy, dummy, the lowest dummy asks the upper
  // one, which asks the label, and 7 comes back.
  if (const CLabelNode* above = LabelAboveSubset()) return above->GetCatID();
  const CLabelNode* parent = GetParentLabel();
  return GetType() == kDummy && parent ? parent->GetCatID() : category_id_;
}

void CLabelNode::SetInRank(bool in_rank) {
  for (CLabelNode* label = this; label; label = label->GetParentLabel()) {
    label->in_rank_ = in_rank;
    // The test follows the assignment, so the first non-dummy gets the flag too. With label A
    // above two dummies, a call on the lowest sets all three; a call on A sets A alone.
    if (label->GetType() != kDummy) break;
  }
}

void CLabelNode::SuppressAll(bool suppressed) {
  suppressed_ = suppressed;
  for (CLabelNode* child : GetChildLabels()) child->suppressed_ = suppressed;
}

void CLabelNode::CopyReportAttributes(const CLabelNode* label) {
  if (!label) return;
  hidden_ = label->hidden_;
  in_rank_ = label->in_rank_;
  CopyRankDataMap(&label->rank_data_);
}

void CLabelNode::ChangeToType(Type kind) {
  if (GetType() == kDummy) {
    if (CLabelNode* ancestor = FindAncestor(nullptr)) *this = *ancestor;
  }
  // Comes last because the test above needs the old kind, and a new kind set earlier would hide
  // that this was a dummy.
  SetType(kind);
}

CLabelNode* CLabelNode::GetParentLabel() const { return ToLabel(GetParent()); }

// A subset node has no category or XCode of its own: padding below an empty one stands for the
// label the subset keeps a leaf.
const CLabelNode* CLabelNode::LabelAboveSubset() const {
  const CLabelNode* above = GetType() == kDummy ? GetParentLabel() : nullptr;
  if (!above || above->GetType() != kSetNode) return nullptr;
  while (above && above->GetType() == kSetNode) above = above->GetParentLabel();
  // A label without a parent is the top of the tree and is not repeated. Root, A, subset, dummy
  // gives A; root, subset, dummy gives null. Subsets nested in one another are all skipped by the
  // loop.
  return above && above->GetParent() ? above : nullptr;
}

// The result is a separate list, so a caller may insert or move children while going through it;
// ChildLabels() reads the live list instead.
std::vector<CLabelNode*> CLabelNode::GetChildLabels() const {
  const ChildLabelView children = ChildLabels();
  return {children.begin(), children.end()};
}

CLabelNode* CLabelNode::GetFirstChildLabel() const {
  const ChildLabelView children = ChildLabels();
  const auto first = children.begin();
  return first == children.end() ? nullptr : *first;
}

// Climbs until the override in CLabelRoot answers with its cube. A free label, or a tree with no
// axis root on top, gives null, which callers have to expect.
ZVDSCube* CLabelNode::GetCube() {
  CLabelNode* parent = GetParentLabel();
  return parent ? parent->GetCube() : nullptr;
}

bool CLabelNode::IsXAxis() {
  CLabelNode* parent = GetParentLabel();
  return parent && parent->IsXAxis();
}

std::uint32_t CLabelNode::GetMeasure(ZVDSCube* cube) {
  // Dummies, subset nodes and rank nodes are passed over and leave the answer to their parent. A
  // year label nested under a measure label finds no measure of its own, so the measure above it
  // answers. The climb ends with 0 at the axis root.
  if (!IsOfType(kDummy | kSetNode | kRankNode) && cube) {
    if (const std::uint32_t measure = cube->MeasureShownBy(cube->GetCategoryNodeFromID(GetCatID())))
      return measure;
  }
  CLabelNode* parent = GetParentLabel();
  return parent ? parent->GetMeasure(cube) : 0;
}

bool CLabelNode::IsLeafCalculated(ZVDSCube* cube) {
  if (!cube) return false;
  // The loop stops before the topmost label, so a label without a parent label answers false
  // without being looked up itself.
  for (CLabelNode* label = this; label->GetParentLabel(); label = label->GetParentLabel()) {
    const ZVDSCategory* category = cube->GetCategoryNodeFromID(label->GetCatID());
    if (category && category->IsCalculated()) return true;
  }
  return false;
}

// A label nested under a percentage measure answers true although its own flag is false;
// IsPercentile() reads just the label's own flag.
bool CLabelNode::HasPercentile() const {
  for (const CLabelNode* label = this; label; label = label->GetParentLabel()) {
    if (label->percentile_) return true;
  }
  return false;
}

CLabelRoot* CLabelNode::GetLabelRoot() {
  BaseTypeNode* top = this;
  while (top->GetParent()) top = top->GetParent();
  return dynamic_cast<CLabelRoot*>(top);
}

std::string CLabelNode::GetExtendedCatTitle() {
  CLabelNode* parent = GetParentLabel();
  std::string title = parent ? parent->GetExtendedCatTitle() : std::string();
  // A dummy passes on what lies above it. An untitled root, then "2004", a dummy and "Q1" give
  // "2004.Q1": the empty start adds no leading point and the dummy no second one.
  if (GetType() == kDummy) return title;
  return title.empty() ? GetTitle() : title + "." + GetTitle();
}

BaseTypeNode::Type CLabelNode::Validate(const CLabelNode* label) {
  // Only compares addresses: a handle from outside may name a label that is gone.
  const bool found = label == this || HasChild(label, true);
  return found ? kLabel : static_cast<Type>(0);
}

// Null empties the map instead of leaving it as it was, so a copy made with null rank data does
// not inherit the source's.
void CLabelNode::CopyRankDataMap(const RankDataMap* source) {
  if (!source)
    rank_data_.clear();
  else
    rank_data_ = *source;
}

// The CLabelNode part is built before `cube_` has a value, and virtual calls made there do not
// reach this class's GetCube(). A root without a parent label therefore starts with an empty
// XCode, whatever cube and codes it is given.
CLabelRoot::CLabelRoot(ZVDSCube* cube, bool common, bool hidden, std::string_view dimension_code,
                       std::string_view category_code, std::uint32_t category_id,
                       std::string_view title, bool x_axis, BaseTypeNode* parent, bool before,
                       BaseTypeNode* sibling)
    : CLabelNode(common, hidden, true, dimension_code, category_code, category_id, title, kLabel,
                 parent, before, sibling, nullptr, false),
      cube_(cube),
      x_axis_(x_axis) {}

CLabelRoot& CLabelRoot::operator=(const CLabelRoot& other) {
  CLabelNode::operator=(other);
  cube_ = other.cube_;
  // The other root's governing rank is a node of the other tree, and assignment copies no
  // children, so keeping the pointer would tie this axis to a foreign node. The flag can thus be
  // set while the pointer is null.
  governing_rank_ = nullptr;
  governing_flag_ = other.governing_flag_;
  return *this;
}

void CLabelNode::EncodeXCode() {
  // Cleared first, so that a label with no cube ends with an empty XCode and not with one left
  // from earlier codes.
  xcode_.clear();
  // A subset node stands for no category, so it has no XCode.
  ZVDSCube* cube = GetType() != kSetNode ? GetCube() : nullptr;
  if (cube) cube->EncodeQuery(dimension_code_, category_code_, xcode_);
}

void CLabelNode::BindFromCube(ZVDSCube& cube) {
  // As at a refresh: a category the codes do not find is lost, never another one's ID.
  std::uint32_t id = 0;
  // The ID is reset on failure, so nothing the failed lookup may have written is used. Then no
  // category is looked up, the title becomes "n/a" and the percentile flag keeps its earlier
  // value.
  if (cube.GetCatID(dimension_code_, category_code_, id) != kStatusOk) id = 0;
  category_id_ = id;
  ZVDSCategory* category = id ? cube.GetCategoryNodeFromID(id) : nullptr;
  if (category && category->IsMeasure(true)) percentile_ = IsPercentFormat(cube, id);
  SetTitle(category ? std::string_view(category->GetTitle()) : "n/a");
}

ole::Handle CLabelNode::GetHandle() {
  // Registered on demand, so labels that are not asked for a handle take no entry in the table. A
  // copied label registers itself at its own first request.
  if (!handle_) handle_ = std::make_unique<ole::HandleRegistration<CLabelNode>>(this);
  return handle_->handle();
}

CLabelNode* CLabelNode::FromHandle(ole::Handle handle) {
  // Registration and lookup both name CLabelNode, so an object of a derived class such as
  // CLabelRoot is also found as a CLabelNode.
  return ole::HandleTable::Instance().Find<CLabelNode>(handle);
}

// Label fields, construction, comparison and the climbing queries. (Being built.)
#include "nodes/labels/label_node.h"

CLabelNode::CLabelNode() = default;
CLabelNode::CLabelNode(bool, bool, bool, std::string_view, std::string_view, std::uint32_t,
                       std::string_view title, Type kind, BaseTypeNode* parent, bool before,
                       BaseTypeNode* sibling, const RankDataMap*, bool)
    : BaseTypeNode(title, kind, parent, before, sibling) {}
CLabelNode::CLabelNode(bool, bool, bool, ZVDSCategory*, Type kind, BaseTypeNode* parent,
                       bool before, BaseTypeNode* sibling, const RankDataMap*)
    : BaseTypeNode("", kind, parent, before, sibling) {}
CLabelNode::CLabelNode(CLabelNode& source, BaseTypeNode* parent)
    : BaseTypeNode(source, parent, false) {}
CLabelNode::CLabelNode(CLabelNode& source, Type, BaseTypeNode* parent)
    : BaseTypeNode(source, parent, false) {}
CLabelNode::~CLabelNode() = default;
CLabelNode& CLabelNode::operator=(const CLabelNode&) { return *this; }
bool CLabelNode::operator==(CLabelNode&) { return false; }
std::string CLabelNode::GetDimCode(bool) const { return {}; }
std::string CLabelNode::GetCatCode(bool) const { return {}; }
std::string CLabelNode::GetCatLabel(bool) const { return {}; }
std::uint32_t CLabelNode::GetCatID() const { return 0; }
void CLabelNode::SetInRank(bool) {}
void CLabelNode::SuppressAll(bool) {}
void CLabelNode::CopyReportAttributes(const CLabelNode*) {}
void CLabelNode::ChangeToType(Type) {}
ZVDSCube* CLabelNode::GetCube() { return nullptr; }
bool CLabelNode::IsXAxis() { return false; }
std::uint32_t CLabelNode::GetMeasure(ZVDSCube*) { return 0; }
bool CLabelNode::IsLeafCalculated(ZVDSCube*) { return false; }
bool CLabelNode::HasPercentile() const { return false; }
CLabelRoot* CLabelNode::GetLabelRoot() { return nullptr; }
std::string CLabelNode::GetExtendedCatTitle() { return {}; }
BaseTypeNode::Type CLabelNode::Validate(const CLabelNode*) { return static_cast<Type>(0); }
void CLabelNode::CopyRankDataMap(const RankDataMap*) {}

CLabelRoot::CLabelRoot(ZVDSCube* cube, bool common, bool hidden, std::string_view dimension_code,
                       std::string_view category_code, std::uint32_t category_id,
                       std::string_view title, bool x_axis, BaseTypeNode* parent, bool before,
                       BaseTypeNode* sibling)
    : CLabelNode(common, hidden, true, dimension_code, category_code, category_id, title, kLabel,
                 parent, before, sibling, nullptr, false),
      cube_(cube),
      x_axis_(x_axis) {}
CLabelRoot& CLabelRoot::operator=(const CLabelRoot&) { return *this; }
std::int32_t CLabelRoot::GetNumLevels() { return 0; }

// The subset definition's data, copying, comparison and restrictions, and the parentage program.
#include "nodes/sets/set_definition.h"

#include <algorithm>

#include "nodes/cube/zvds_category.h"
#include "nodes/sets/adv_set_definition.h"
#include "nodes/sets/find_set_definition.h"
#include "nodes/sets/value_set_definition.h"

CSetDefinition::CSetDefinition() { CommonConstruct(); }

// CommonConstruct leaves type_ alone, so the type set here survives it.
CSetDefinition::CSetDefinition(SUBSET_TYPE type) : type_(type) { CommonConstruct(); }

// Set up first, then copied: setting up after the copy would wipe what was copied.
CSetDefinition::CSetDefinition(const CSetDefinition& source) {
  CommonConstruct();
  CSetDefinition::operator=(source);
}

CSetDefinition::~CSetDefinition() = default;

void CSetDefinition::CommonConstruct() {
  complete_ = true;
  dirty_ = false;
  root_ = nullptr;
  title_.clear();
  alias_.clear();
  root_code_ = {};
  number_of_levels_ = 0;
}

CSetDefinition& CSetDefinition::operator=(const CSetDefinition& other) {
  // Without this test a self-assignment would drop the results and mark the definition dirty.
  if (this == &other) return *this;
  title_ = other.title_;
  alias_ = other.alias_;
  type_ = other.type_;
  root_ = other.root_;
  complete_ = other.complete_;
  level_categories_ = other.level_categories_;
  root_code_ = other.root_code_;
  number_of_levels_ = other.number_of_levels_;
  // The program and the handle are not copied either; the dirty mark makes the next evaluation ask
  // for the members anew.
  dirty_ = true;
  results_.clear();
  return *this;
}

// Levels and root are compared as pointers, so the answer is meaningful only between definitions
// bound to the same open cube.
bool CSetDefinition::operator==(const CSetDefinition& other) const {
  return title_ == other.title_ && alias_ == other.alias_ && type_ == other.type_ &&
         level_categories_ == other.level_categories_ && root_ == other.root_;
}

// Copies just this class's part; a subclass has to override it to bring its own members along.
std::unique_ptr<CSetDefinition> CSetDefinition::MakeCopy() const {
  return std::make_unique<CSetDefinition>(*this);
}

void CSetDefinition::ResetRestrictions() {
  dirty_ = true;
  level_categories_.clear();
}

void CSetDefinition::SetTitle(std::string title) {
  if (title_.empty()) title_ = std::move(title);
}

ole::Handle CSetDefinition::GetHandle() {
  // The registration is made with this object's address, so a copy cannot share it.
  if (!handle_) handle_ = std::make_unique<ole::HandleRegistration<CSetDefinition>>(this);
  return handle_->handle();
}

std::unique_ptr<CSetDefinition> CreateSetDefinition(std::string_view class_name) {
  if (class_name == "CSetDefinition") return std::make_unique<CSetDefinition>();
  if (class_name == "CUtilSetDefinition") return std::make_unique<CUtilSetDefinition>();
  if (class_name == "CFindSetDefinition") return std::make_unique<CFindSetDefinition>();
  if (class_name == "CValueSetDefinition") return std::make_unique<CValueSetDefinition>();
  if (class_name == "CAdvSetDefinition") return std::make_unique<CAdvSetDefinition>();
  return nullptr;
}

// 0 stands for no root; GetParentageExpr relies on that.
std::uint32_t CSetDefinition::GetRootCatID() const { return root_ ? root_->GetCategoryID() : 0; }

void CSetDefinition::SetRootCat(ZVDSCategory* root) {
  dirty_ = true;
  // The levels were chosen for the old root, so they go before the new one is set. The call is
  // virtual, which lets a subclass drop its own restrictions too.
  ResetRestrictions();
  root_ = root;
}

void CSetDefinition::SetRootCat(std::string dimension_code, std::string category_code) {
  dirty_ = true;
  ResetRestrictions();
  // Only the code changes here; root_ and complete_ keep their values.
  root_code_ = {std::move(dimension_code), std::move(category_code)};
}

CSetDefinition::SET_STATUS CSetDefinition::AddLevel(ZVDSCategory* level) {
  // Null and repeated levels are taken as they come; GetParentageExpr skips the null ones.
  level_categories_.push_back(level);
  return SET_OK;
}

void CSetDefinition::ResetLevelRestrict() {
  dirty_ = true;
  level_categories_.clear();
}

void CSetDefinition::ResetAll() {
  dirty_ = true;
  title_.clear();
  type_ = NO_SUBSET_TYPE;
  results_.clear();
  expression_.RemoveAll();
  root_ = nullptr;
  // The completeness mark and the number of levels also keep their values.
  ResetRestrictions();
}

// With levels X, Y, Y in a and Y, Z in b, the first Y uses up b's Y, the second finds none, and
// the result is X, Y, Z. The work is done on local lists, so a or b may be this definition itself.
CSetDefinition& CSetDefinition::diff(const CSetDefinition& a, const CSetDefinition& b) {
  std::vector<ZVDSCategory*> only_in_b = b.level_categories_;
  std::vector<ZVDSCategory*> levels;
  for (ZVDSCategory* level : a.level_categories_) {
    // Each match uses up one entry of b.
    if (const auto match = std::ranges::find(only_in_b, level); match != only_in_b.end()) {
      only_in_b.erase(match);
    } else {
      levels.push_back(level);
    }
  }
  levels.insert(levels.end(), only_in_b.begin(), only_in_b.end());
  level_categories_ = std::move(levels);
  return *this;
}

CSetDefinition::SET_STATUS CSetDefinition::Validate() {
  // A find subset searches whole dimensions and needs no root. A missing root is reported before a
  // missing type and leaves the completeness mark unchanged; a missing type still sets it.
  if (!root_ && type_ != FIND_SUBSET) return SET_NO_ROOT;
  complete_ = true;
  return type_ == NO_SUBSET_TYPE ? SET_NO_TYPE : SET_OK;
}

const std::uint8_t* CSetDefinition::GetSetExprPtr() {
  // GetParentageExpr only appends, so without this a second call would put its program behind the
  // first.
  expression_.RemoveAll();
  return GetParentageExpr();
}

// For root ID 7 with levels 3 and 4 the program is 101 7 3, 101 7 4, 112, 1, 0, where IDs and
// levels take four bytes each. Without a root nothing is written.
const std::uint8_t* CSetDefinition::GetParentageExpr() {
  const std::uint32_t root = GetRootCatID();
  if (root == 0) return nullptr;
  const auto members_at = [&](std::uint32_t level) {
    expression_.Add(set_op::kMembersAtLevel);
    expression_.Add(root);
    expression_.Add(level);
  };
  // A level that is not there adds no term; with none left the lowest level is meant.
  std::vector<std::uint32_t> levels;
  for (const ZVDSCategory* level : level_categories_) {
    if (level) levels.push_back(level->GetLevelID());
  }
  if (levels.empty()) members_at(0);
  for (std::size_t i = 0; i < levels.size(); ++i) {
    members_at(levels[i]);
    // The index counts only levels that exist, so a null entry at the front cannot cause a union
    // with a single operand.
    if (i > 0) expression_.Add(set_op::kUnion);
  }
  expression_.Add(set_op::kClose);
  expression_.Add(set_op::kEnd);
  return expression_.GetExprPtr();
}

// Evaluating a subset on the data server, placing its members as labels, binding a definition to
// an open cube and reading it from a report's metadata.
#include <algorithm>

#include "common/zvds_wrappers.h"
#include "nodes/cube/zvds_category.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/sets/set_definition.h"
#include "nodes/sets/set_node.h"
#include "xmltr/meta/meta_category_nodes.h"
#include "xmltr/meta/meta_set_nodes.h"

namespace {

// Turns a subset definition into member labels on an axis and ties it to a cube. EvaluateSet
// queries the cube and stores the answer in results_; GetSetNodePtr then makes a subset node and
// GenerateTree hangs the stored results below it. GetSetNodePtr evaluates nothing, so EvaluateSet
// has to come first or the node stays bare. For the binding, ExtractMetadata reads codes from a
// report, UpdateDefinition looks up their categories once the cube is open, and ReleaseCategories
// goes back to codes.
CSetDefinition::CSetResult ResultOf(const ZVDS_QX& answer, std::uint32_t i,
                                    std::uint16_t connection) {
  CSetDefinition::CSetResult result;
  result.category_id = answer.category_ids[i];
  result.index = -1;
  if (answer.block && answer.block->categories) result.record = answer.block->categories[i];
  // The texts come in pairs, code then title: member 3 has its code at 6 and its title at 7.
  // Either may be null and then becomes an empty string.
  const char* label = answer.texts ? answer.texts[2 * i + 1].text : nullptr;
  const char* code = answer.texts ? answer.texts[2 * i].text : nullptr;
  result.title = label ? label : "";
  result.category_code = code ? code : "";
  GetCategoryText(connection, result.record.dimension_id, ZVDS_TEXT_CODE, result.dimension_code);
  return result;
}

}  // namespace

void CSetDefinition::AddMemberLabels(bool common, const std::vector<CSetResult>& members,
                                     CLabelNode* parent) {
  for (const CSetResult& member : members) {
    new CSetLabel(common, member.title, member.dimension_code, member.category_code, parent,
                  member.category_id);
  }
}

std::vector<ZVDSCategory*> CSetDefinition::DimensionRoots(ZVDSCube* cube) {
  std::vector<ZVDSCategory*> roots;
  for (std::int32_t i = 0; cube && i < cube->GetNumDimensions(); ++i) {
    BaseTypeNode* dimension = nullptr;
    cube->GetChild(i, dimension);
    if (auto* category = dynamic_cast<ZVDSCategory*>(dimension)) roots.push_back(category);
  }
  return roots;
}

CSetDefinition::SET_STATUS CSetDefinition::EvaluateSet(ZVDSCube* cube) {
  if (!IsDirty()) return SET_OK;
  results_.clear();
  // A definition that does not validate stays dirty, so a later evaluation tries again.
  if (const SET_STATUS status = Validate(); status != SET_OK) return status;
  dirty_ = false;
  const std::uint8_t* expression = GetSetExprPtr();
  // A query needs a cube. The definition turns dirty again here and on a failed query below, so
  // the next call repeats the work instead of taking empty results as valid.
  if (expression && !cube) {
    dirty_ = true;
    return SET_NOTHING_FOUND;
  }
  if (expression) {
    // The data server reads the context up to its terminating zero.
    std::vector<std::uint32_t> context = GetContext();
    if (!context.empty()) context.push_back(0);
    QueryAnswer answer(cube->GetConnection());
    const std::uint16_t status =
        cube->QueryEx(context.empty() ? nullptr : context.data(), expression, kEvaluateOptions,
                      nullptr, answer.get(), true);
    if (status != 0) {
      dirty_ = true;
      // The status number of the query is handed on as it is, so callers should compare with
      // SET_OK and not count on a named value.
      return static_cast<SET_STATUS>(status);
    }
    for (std::uint32_t i = 0; i < answer->count; ++i) {
      results_.push_back(ResultOf(*answer, i, cube->GetConnection()));
    }
  }
  complete_ = true;
  return SET_OK;
}

CSetNode* CSetDefinition::GetSetNodePtr(ZVDSCube* cube, CLabelNode* parent, bool common,
                                        CLabelNode* sibling, bool before) {
  auto* node = new CSetNode(cube, common, title_, parent, sibling, before);
  if (!results_.empty()) GenerateTree(cube, node, common);
  return node;
}

CSetDefinition::SET_STATUS CSetDefinition::GenerateTree(ZVDSCube* cube, CSetNode* node,
                                                        bool common) {
  // Works on a copy, since levels are taken out of it and results_ must serve further instances.
  std::vector<CSetResult> remaining = results_;
  std::vector<CLabelNode*> parents{node};
  while (!remaining.empty()) {
    // Suppose A and B share a level and a1 is on the next, below A. The first round puts A and B
    // under the node; as its leaves they are the next parents, and a1 goes under A. B stays a leaf
    // and is offered the following level too. Each round takes at least one member out of
    // remaining, which ends the loop.
    std::vector<CSetResult> level = ExtractNextLevel(remaining);
    for (CLabelNode* parent : parents) {
      std::vector<CSetResult> children;
      ExtractChildSet(cube, parent, level, children);
      AddMemberLabels(common, children, parent);
    }
    if (!level.empty()) {
      // Members whose parent was not placed, and all that wait below them, go under the node.
      AddMemberLabels(common, level, node);
      AddMemberLabels(common, remaining, node);
      remaining.clear();
    }
    NodeArray leaves;
    node->GetLeaves(&leaves);
    parents.clear();
    for (BaseTypeNode* leaf : leaves) parents.push_back(static_cast<CLabelNode*>(leaf));
  }
  return SET_OK;
}

std::vector<CSetDefinition::CSetResult> CSetDefinition::ExtractNextLevel(
    std::vector<CSetResult>& remaining) {
  std::vector<CSetResult> level;
  if (remaining.empty()) return level;
  // Copied before the erase, which moves members away. With level ids 5, 7, 5, 9 this call takes
  // the two 5s and the next one the 7.
  const std::uint32_t level_id = remaining.front().record.level_id;
  std::erase_if(remaining, [&](CSetResult& result) {
    if (result.record.level_id != level_id) return false;
    level.push_back(std::move(result));
    return true;
  });
  return level;
}

CSetDefinition::SET_STATUS CSetDefinition::ExtractChildSet(ZVDSCube* cube, CLabelNode* parent,
                                                           std::vector<CSetResult>& level,
                                                           std::vector<CSetResult>& children) {
  if (level.empty()) return SET_OK;
  // The subset node stands for no category, so it takes the whole level; this is the first round
  // of GenerateTree.
  if (parent->IsOfType(BaseTypeNode::kSetNode)) {
    std::ranges::move(level, std::back_inserter(children));
    level.clear();
    return SET_OK;
  }
  const CLabelNode* stands_for = parent;
  if (parent->IsOfType(BaseTypeNode::kDummy) && parent->GetParentLabel()) {
    stands_for = parent->GetParentLabel();
  }
  ZVDSCategory* category = cube ? cube->GetCategoryNodeFromID(stands_for->GetCatID()) : nullptr;
  // The level stays untouched, and the next parent or the fallback in GenerateTree takes its
  // members.
  if (!category) return SET_NOTHING_FOUND;
  NodeArray descendants;
  category->GetDescendants(descendants, level.front().record.level_id, false);
  std::erase_if(level, [&](CSetResult& result) {
    const bool below = std::ranges::any_of(descendants, [&](const BaseTypeNode* descendant) {
      return static_cast<const ZVDSCategory*>(descendant)->GetCategoryID() == result.category_id;
    });
    // A taken member leaves the level, so one that lies below two parents appears under the first
    // alone.
    if (below) children.push_back(std::move(result));
    return below;
  });
  return SET_OK;
}

void CSetDefinition::UpdateDefinition(ZVDSCube* cube) {
  if (!cube || !cube->IsOpen() || complete_) return;
  UpdateRootCat(cube);
  if (!root_) return;
  ZVDSCategory* parent = root_;
  // At most two levels are bound, by way of first children: with number_of_levels_ 2, the root's
  // first child and that one's first child. A missing child ends the walk early, yet the
  // definition still counts as complete.
  for (std::int32_t level = 0; level < number_of_levels_ && level < 2 && parent; ++level) {
    parent->ExpandAllChildren();
    BaseTypeNode* first = nullptr;
    parent = parent->GetChild(0, first) == kStatusOk ? dynamic_cast<ZVDSCategory*>(first) : nullptr;
    if (parent) level_categories_.push_back(parent);
  }
  complete_ = true;
}

void CSetDefinition::ReleaseCategories() {
  // The codes and the level count must be read before the pointers are dropped. An incomplete
  // definition keeps the codes and count it already has.
  if (complete_ && root_) {
    // A dimension root is kept by its dimension's code alone, as a report keeps it.
    const bool dimension = root_->GetDimensionRoot() == root_;
    root_code_ = {root_->GetDimCode(), dimension ? std::string() : root_->GetCatCode()};
    number_of_levels_ = static_cast<std::int32_t>(level_categories_.size());
  }
  root_ = nullptr;
  level_categories_.clear();
  results_.clear();
  dirty_ = true;
  complete_ = false;
}

void CSetDefinition::UpdateRootCat(ZVDSCube* cube) {
  ZVDSCategory* root = nullptr;
  if (!root_code_.category_code.empty()) {
    root = cube->GetCategoryNodeFromCode(root_code_.dimension_code, root_code_.category_code);
  } else {
    for (ZVDSCategory* dimension : DimensionRoots(cube)) {
      if (dimension->GetDimCode() == root_code_.dimension_code) {
        root = dimension;
        break;
      }
    }
  }
  root_ = root;
  // Staying incomplete lets a later UpdateDefinition look again.
  if (!root_) complete_ = false;
}

void CSetDefinition::ExtractMetadata(CMetaSetNode* node, ZVDSCube*) {
  if (!node) return;
  auto* category = dynamic_cast<CMetaCatNode*>(node->GetChildOfType(kMetaCategory, true));
  if (!category) return;
  SetTitle(node->m_strSetName);
  SetUserAlias(node->m_strAlias);
  SetRootCat(category->m_strDimCode, category->m_strCatCode);
  const auto* parentage = dynamic_cast<CMetaParentageSetNode*>(node);
  const std::int32_t query_type = parentage ? parentage->m_nQueryType : -1;
  // Type 0 gives one level and 1 gives two; another type, or a node of another class, gives none,
  // and then UpdateDefinition binds the root alone.
  SetNumLevels(query_type == 0 ? 1 : query_type == 1 ? 2 : 0);
  complete_ = false;
}

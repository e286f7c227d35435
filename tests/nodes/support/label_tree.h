// Label trees in the tests: a compact printout to compare whole trees with, and builders of small
// axes over the sample cubes (made through the real constructors from the cube's categories).
//
// The printout has one line per label below the label printed, indented by two blanks a level:
// the kind (L label, D dummy, R rank node, S subset node, s subset label, ? anything else), the
// category code (the title for rank and subset nodes and labels without a code) and, after a
// blank, the flags that are set (c common, h hidden, s suppressed, x out of rank). For example
// "L EU c" then "  L NO h".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "nodes/cube/zvds_category.h"
#include "nodes/cube/zvds_cube.h"
#include "nodes/labels/label_node.h"
#include "nodes/support/test_cube.h"

namespace nodes_test {

inline char KindLetter(BaseTypeNode::Type kind) {
  switch (kind) {
    case BaseTypeNode::kLabel: return 'L';
    case BaseTypeNode::kDummy: return 'D';
    case BaseTypeNode::kRankNode: return 'R';
    case BaseTypeNode::kSetNode: return 'S';
    case BaseTypeNode::kSetLabel: return 's';
    default: return '?';
  }
}

// One label's line, without indentation or line end.
inline std::string LabelLine(const CLabelNode& label) {
  std::string line{KindLetter(label.GetType()), ' '};
  // Rank and subset nodes are known by their titles.
  const std::string code = label.GetCatCode(false);
  const bool titled = code.empty() || label.IsOfType(BaseTypeNode::kRankNode |
                                                     BaseTypeNode::kSetNode);
  line += titled ? label.GetTitle() : code;
  std::string flags;
  if (label.IsCommon()) flags += 'c';
  if (label.IsHidden()) flags += 'h';
  if (label.IsSuppressed()) flags += 's';
  if (!label.IsInRankRange()) flags += 'x';
  if (!flags.empty()) line += ' ' + flags;
  return line;
}

// The labels below `label` (not the label itself), each line ended by "\n".
inline std::string PrintLabels(BaseTypeNode& label, int indent = 0) {
  std::string text;
  NodeArray children;
  label.CountChildren(BaseTypeNode::kAnyType, &children);
  for (BaseTypeNode* child : children) {
    text += std::string(static_cast<std::size_t>(indent) * 2, ' ');
    const auto* as_label = dynamic_cast<const CLabelNode*>(child);
    text += as_label ? LabelLine(*as_label) : "? " + child->GetTitle();
    text += '\n';
    text += PrintLabels(*child, indent + 1);
  }
  return text;
}

// The number of levels below `label` when every branch reaches the same depth and every child
// knows its parent; else -1.
inline int SquareDepth(BaseTypeNode& label) {
  NodeArray children;
  label.CountChildren(BaseTypeNode::kAnyType, &children);
  if (children.empty()) return 0;
  int depth = -1;
  for (BaseTypeNode* child : children) {
    const int below = child->GetParent() == &label ? SquareDepth(*child) : -1;
    if (below < 0 || (depth >= 0 && below + 1 != depth)) return -1;
    depth = below + 1;
  }
  return depth;
}

// An empty axis as the label manager makes it.
inline std::unique_ptr<CLabelRoot> MakeAxis(ZVDSCube& cube, bool x_axis = false) {
  return std::make_unique<CLabelRoot>(&cube, false, false, "", "", 0, "", x_axis, nullptr, false,
                                      nullptr);
}

inline ZVDSCategory* FindCategory(ZVDSCube& cube, std::string_view dimension_code,
                                  std::string_view category_code) {
  return cube.GetCategoryNodeFromCode(dimension_code, category_code);
}

// A label of kind 8 for the category, appended to `parent` (which owns it).
inline CLabelNode* AddLabel(CLabelNode& parent, ZVDSCategory* category, bool common = false) {
  return new CLabelNode(common, false, true, category, BaseTypeNode::kLabel, &parent, false,
                        nullptr, nullptr);
}

// The same with the flags of the printout: "c" common, "h" hidden, "s" suppressed, "x" out of
// rank.
inline CLabelNode* AddFlagged(CLabelNode& parent, ZVDSCategory* category, std::string_view flags) {
  const auto has = [flags](char flag) { return flags.find(flag) != std::string_view::npos; };
  auto* label = new CLabelNode(has('c'), has('h'), !has('x'), category, BaseTypeNode::kLabel,
                               &parent, false, nullptr, nullptr);
  label->Suppress(has('s'));
  return label;
}

inline CLabelNode* AddLabel(CLabelNode& parent, ZVDSCube& cube, std::string_view dimension_code,
                            std::string_view category_code, bool common = false) {
  return AddLabel(parent, FindCategory(cube, dimension_code, category_code), common);
}

// Labels for the categories of one dimension, appended to `parent` in order.
inline void AddLabels(CLabelNode& parent, ZVDSCube& cube, std::string_view dimension_code,
                      std::initializer_list<std::string_view> category_codes,
                      bool common = false) {
  for (std::string_view code : category_codes) {
    AddLabel(parent, cube, dimension_code, code, common);
  }
}

// The row axis of sales.mdc with regions and their countries, local to each region:
//   L EU / L NO, L AT;  L NA / L CA, L US
inline std::unique_ptr<CLabelRoot> RegionsWithCountries(ZVDSCube& cube) {
  auto root = MakeAxis(cube);
  AddLabels(*AddLabel(*root, cube, "REG", "EU"), cube, "REG", {"NO", "AT"});
  AddLabels(*AddLabel(*root, cube, "REG", "NA"), cube, "REG", {"CA", "US"});
  return root;
}

// The row axis of sales.mdc with two regions and a common level of channels under each:
//   L EU / L RET c, L WEB c;  L NA / L RET c, L WEB c
inline std::unique_ptr<CLabelRoot> RegionsByChannel(ZVDSCube& cube) {
  auto root = MakeAxis(cube);
  for (std::string_view region : {"EU", "NA"}) {
    AddLabels(*AddLabel(*root, cube, "REG", region), cube, "CHAN", {"RET", "WEB"}, true);
  }
  return root;
}

// A test over sales.mdc, opened for each test.
class LabelTest : public CubeTest {
protected:
  void SetUp() override { cube_ = OpenSample("sales.mdc"); }

  ZVDSCategory* Category(std::string_view dimension_code, std::string_view category_code) {
    return FindCategory(*cube_, dimension_code, category_code);
  }

  std::unique_ptr<TestCube> cube_;
};

}  // namespace nodes_test

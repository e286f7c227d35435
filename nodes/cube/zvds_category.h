// A category of a cube's tree: the data server's record of it, its code and its dimension's code.
// Children are fetched from the data server the first time a walk asks for them; until then a
// category that has children on the server carries one placeholder child ("Expand").
//
// Every walk of the typed tree that asks for children through CountChildren therefore fetches
// categories on the way. Lookups whose names begin with Quick never fetch.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "nodes/cube/data_server.h"
#include "nodes/cube/zvds_node.h"
#include "ole/handle_table.h"

class ZVDSCube;

// A category without a connection to the data server.
inline constexpr std::uint16_t kStatusNoConnection = 15;
// A category whose record counts children but that holds no child node (its fetch failed).
inline constexpr std::uint16_t kStatusNoChildNodes = 43;

class ZVDSCategory : public ZVDSNode {
public:
  // Appended as the last child of `parent`, which owns it. An empty dimension code is taken from
  // the dimension root above, or, for a dimension root, from the data server's code text of its
  // dimension. A record that counts children gives the category its placeholder child.
  ZVDSCategory(std::string_view title, ZVDSNode* parent, const ZVDS_CATEGORY& record,
               std::string_view category_code, std::string_view dimension_code);

  // Copies the title, the expanded flag, the record and both codes.
  ZVDSCategory& operator=(const ZVDSCategory& other);

  std::uint32_t GetCategoryID() const { return record_.category_id; }
  std::uint32_t GetLevelID() const { return record_.level_id; }
  std::uint32_t GetDimensionID() const { return record_.dimension_id; }
  std::uint16_t GetNumChildren() const { return record_.child_count; }
  std::uint16_t GetNumStepChildren() const { return record_.step_child_count; }
  std::uint16_t GetNumParents() const { return record_.parent_count; }
  const std::string& GetCatCode() const { return category_code_; }
  const std::string& GetDimCode() const { return dimension_code_; }
  const ZVDS_CATEGORY& GetCategory() const { return record_; }
  // The node's ID for automation callers: a handle that names this node for as long as it lives
  // and no other node after it is gone.
  ole::Handle GetNodeID() const { return node_id_.handle(); }

  bool IsNonRollup() const override { return record_.non_rollup != 0; }
  bool IsCalculated() const override { return (record_.flags & ZVDS_CAT_CALCULATED) != 0; }
  // Fetches the children first.
  std::int32_t CountChildren(std::int32_t mask = kAnyType, NodeArray* children = nullptr) override;

  // Texts. Kind 0 the category code (with `dimension` the dimension code), kind 2 without
  // `dimension` the label; any other request leaves `text` as it is. Always 0.
  std::uint16_t GetText(std::uint16_t kind, std::string& text, bool dimension) const;
  // The data server's code and label of the category's level; empty when it has none.
  std::string GetLevelCode() const;
  std::string GetLevelLabel() const;
  // The connection of the cube above; 0 when there is none.
  std::uint16_t GetConnection() const;

  // Kinds and ancestry.

  // Whether the category is a measure; unless `own_flag_only`, a dimension root answers for its
  // first child (so the measures dimension's root counts as a measure).
  bool IsMeasure(bool own_flag_only);
  // The ancestor-or-self just below the cube root; null when there is no cube root above.
  ZVDSCategory* GetDimensionRoot();
  // The nearest category above that is the root of an alternate drill path, else the dimension
  // root.
  ZVDSCategory* GetDrillPath();

  // Fetches the children when only the placeholder stands for them: 0 when they are loaded (or
  // the record counts none), 15 without a connection, 43 when the category holds no child node
  // (an earlier fetch failed), else the fetch's status.
  std::uint16_t ExpandAllChildren();

  // Lookups. Codes and labels compare exactly. The plain forms fetch as they go (possibly a whole
  // subtree); the Quick forms search what is loaded and never enter a category whose children
  // still wait behind the placeholder. Searches look at this category, then its children, then
  // each child's subtree in turn.
  ZVDSCategory* GetCategoryNodeFromID(std::uint32_t id);
  // Calls `visit` for this category and every loaded one below it, in the searches' order (the
  // cube indexes a dimension so at its first lookup by ID).
  void VisitLoaded(const std::function<void(ZVDSCategory&)>& visit);
  ZVDSCategory* GetCategoryNodeFromCode(std::string_view dimension_code,
                                        std::string_view category_code);
  ZVDSCategory* QuickGetNodeFromCode(std::string_view dimension_code,
                                     std::string_view category_code);
  // This category or the first descendant, depth first, on that level (fetching as needed).
  ZVDSCategory* GetCategoryFromLevelID(std::uint32_t level_id);
  // The same by the level's code or label, and, when given, the category's dimension code.
  ZVDSCategory* GetCategoryFromLevelCode(std::string_view level_code,
                                         std::optional<std::string_view> dimension_code);
  ZVDSCategory* GetCategoryFromLevelLabel(std::string_view level_label,
                                          std::optional<std::string_view> dimension_code);

  using BaseTypeNode::HasChild;
  // Whether a loaded child (with `deep` a loaded descendant) has the ID; fetches nothing, and
  // costs the depth of the tree, not the size of the subtree. False outside a cube's tree.
  bool HasChild(std::uint32_t id, bool deep) const;

  using BaseTypeNode::GetLeaves;
  // The leaves below among the nodes meeting `mask`, fetching children on the way.
  std::int32_t GetLeaves(std::int32_t mask, NodeArray& leaves);
  // Appends this category first when `include_self`; then for level ID 0xFFFFFFFF the children,
  // for 0 the leaves below (the category itself when it has none), for another level the first
  // category on that level on each path. Always 0.
  std::uint16_t GetDescendants(NodeArray& nodes, std::uint32_t level_id, bool include_self);
  // The first category of each level below this one, in the dimension's level order; the data
  // server's status.
  std::uint16_t GetLevels(NodeArray& nodes);

  static constexpr std::uint32_t kChildrenLevel = 0xFFFFFFFF;
  static constexpr std::uint32_t kLeavesLevel = 0;

private:
  // The cube whose tree holds the category; null when there is none.
  ZVDSCube* CubeAbove() const;
  // The children of this category as the data server lists them, appended below it.
  std::uint16_t ExpandAllWithQueryEx();
  bool HasPlaceholder() const;
  template <class Match>
  ZVDSCategory* Find(const Match& match, bool fetch);
  template <class Match>
  ZVDSCategory* FindDepthFirst(const Match& match);
  std::string LevelText(std::uint16_t kind) const;

  ZVDS_CATEGORY record_;
  std::string category_code_;
  std::string dimension_code_;
  ole::HandleRegistration<ZVDSCategory> node_id_{this};
};

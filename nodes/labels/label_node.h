// The labels of a crosstab axis. Each axis is a tree of labels under one CLabelRoot; the levels
// are the nested dimensions of the axis and the leaves, read in order, are its cells. A label
// stands for a category of the cube (by ID and codes, never by pointer), or is a dummy (kind 4)
// that keeps every branch of the axis equally deep, a subset node or label, or a rank node.
//
// Positions: operations that take (current, level, child index) are started on an axis root with
// current level -1 and walk down to the level; there a label acts when it is its parent's child
// at the child index and stands for the target's category (a common label under every parent, a
// local one only under parents of the target's parent's category).
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "nodes/cube/base_type_node.h"
#include "nodes/labels/child_label_view.h"
#include "nodes/labels/rank_data_map.h"
#include "ole/handle_table.h"

class CLabelRoot;
class CMetaCatNode;
class CMetaLabelNode;
class CMetaNode;
class CMetaSetLabelNode;
class CRankNode;
class CSetDefinition;
class ZVDSCategory;
class ZVDSCube;

class CLabelNode : public BaseTypeNode {
public:
  // An empty label: no title, kind 0, no parent.
  CLabelNode();
  // A label from its fields, inserted under `parent` beside `sibling`. With a parent (and a kind
  // other than a subset node) its XCode comes from the parent's cube. `rank_data` is copied.
  CLabelNode(bool common, bool hidden, bool in_rank, std::string_view dimension_code,
             std::string_view category_code, std::uint32_t category_id, std::string_view title,
             Type kind, BaseTypeNode* parent, bool before, BaseTypeNode* sibling,
             const RankDataMap* rank_data, bool percentile);
  // A label for a category of the cube. A measure whose number format holds "%" is a percentile.
  CLabelNode(bool common, bool hidden, bool in_rank, ZVDSCategory* category, Type kind,
             BaseTypeNode* parent, bool before, BaseTypeNode* sibling,
             const RankDataMap* rank_data);
  // A copy of the source's label fields (not its children), appended to `parent` when given.
  CLabelNode(CLabelNode& source, BaseTypeNode* parent);
  CLabelNode(CLabelNode& source, Type kind, BaseTypeNode* parent);
  // A copy of the source's label fields as a `kind` label under `parent` beside `sibling`, with
  // the flag, rank data and percentile given; a copy of a dummy keeps the ID it stands for. In
  // the source's cube the copy keeps its XCode, so copying a whole axis encodes nothing again.
  CLabelNode(CLabelNode& source, bool common, Type kind, BaseTypeNode* parent, bool before,
             BaseTypeNode* sibling, const RankDataMap* rank_data, bool percentile);
  ~CLabelNode() override;

  CLabelNode* AsLabel() override { return this; }

  // Copies the label fields and a copy of the rank data; parent, children and the
  // first-serialisation-branch flag stay.
  CLabelNode& operator=(const CLabelNode& other);
  // Kind, title, flags, category and codes, and the children pairwise (rank nodes as rank nodes).
  bool operator==(CLabelNode& other);

  // Fields.

  // With `quote` every double quote is doubled, for formula text.
  std::string GetDimCode(bool quote) const;
  std::string GetCatCode(bool quote) const;
  std::string GetCatLabel(bool quote) const;
  // A dummy right below an empty subset answers the XCode of the label above the subset.
  const std::string& GetXCode() const;
  // A dummy with a parent answers its parent's; right below an empty subset, the label's above.
  std::uint32_t GetCatID() const;
  std::uint32_t GetStoredCatID() const { return category_id_; }
  bool IsCommon() const { return common_; }
  void MakeCommon(bool common) { common_ = common; }
  bool IsSuppressed() const { return suppressed_; }
  void Suppress(bool suppressed) { suppressed_ = suppressed; }
  bool IsHidden() const { return hidden_; }
  bool IsInRankRange() const { return in_rank_; }
  // Also on each dummy ancestor up to the first non-dummy.
  void SetInRank(bool in_rank);
  bool IsPercentile() const { return percentile_; }
  std::int32_t GetTempNodeIndex() const { return temp_index_; }
  void SetTempNodeIndex(std::int32_t index) { temp_index_ = index; }
  bool IsFirstSerialisationBranch() const { return first_serialisation_branch_; }
  void SetFirstSerialisationBranch(bool first) { first_serialisation_branch_ = first; }
  // This label and its children (one level).
  void SuppressAll(bool suppressed);
  // The hidden and in-rank flags and a copy of the rank data of `label`, when given.
  void CopyReportAttributes(const CLabelNode* label);
  // A dummy first takes the fields of the label it stands for.
  void ChangeToType(Type kind);

  // Climbing queries.

  // The parent when it is a label; null for a root.
  CLabelNode* GetParentLabel() const;
  // For a dummy right below a subset node (an empty instance kept as a leaf and padded to the
  // axis's depth), the label above that node, which the dummy repeats; null for anything else and
  // on the axis's top level.
  const CLabelNode* LabelAboveSubset() const;
  // The children that are labels, in order (own list).
  std::vector<CLabelNode*> GetChildLabels() const;
  // The same children walked in place, for walks that only read them.
  ChildLabelView ChildLabels() const { return ChildLabelView(OwnChildren()); }
  // The first of GetChildLabels(), found without listing the others.
  CLabelNode* GetFirstChildLabel() const;
  bool HasChildLabels() const { return GetFirstChildLabel() != nullptr; }

  virtual ZVDSCube* GetCube();
  virtual bool IsXAxis();
  // The measure whose values the label's cells show: that of the nearest label from here to the
  // root that stands for a category of the measures dimension (ZVDSCube::MeasureShownBy); 0 when
  // none does.
  virtual std::uint32_t GetMeasure(ZVDSCube* cube);
  // Whether a label from here up to (not including) the root stands for a calculated category.
  bool IsLeafCalculated(ZVDSCube* cube);
  bool HasPercentile() const;
  // The root of this label's axis; null when the topmost ancestor is not an axis root.
  CLabelRoot* GetLabelRoot();
  // The titles from the root down, joined by "." (dummies add nothing).
  virtual std::string GetExtendedCatTitle();
  using BaseTypeNode::GetExtendedCatTitle;
  // The root's kind when `label` is this label or lies below it, else 0.
  Type Validate(const CLabelNode* label);

  // Levels, positions and leaves.

  // 1 plus the first branch's; the root answers its first branch's (0 without children).
  virtual std::int32_t GetNumLevels();
  // The child whose branch gives the depth below this label: the first that takes a place.
  CLabelNode* GetFirstBranch() const;
  // The label on `level` whose leaves contain leaf `index`; started on a root with current -1
  // and before -1. With `exact` only a label whose first leaf is `index`.
  virtual CLabelNode* GetNode(std::int32_t level, std::int32_t index, bool suppress,
                              std::int32_t current, std::int32_t before, bool exact);
  std::int32_t CountLeaves(bool suppress, bool all_ranks) {
    return CountLeavesUpTo(suppress, all_ranks, std::numeric_limits<std::int32_t>::max());
  }
  // CountLeaves, the walk ending once `limit` leaves are counted: the count when it is less, else
  // at least `limit`.
  virtual std::int32_t CountLeavesUpTo(bool suppress, bool all_ranks, std::int32_t limit);
  virtual std::int32_t CountRankLeaves(bool suppress, bool all_ranks);
  using BaseTypeNode::GetLeaves;
  // Appends the leaves CountLeaves counts (hidden ones too with `include_hidden`).
  virtual std::int32_t GetLeaves(NodeArray& leaves, bool suppress, bool all_ranks,
                                 bool include_hidden);
  // The rank nodes that leaves on the deepest level stand for, those at most `max_level` deep
  // (any depth when negative); appended to `nodes` when given. Answers their number.
  std::int32_t GetRankLeaves(bool suppress, bool all_ranks, NodeArray* nodes, bool include_hidden,
                             std::int32_t max_level);
  // Whether this leaf is a rank node or a dummy standing for one (with `deepest_only`, only on the
  // axis's deepest level); the rank node goes to `rank` when given.
  bool IsLeafRanked(CRankNode** rank, bool deepest_only);
  // The rank node this leaf is or a dummy of it stands for, at any depth; null for other labels.
  CRankNode* RankStoodFor();
  bool AllKidsNotInRankRange() const;
  bool AllKidsSuppressed() const;
  bool AllKidsHidden() const;
  bool AnyHidden() const;
  // Appends the descendants in pre-order; a child left out is not descended into. 0.
  std::int16_t GetChildren(NodeArray& nodes, bool include_suppressed, bool include_hidden,
                           bool suppress);
  using BaseTypeNode::GetNextSibling;
  // The next child of the parent; with `visible_only` null when that one is suppressed or hidden.
  CLabelNode* GetNextSibling(bool visible_only);
  // The label a dummy stands for (its nearest non-dummy ancestor); any other label itself, with
  // its first child to `first_child` when given.
  CLabelNode* FindAncestor(CLabelNode** first_child);
  // Whether both parents stand for one category (true when neither label has a parent).
  bool CompareParentID(const CLabelNode* other) const;
  // Whether a position walk may take this label for `target` at the same child index: the target
  // itself, or a label under another parent (a subset node seen through) in the same kind of
  // place, a member of an instance of the same subset or a plain label. Two instances, or an
  // instance and plain labels, under one parent are places of their own.
  bool SharesPlaceWith(const CLabelNode& target) const;
  // Pre-order numbering: this label gets counter + 1.
  void UpdateTempIndex(std::int32_t& counter);
  CLabelNode* GetChildByTempIndex(std::int32_t index);

  // Level and category insertion (the given labels are copied; the caller keeps them).

  virtual std::int16_t InsertLevelAt(std::int32_t current, std::int32_t level,
                                     std::int32_t child_index, CLabelNode* target, bool local,
                                     const NodeArray& labels, bool expand, CLabelNode* scratch);
  // Always after the target; the new labels take the template's kind.
  virtual std::int16_t InsertCategoryAt(std::int32_t current, std::int32_t level,
                                        std::int32_t child_index, CLabelNode* target,
                                        const NodeArray& labels, CLabelNode* kind_template);
  virtual std::int16_t InsertCategoryAt(std::int32_t current, std::int32_t level,
                                        std::int32_t child_index, CLabelNode* target,
                                        const NodeArray& labels, bool before);
  // A chain of `levels` dummy levels directly below this label.
  void InsertDummyNodes(std::int32_t levels, CLabelNode* target, bool common);

  // Drill, hide and delete (Removed labels wait under `scratch` until the caller destroys it).

  virtual std::int16_t DrillDown(std::int32_t current, std::int32_t level, std::int32_t child_index,
                                 CLabelNode* target, const NodeArray& categories);
  virtual std::int16_t DrillUp(std::int32_t current, std::int32_t level, std::int32_t child_index,
                               CLabelNode* target, ZVDSCategory* category);
  virtual std::int16_t DrillToLeaf(std::int32_t current, std::int32_t level,
                                   std::int32_t child_index, CLabelNode* target,
                                   const NodeArray& categories);
  // Puts the children of this label's category beside it, from the cube.
  virtual std::int16_t ExpandChildren();
  virtual std::int16_t SetHiddenSel(std::int32_t current, std::int32_t level,
                                    std::int32_t child_index, CLabelNode* target, bool hidden);
  virtual std::int16_t SetHiddenUnSel(std::int32_t current, std::int32_t level,
                                      std::int32_t child_index, CLabelNode* target);
  // Hiding hides every descendant; showing shows every ancestor.
  void SetHidden(bool hidden);
  void SetParentVisible();
  void SetChildrenVisible();
  void SetHiddenAll(bool hidden);
  std::int16_t HideLevelAt(std::int32_t current, std::int32_t level, bool hidden);
  virtual std::int16_t DeleteLevelAt(std::int32_t current, std::int32_t level, CLabelNode* target,
                                     CLabelNode* scratch);
  // Whether DeleteLevelAt on the label's own level lifts what hangs below it and parks the label
  // (a subset node deletes the level among its members instead).
  virtual bool LeavesWithItsLevel() const { return true; }
  virtual std::int16_t DeleteCategoryAt(std::int32_t current, std::int32_t level,
                                        std::int32_t child_index, CLabelNode* target,
                                        CLabelNode* candidate, CLabelNode* scratch);
  // Lifts this local label one level up, beside its parent under `grandparent`.
  virtual std::int16_t InsertDummyNodeEx(CLabelNode* grandparent);

  // Refresh from the cube, subsets and rank data.

  // Category IDs found anew by codes, titles read anew. A label whose codes the cube does not
  // find is lost: ID 0 (its cells answer missing) and the title "n/a".
  virtual std::int16_t UpdateLabels(ZVDSCube* cube);
  // Adds the new child categories of drilled-down labels one level below this one.
  std::int16_t AutoUpdateCats(ZVDSCube* cube);
  std::int16_t UpdateCats(NodeArray categories);
  virtual void UpdateSets(std::string title, CSetDefinition* subset, ZVDSCube* cube);
  virtual void DeleteSubset(CSetDefinition* subset, ZVDSCube* cube, bool flag);
  void AddRankData(std::int32_t ordinal, const CRankNode* rank);
  bool LookUpRankOrdinal(const CRankNode* rank, std::int32_t& ordinal) const;
  void RemoveRankDataValue(const CRankNode* rank);
  // Takes the map as the label's own.
  void SetRankDataMap(RankDataMap map);
  // After a copy: each ordinal keyed by its rank node's partner (serial to serial); an ordinal of
  // a rank without one goes.
  void RekeyRankData(const std::unordered_map<std::uint64_t, std::uint64_t>& partners);
  // The entries whose rank node still lives, in the map's order.
  std::vector<std::pair<CRankNode*, std::int32_t>> GetRankDataEntries() const;
  // The governing rank node in this subtree (own lists, depth first); null when none.
  CRankNode* GetGoverningRank();

  // Report metadata.

  // Marks the branches a save writes in full: a common level is written below the first branch
  // only. `flag` holds for this label unless its parent is not the first of its level.
  void SetAsFirstSerialisationBranch(bool flag, std::int32_t parent_index, std::int32_t own_index);
  // Writes this label and its sub-tree into `node`; 1 when a child of a kind that has no
  // metadata was met (what was written stays), else 0.
  std::int16_t operator>>(CMetaNode* node);
  // Rebuilds the sub-tree below this label from the children of `node`, bound to the cube when it
  // is open; children of codes that are not labels are skipped with their sub-trees. 0.
  std::int16_t operator<<(CMetaNode* node);
  // 4 for a dummy label node, else the root's kind.
  static Type GetLabelType(const CMetaNode* node);

  // Copying and sub-tree primitives.

  // A new label with this label's data, kind, rank data and flags under `parent` beside
  // `sibling` (free when `parent` is null). Subclasses copy themselves as their own class.
  virtual CLabelNode* MakeNode(BaseTypeNode* parent, bool before, BaseTypeNode* sibling);
  // The same with the given kind and no rank data.
  virtual CLabelNode* MakeNode(BaseTypeNode* parent, Type kind, bool before, BaseTypeNode* sibling);
  // A new child after `sibling` with the source's data (and kind), no rank data.
  CLabelNode* InsertNode(CLabelNode* source, BaseTypeNode* sibling);
  CLabelNode* InsertNode(CLabelNode* source, Type kind, BaseTypeNode* sibling);
  CLabelNode* InsertDummyNode(CLabelNode* source, bool common, BaseTypeNode* sibling);
  // A new child for a category beside `sibling`; null, and nothing made, for a node that is not
  // a category.
  CLabelNode* InsertNode(bool common, Type kind, BaseTypeNode* category, bool before,
                         BaseTypeNode* sibling);
  void InsertChildNode(BaseTypeNode* node);
  // Deep copies of the source's children under this label (after `sibling` when given).
  virtual void CopyTree(CLabelNode* source, BaseTypeNode* sibling);
  // The same, the copies taking `kind` (dummies, subset and rank labels keep theirs).
  virtual void CopyTree(CLabelNode* source, Type kind, BaseTypeNode* sibling);
  // The same with plain labels whatever the children's classes.
  void CopyTreeAsLabels(CLabelNode* source, Type kind, BaseTypeNode* sibling);
  // A copy of `label` with its sub-tree beside `sibling`, its leaves carrying copies of the
  // sibling's children (`copy_children`) or dummies down to the axis depth.
  virtual CLabelNode* AddSubTree(CLabelNode* label, BaseTypeNode* sibling, bool copy_children,
                                 bool before);
  // The same appended to this label's children, the leaves' copies taken from `model`'s
  // children (a caller that puts the list in order afterwards names the sibling-to-be).
  CLabelNode* AppendSubTree(CLabelNode* label, bool copy_children, CLabelNode* model);
  // The labels become this label's children, each leaf of them carrying copies of its former
  // children; the former children are destroyed.
  virtual void InsertSubTree(const NodeArray& labels);
  // Copies of the child's children take its place; the child goes under `scratch`.
  void RemoveChildFromTree(CLabelNode* child, CLabelNode* scratch);

  // Handles.

  // The 32-bit handle by which the label crosses the automation interface: given on first request,
  // the same for the label's whole life and withdrawn when the label goes.
  ole::Handle GetHandle();
  // The live label of a handle; null for a handle of anything else or of a label that is gone.
  static CLabelNode* FromHandle(ole::Handle handle);

protected:
  // DeleteLevelAt on the label whose children are the deleted level (`current` the position
  // walk's level for them): each that leaves with it is lifted and parked in `scratch`.
  void DeleteChildLevel(std::int32_t current, std::int32_t level, CLabelNode* target,
                        CLabelNode& scratch);
  // Fills `node` with this label's data.
  virtual void ConstructMetadata(CMetaNode* node);
  // Takes codes and flags from `node` and binds the label to the open cube; false, with nothing
  // changed, for a node that is not a label node.
  virtual bool ExtractMetaData(CMetaNode* node);
  // A new member under the last subset node of this label that has the node's subset name (made
  // when there is none).
  virtual CLabelNode* AddSetLabelFromMetaData(CMetaSetLabelNode* node);
  // A new member under a new subset node: the reader marks the member that starts each placement,
  // so that a subset placed twice beside itself stays two placements.
  CLabelNode* StartSetFromMetaData(CMetaSetLabelNode* node);
  void LoadMetaLabelInfo(CMetaLabelNode* node);

public:
  // The label's category, with its dimension's position in the cube.
  void LoadMetaCategoryInfo(CMetaCatNode* node);

private:
  void CopyRankDataMap(const RankDataMap* source);
  CLabelNode* PlaceSubTree(CLabelNode* label, bool before, BaseTypeNode* sibling,
                           bool copy_children, CLabelNode* model);
  // A new child for the metadata node `node`; null for a code that is not a label's.
  CLabelNode* AddLabelFromMetaData(CMetaNode* node);
  CLabelNode* AddPlaceholderFromMetaData(const CMetaCatNode& category);
  // The XCode of the label's codes in the cube of its tree (none outside one).
  void EncodeXCode();
  // The number of levels of the axis the label stands on: its topmost label's.
  std::int32_t AxisDepth();
  void BindFromCube(ZVDSCube& cube);

  // What the walks of an axis read of every label comes first, beside the node's own links, so
  // that a walk reaches few places in memory for each label: a ranked report's order is not the
  // order its labels were made in.
  std::uint32_t category_id_ = 0;
  bool common_ = false;
  bool suppressed_ = false;
  bool hidden_ = false;
  bool in_rank_ = true;
  bool percentile_ = false;
  bool first_serialisation_branch_ = false;
  std::int32_t temp_index_ = -1;
  RankDataMap rank_data_;
  std::string dimension_code_;
  std::string category_code_;
  std::string xcode_;
  std::unique_ptr<ole::HandleRegistration<CLabelNode>> handle_;
};

// The node as a label; null for null and for a node that is not one.
inline CLabelNode* ToLabel(BaseTypeNode* node) { return node ? node->AsLabel() : nullptr; }

// The root of one axis: the cube the crosstab shows, the axis's governing rank and whether it is
// the column axis.
class CLabelRoot : public CLabelNode {
public:
  CLabelRoot(ZVDSCube* cube, bool common, bool hidden, std::string_view dimension_code,
             std::string_view category_code, std::uint32_t category_id, std::string_view title,
             bool x_axis, BaseTypeNode* parent, bool before, BaseTypeNode* sibling);

  // The label fields, the cube and the governing-rank flag; the governing rank is cleared and
  // the X-axis flag stays.
  CLabelRoot& operator=(const CLabelRoot& other);

  std::int32_t GetNumLevels() override;
  ZVDSCube* GetCube() override { return cube_; }
  std::uint32_t GetMeasure(ZVDSCube*) override { return 0; }
  bool IsXAxis() override { return x_axis_; }

protected:
  void ConstructMetadata(CMetaNode*) override {}

public:
  void SetAsXAxis(bool x_axis) { x_axis_ = x_axis; }

  // Lists every instance of a common target on its level (with their descendants when asked); a
  // local target lists only its own descendants, and only with `with_children`. 0.
  std::int16_t GetCommonNodes(std::int32_t level, std::int32_t child_index, CLabelNode* target,
                              NodeArray& nodes, bool include_suppressed, bool include_hidden,
                              bool with_children, bool suppress);

  // Labels on their levels, as a selection of an axis lists them.
  using LevelLabels = std::vector<std::pair<std::int32_t, CLabelNode*>>;
  // What GetCommonNodes lists of each target in turn, with suppressed and hidden instances and
  // without children, appended in one walk of the axis.
  void AppendCommonNodes(const LevelLabels& targets, LevelLabels& instances);
  // Hides what SetHiddenSel hides for each target in turn, in one walk of the axis.
  void HideSelected(const LevelLabels& targets);

  // A rank node becomes the governing rank and sets the flag; another label clears the rank.
  void SetRootGoverningRank(CLabelNode* label);
  // Null unless the flag is set.
  CRankNode* GetRootGoverningRank() const;
  bool HasGoverningRankFlag() const { return governing_flag_; }
  // Settles the governing rank among the axis's rank nodes; true when the flag was cleared for
  // want of any.
  bool UpdateRootGoverningRank();
  // Before `label` leaves the tree: a governing rank node stops governing the axis.
  void CheckDeletedNodeForGoverningRank(const CLabelNode* label);

private:
  // Where a label stands for a selected one: its level, its position among its parent's children
  // (0 for the root) and its category.
  using LevelPlace = std::tuple<std::int32_t, std::int32_t, std::uint32_t>;
  static LevelPlace PlaceOf(std::int32_t level, const CLabelNode& label);

  ZVDSCube* cube_;
  CRankNode* governing_rank_ = nullptr;
  bool governing_flag_ = false;
  bool x_axis_;
};

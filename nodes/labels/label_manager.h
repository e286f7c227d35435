// The two label axes of one crosstab and the layout operations on them. A label is addressed by a
// position on an axis: a level (0 the first below the root, -1 the root) and the 0-based index of
// a leaf along the axis, counting visible, in-rank leaves (and with `suppress`, unsuppressed
// ones); the label found is the one on that level whose leaves contain the index.
//
// Operations that may remove labels park them under a scratch label that lives until the
// operation ends, so no label that a walk can still reach is freed during it. After a change an
// axis keeps no level made only of dummy labels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "nodes/labels/label_node.h"
#include "nodes/labels/rank_node.h"

class CRankDefinition;
class CSetDefinition;
class CSetLabel;
class CSetNode;

class CLabelManager {
public:
  // Two empty axes: the column axis (X) and the row axis (Y).
  explicit CLabelManager(ZVDSCube* cube = nullptr);
  virtual ~CLabelManager();
  CLabelManager(const CLabelManager&) = delete;

  // The sheet engine re-validates its subset definitions.
  virtual void CheckSetDefinitions() = 0;
  // True when the user lets a subset be broken into plain labels.
  virtual bool SetBreakWarning() = 0;

  // Whole axes.

  // The cube's dimension 1 on the columns and dimension 0 on the rows, each expanded one level.
  // 3 without a cube, or for a cube of fewer than two dimensions (nothing changes then).
  std::int16_t Init(ZVDSCube* cube);
  // 1 the column axis, any other value the row axis.
  CLabelRoot* GetRootNode(int axis) const;
  // A deep copy of both axes, with rank nodes of their own and ordinals keyed by them.
  CLabelManager& operator=(CLabelManager& other);
  bool operator==(CLabelManager& other);
  // Swaps the axes; the flags follow the new places.
  void TransposeLabels(ZVDSCube* cube);
  // Takes the other manager's axes; it is left with two empty ones.
  void TakeLabels(CLabelManager* other);
  void TakeGoverningRanks(CLabelManager* other);
  std::int16_t UpdateLabelTrees(ZVDSCube* cube);
  void GetLabelsOfType(BaseTypeNode::Type type, NodeArray& nodes, bool columns, bool rows);
  // The kind of the axis root that holds `node`; 0 when neither axis does.
  BaseTypeNode::Type ValidateLabel(CLabelNode* node);
  std::int16_t GenerateTempNodeIndices();
  CLabelNode* GetLabelNodeByTempIndex(bool column_axis, std::int32_t index);
  // The 0-based position of the node's first leaf on its axis; -1 when it is not on one.
  std::int32_t GetLeafPos(BaseTypeNode* node);

  // Before a save: on each axis the first child and every common child begin the branches that
  // are written in full.
  void AssignFirstSerialisationBranches();

  // Subsets on the axes.

  // Turns the label's subset into plain labels, or every subset on its level when the label is
  // common or `whole_level` is set; then the sheet checks its subset definitions.
  void BreakSet(CSetLabel* label, bool whole_level);
  // The subset node of every member on the label's level of its axis, each once, in order.
  void GetSetNodesAtLevel(CSetLabel* label, NodeArray& nodes);

  // Rank nodes of both axes.

  // The rank nodes that the axis's deepest-level leaves stand for, at most `max_level` deep
  // (any depth when negative); answers their number. Hidden ones only with `include_hidden`:
  // a hidden rank ranks nothing, but it keeps its definition, ordinals and governing flag.
  std::int32_t GetRankNodes(NodeArray& nodes, CLabelNode* axis, std::int32_t max_level,
                            bool include_hidden = false);
  // Whether the label is on the deepest level, or only dummies follow its first children down.
  bool HasOnlyDummyDescendents(CLabelNode* label);
  // The first label of the node's axis, leaf position by position, that a rank can rank by: the
  // first non-dummy above the deepest-level label, unless that is a rank node or the root.
  CLabelNode* GetFirstValidRankableNode(CLabelNode* node, bool suppress);
  // The rank node that the first visible leaf of the node's axis stands for, if it is one.
  CRankNode* GetFirstRankNode(CLabelNode* node);
  // Before a save: each rank node learns the other axis's root, and each distinct definition gets
  // its label T1, T2, ... (column axis first).
  void AssignOppositeAxesToRankNodes();
  // After a read: the ordinals the rank nodes kept go to the other axis's labels, and each axis
  // gets back its governing rank.
  void SetRankOrdinalMap();
  // Each rank node's kept ordinals to the labels the leaves stand for (MatchKeptOrdinals).
  static void UpdateRankOrdinal(const NodeArray& ranks, const NodeArray& leaves);
  // For each leaf, the index of the kept ordinal it takes: the first kept for its category and
  // not taken yet, else the one at its place; kNoKeptOrdinal for none.
  static constexpr std::size_t kNoKeptOrdinal = static_cast<std::size_t>(-1);
  static std::vector<std::size_t> MatchKeptOrdinals(
      const std::vector<CRankNode::KeptOrdinal>& kept, const NodeArray& leaves);
  // The leaves whose labels hold ordinals of the other axis's ranks: all of them, hidden and
  // out-of-rank ones included, the set a saved report writes an ordinal for.
  static NodeArray OrdinalLeaves(CLabelNode* axis);
  bool UpdateGoverningRankNode(CLabelNode* axis);
  static CRankNode* GetGoverningRankFromRankList(const NodeArray& ranks);
  static bool GetGoverningRankFromTree(CLabelNode* node, CRankNode** rank);
  // Every leaf below the node, hidden and out-of-rank ones too, back in rank.
  static void ResetInRankFlags(CLabelNode* node);
  static std::int32_t GetNumDistinctRanks(const NodeArray* ranks);

protected:
  // Layout operations at a position of `root`'s axis; 0 done, 3 nothing at the position.

  std::int16_t InsertLevelAt(std::int32_t level, std::int32_t index, bool local, bool expand,
                             const NodeArray& categories, CLabelNode* root, bool suppress);
  std::int16_t InsertCategoryAt(std::int32_t level, std::int32_t index,
                                const NodeArray& categories, CLabelNode* root, bool suppress,
                                bool before);
  // A level holding the subset's node at the position, under that label or (not `local`) under
  // every label of its level; the subset is evaluated first.
  std::int16_t InsertSetAtLevel(std::int32_t level, std::int32_t index, bool local, bool expand,
                                CSetDefinition* subset, CLabelNode* root, bool suppress);
  // The subset's node beside the label at the position.
  std::int16_t InsertSetAt(std::int32_t level, std::int32_t index, CSetDefinition* subset,
                           CLabelNode* root, bool suppress, bool before);
  std::int16_t DeleteLevelAt(std::int32_t level, std::int32_t index, ZVDSCube* cube,
                             CLabelNode* root, bool suppress);
  // Deletes the subset of the member at the position (every instance on its level when it is
  // common), keeping what hangs below it; 3 when no member is there.
  std::int16_t DeleteSubset(std::int32_t level, std::int32_t index, ZVDSCube* cube,
                            CLabelRoot* root, bool suppress);
  // Deletes every instance of the subset on the axis, then squares it.
  void DeleteSubset(CSetDefinition* subset, CLabelRoot* root, ZVDSCube* cube, bool suppress);
  bool CanDeleteSubset(std::int32_t level, std::int32_t index, CLabelRoot* root, bool suppress);
  // Deletes `label` (its level and its index among its parent's children) wherever it occurs;
  // what is removed goes under `collector`.
  std::int16_t DeleteCategoryAt(std::int32_t level, std::int32_t child_index, CLabelNode* label,
                                CLabelNode* root, CLabelNode* collector);
  // Drills the label down, or up when it is drilled down in place.
  std::int16_t DrillLabels(std::int32_t level, std::int32_t index, ZVDSCube* cube,
                           CLabelNode* root, bool suppress);
  bool CanDrillDown(std::int32_t level, std::int32_t index, ZVDSCube* cube, CLabelNode* root,
                    bool suppress);
  // Whether the label can be drilled up.
  bool DrillUp(std::int32_t level, std::int32_t index, ZVDSCube* cube, CLabelNode* root,
               bool suppress);
  std::int16_t ToLeaf(std::int32_t level, std::int32_t index, ZVDSCube* cube, CLabelNode* root,
                      bool suppress);
  std::int16_t SetHiddenSel(std::int32_t level, std::int32_t index, CLabelNode* root,
                            bool suppress);
  std::int16_t SetHiddenUnSel(std::int32_t level, std::int32_t index, CLabelNode* root,
                              bool suppress);
  // Pads the axis's shallow leaves with dummies down to the deepest level, then drops levels
  // made only of dummies.
  void MakeSquare(bool column_axis);
  // Puts a rank of `definition` after `label` wherever the label occurs; 3 without a label or
  // axis. The caller keeps its own hold on the definition.
  std::int16_t InsertRankLabelAt(CLabelNode*& label, bool suppress, CRankDefinition* definition);

  // The label at the position; null when there is none.
  CLabelNode* LabelAt(CLabelNode* root, std::int32_t level, std::int32_t index,
                      bool suppress) const;
  // The label at a position of an axis, as a layout of the axes kept by the owner answers it;
  // false when none is kept for the axis with that suppression.
  virtual bool LaidOutLabelAt(const CLabelNode*, std::int32_t, std::int32_t, bool,
                              CLabelNode*&) const {
    return false;
  }

private:
  // When `label` belongs to a subset: asks the user, and on consent breaks the subset and finds
  // the label now at the position. False when the user refused.
  bool BreakForEdit(CLabelNode*& label, std::int32_t level, std::int32_t index, CLabelNode* root,
                    bool suppress);
  // The same for labels put beside `label`, which need no break at the edge of its subset.
  bool BreakBeside(CLabelNode*& label, std::int32_t level, std::int32_t index, CLabelNode* root,
                   bool suppress, bool before);
  // Removes the member's subset instance, or every instance on its level when it is common.
  void DeleteInstances(CSetLabel* member);
  // A scratch label carrying the fields of `target`'s parent, when it has one.
  static std::unique_ptr<CLabelNode> MakeScratch(const CLabelNode* target);
  // Deletes every level of the axis that holds only dummy labels.
  static void DeleteDummyLevels(CLabelNode* root);
  // The category a label stands for in the cube; null when the cube lacks it.
  static ZVDSCategory* CategoryOf(CLabelNode* label, ZVDSCube* cube);
  // After a copy: the ordinals of the axis's labels keyed by the copy's rank nodes.
  static void RekeyRankData(const NodeArray& old_ranks, const NodeArray& new_ranks,
                            CLabelRoot* axis);
  // After a copy: one new definition per definition the copied rank nodes still share with the
  // source.
  void BranchRankData();

  std::unique_ptr<CLabelRoot> column_root_;
  std::unique_ptr<CLabelRoot> row_root_;
};

// The typed tree node every node of the library derives from: the cube root and its categories,
// the labels of a crosstab axis, subset labels and rank labels. A node owns its children; the
// walks here (leaves, levels, positions, typed searches) are shared by the cube and the label
// model.
//
// Walks that gather another node's children ask it through the virtual CountChildren, so a node
// that fetches its children lazily (a cube category) is expanded on the way; walks documented as
// reading the "own list" never fetch.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nodes/cube/node_status.h"

class BaseTypeNode;
class CLabelNode;
using NodeArray = std::vector<BaseTypeNode*>;

class BaseTypeNode {
public:
  // A node is exactly one kind; several bits together are only used as questions (IsOfType).
  enum Type : std::int32_t {
    kCube = 1,
    kCategory = 2,
    kDummy = 4,
    kLabel = 8,
    kSetNode = 32,
    kSetLabel = 64,
    kRankNode = 128,
  };
  // The mask that every kind meets.
  static constexpr std::int32_t kAnyType = -1;

  BaseTypeNode() = default;
  // A node that is given a parent is owned by it, so it must have been made with new.
  BaseTypeNode(std::string_view title, Type type, BaseTypeNode* parent = nullptr,
               bool before = false, BaseTypeNode* sibling = nullptr);
  // Copies title and type; appended to `parent` when one is given; with `deep` the source's
  // children are copied too, as plain BaseTypeNode objects.
  BaseTypeNode(BaseTypeNode& source, BaseTypeNode* parent, bool deep);
  BaseTypeNode(const BaseTypeNode&) = delete;
  virtual ~BaseTypeNode();

  // Copies title and type; parent and children stay.
  BaseTypeNode& operator=(const BaseTypeNode& other);
  // Same kind and the same title, compared case-sensitively.
  bool operator==(const BaseTypeNode& other) const;

  const std::string& GetTitle() const { return title_; }
  void SetTitle(std::string_view title) { title_ = title; }
  BaseTypeNode* GetParent() const { return parent_; }
  Type GetType() const { return type_; }

  // Children.

  // Inserts `node` just before (`before`) or just after `sibling`; when `sibling` is null or not
  // a child, at the front (`before`) or at the end. A node that has a parent is first taken out of
  // that parent's list (not deleted); a node without one is adopted. False, with nothing changed,
  // for a null node and for this node or one of its ancestors, which would make a cycle.
  bool InsertChild(BaseTypeNode* node, bool before, BaseTypeNode* sibling);
  // Takes the child at `index` out of the list. With `destroy` the child and its subtree are
  // deleted; without, the caller owns the child, which becomes a root. Nothing for a bad index.
  void RemoveChild(std::int32_t index, bool destroy);
  // Deletes the `count` children from `first` on with their subtrees, in one pass over the list
  // (removing them one by one moves the rest of the list each time). Nothing for a range that is
  // not wholly inside the list.
  void RemoveChildren(std::int32_t first, std::int32_t count);
  // Deletes every child with its subtree, last first.
  void RemoveAllChildren();
  // Puts the children in the order given, in one pass over the list (moving them one by one
  // moves the rest of the list each time). Nothing unless `order` holds every child once.
  void ReorderChildren(const NodeArray& order);
  // The children that `ordered` names take the places they held, in the order `ordered` gives;
  // the others keep theirs. One pass over the list, no search. Nothing unless each of `ordered`
  // is a child once; an order they stand in already moves nothing.
  bool ReorderChildrenInPlaces(const NodeArray& ordered);
  // Takes `nodes`, children of `from`, out of its list in one pass and appends them to this
  // node's list in the order given (taking them one by one moves the rest of `from`'s list each
  // time). False, with nothing changed, unless each is a child of `from` once and none is this
  // node or one of its ancestors.
  bool TakeChildren(BaseTypeNode& from, const NodeArray& nodes);
  // Moves the children from `first` to the end of the list, keeping their order, to stand right
  // after `sibling`, in one pass over the list from there (inserting them one by one would move
  // the rest of the list each time). False, with nothing changed, unless both are children and
  // `sibling` stands before `first`.
  bool SpliceTailAfter(const BaseTypeNode* first, const BaseTypeNode* sibling);
  // kStatusOk and the child; kStatusFailure (out untouched) when there is no such child.
  std::uint16_t GetChild(std::int32_t index, BaseTypeNode*& child) const;
  // The children in order (own list), to walk in place without a copy of the list.
  std::span<const std::unique_ptr<BaseTypeNode>> OwnChildren() const { return children_; }
  // The index of `node` among the children; -1 when it is not one.
  std::int32_t GetChildIndex(const BaseTypeNode* node) const;
  // The number of children meeting `mask`, each appended to `children` when it is given.
  virtual std::int32_t CountChildren(std::int32_t mask = kAnyType, NodeArray* children = nullptr);
  // Whether `node` is a child, or with `deep` a descendant (own lists).
  bool HasChild(const BaseTypeNode* node, bool deep) const;
  // Whether a child's kind, or with `deep` any descendant's, has a bit of `mask` (own lists).
  bool HasChildOfType(std::int32_t mask, bool deep) const;
  // The next child of the parent; null for a root and for the last child.
  BaseTypeNode* GetNextSibling();
  // Appends the source's children: with `move` the very nodes (taken out of the source), else
  // deep copies. Answers how many children the source had.
  virtual std::int32_t CopyChildren(BaseTypeNode* source, bool move);

  // Kind and ancestry.

  // This node as a crosstab label (rank, subset and dummy labels too); null for the cube, its
  // categories and plain nodes. Walks over every label of an axis ask it rather than cast.
  virtual CLabelNode* AsLabel() { return nullptr; }

  // True for kAnyType and when the kind has a bit of `mask`.
  bool IsOfType(std::int32_t mask) const { return mask == kAnyType || (mask & type_) != 0; }
  // The nearest cube root from this node upward (this one included); the topmost ancestor when
  // there is none.
  BaseTypeNode* GetRootNode();
  // From this node at level `from` + 1, the first-child chain (own lists) down to level `to`;
  // null when the chain ends before it.
  BaseTypeNode* GetDescendant(std::int32_t to, std::int32_t from);
  // The same walk through the parents; null when it passes the root.
  BaseTypeNode* GetAncestor(std::int32_t to, std::int32_t from);
  // 0 for a root, else one below the parent.
  virtual std::int32_t GetLevel() const;
  // Whether the node is of a kind that stays out of its parent's leaves (an alternate drill path).
  virtual bool IsNonRollup() const { return false; }
  virtual bool IsCalculated() const { return false; }

  // Collections.

  // Appends the nodes at level `level` of this subtree, where this node is at `current` + 1
  // (own lists). On a root, current -1 gives absolute levels.
  virtual void GetNodesAtLevel(NodeArray& nodes, std::int32_t level, std::int32_t current);
  // Pre-order: this node and its descendants whose kind is exactly `type` (own lists).
  void GetNodesOfType(Type type, NodeArray& nodes);
  // The leaves below this node among the nodes meeting `mask`: a child meeting it descends when
  // it has a child meeting it, else it is a leaf. Alternate drill paths are left out. Answers the
  // array's count.
  std::int32_t GetLeaves(std::int32_t mask, NodeArray& leaves);
  // The childless nodes below this one, left to right, without alternate drill paths; 0 without
  // an array.
  std::int32_t GetLeaves(NodeArray* leaves);
  // Walks the leaves as GetLeaves does, adding one to `count` for each leaf up to and including
  // `node`; sets `found` when it reaches it and stops there.
  void GetLeafPos(const BaseTypeNode* node, std::int32_t& count, bool& found);
  // Whether `node` lies in this subtree; `count` then holds the number of childless nodes met
  // before it in pre-order.
  bool GetPos(const BaseTypeNode* node, std::int32_t& count);
  // Whether every node at `target` level below has kind `type` exactly; `level` is this node's
  // parent's level (-1 on a root). A branch ending above the target level answers false.
  virtual bool EveryWhereOfType(Type type, std::int32_t level, std::int32_t target);

  // The title with its ancestors' titles in front, each followed by "/", up to (not including)
  // the first ancestor meeting `stop_type`; dummies and empty titles are left out. A rank label
  // contributes the text inside its title's parentheses.
  virtual std::string GetExtendedCatTitle(std::int32_t stop_type);

protected:
  void SetType(Type type) { type_ = type; }
  // Inserts `node` at `index`, or appends it for an index outside the list; the node is taken
  // from a former parent as InsertChild does.
  bool InsertChildAtIndex(BaseTypeNode* node, std::int32_t index);
  // RemoveChild for the first entry that is `node`; nothing when it is not a child.
  void RemoveChild(const BaseTypeNode* node, bool destroy);
  // This node or its nearest ancestor whose kind is exactly `type`; null when none is.
  BaseTypeNode* GetParentNodeOfType(Type type);

private:
  bool IsSelfOrAncestorOf(const BaseTypeNode* node) const;
  // Takes this node out of its parent's list, or adopts it when it has no parent.
  std::unique_ptr<BaseTypeNode> Detach();
  void InsertOwned(std::unique_ptr<BaseTypeNode> node, std::size_t position);
  void RemoveEntry(std::size_t index, bool destroy);
  // The node's index among its parent's children (it has a parent).
  std::size_t PlaceInParent() const;

  BaseTypeNode* parent_ = nullptr;
  // Where the node last stood among its parent's children: a hint, checked before it is used, so
  // that walking a long list of siblings in order does not search the list for each of them.
  mutable std::size_t place_ = 0;
  // Read by every walk, so it lies beside the links rather than after the title.
  Type type_ = static_cast<Type>(0);
  // An empty vector holds no storage, so leaf nodes (most nodes) cost no list.
  std::vector<std::unique_ptr<BaseTypeNode>> children_;
  std::string title_;
};

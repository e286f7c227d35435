/*
 * Maintains a tree in which a parent owns its children through unique_ptr and a child points back
 * through a raw parent_. Single insertions pass through Detach and InsertOwned, while bulk
 * operations rewrite the list themselves; both must keep parent_ right, because GetChildIndex
 * takes it as proof of membership. place_ may go stale when siblings shift, and PlaceInParent
 * corrects it on use. Reorderings and TakeChildren renumber the places, then check their whole
 * argument before moving an entry, so a refusal leaves the list in its old order. The later walks
 * recurse over children_ or over a list gathered by CountChildren.
 */
#include "nodes/cube/base_type_node.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

BaseTypeNode::BaseTypeNode(std::string_view title, Type type, BaseTypeNode* parent, bool before,
                           BaseTypeNode* sibling)
    : type_(type), title_(title) {
  if (parent) parent->InsertChild(this, before, sibling);
}

BaseTypeNode::BaseTypeNode(BaseTypeNode& source, BaseTypeNode* parent, bool deep)
    : type_(source.type_), title_(source.title_) {
  if (parent) parent->InsertChild(this, false, nullptr);
  // A virtual call made in a constructor does not reach overrides of classes derived from this
  // one, so this is always the CopyChildren below.
  if (deep) CopyChildren(&source, false);
}

BaseTypeNode::~BaseTypeNode() { RemoveAllChildren(); }

BaseTypeNode& BaseTypeNode::operator=(const BaseTypeNode& other) {
  title_ = other.title_;
  type_ = other.type_;
  return *this;
}

bool BaseTypeNode::operator==(const BaseTypeNode& other) const {
  return type_ == other.type_ && title_ == other.title_;
}

// Climbs from `node` instead of searching this subtree, so the cost is the depth of `node`. A null
// `node` answers false.
bool BaseTypeNode::IsSelfOrAncestorOf(const BaseTypeNode* node) const {
  for (; node; node = node->parent_) {
    if (node == this) return true;
  }
  return false;
}

std::unique_ptr<BaseTypeNode> BaseTypeNode::Detach() {
  // A root has no list to leave, so the raw pointer itself is adopted: nothing else may own the
  // node, and it must come from new.
  if (!parent_) return std::unique_ptr<BaseTypeNode>(this);
  auto& siblings = parent_->children_;
  const auto entry = siblings.begin() + static_cast<std::ptrdiff_t>(PlaceInParent());
  // Ownership has to leave the entry before the erase, which would otherwise delete the node along
  // with it.
  std::unique_ptr<BaseTypeNode> owned(entry->release());
  siblings.erase(entry);
  parent_ = nullptr;
  return owned;
}

// Needs a node already detached and a position no greater than the list's size. Siblings behind
// the new entry keep their old place_, which PlaceInParent puts right when it is next asked.
void BaseTypeNode::InsertOwned(std::unique_ptr<BaseTypeNode> node, std::size_t position) {
  node->parent_ = this;
  node->place_ = position;
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(position), std::move(node));
}

// The node is taken out of its former list before it is placed, so that a move within one list
// lands where asked (placing first and then dropping the first entry would undo a move towards the
// front).
bool BaseTypeNode::InsertChild(BaseTypeNode* node, bool before, BaseTypeNode* sibling) {
  // Refusing before Detach is what leaves the node in its old place when the move would make a
  // cycle.
  if (!node || node->IsSelfOrAncestorOf(this)) return false;
  // Beside itself a child is where it already stands.
  if (sibling == node && node->parent_ == this) return true;
  std::unique_ptr<BaseTypeNode> owned = node->Detach();
  // The sibling's index is read after Detach, since removing the node may have shifted it. Moving
  // A after C in A B C leaves B C, finds C at 1 and inserts at 2, giving B C A.
  const std::int32_t at = GetChildIndex(sibling);
  std::size_t position = before ? 0 : children_.size();
  if (sibling && at >= 0) position = static_cast<std::size_t>(before ? at : at + 1);
  InsertOwned(std::move(owned), position);
  return true;
}

bool BaseTypeNode::InsertChildAtIndex(BaseTypeNode* node, std::int32_t index) {
  if (index < 0 || index >= static_cast<std::int32_t>(children_.size())) {
    return InsertChild(node, false, nullptr);
  }
  if (!node || node->IsSelfOrAncestorOf(this)) return false;
  std::unique_ptr<BaseTypeNode> owned = node->Detach();
  // The index was tested against the list before Detach and now counts in the list without the
  // node. Moving the first of three children to index 2 finds two left and puts it at the end.
  InsertOwned(std::move(owned), std::min(static_cast<std::size_t>(index), children_.size()));
  return true;
}

void BaseTypeNode::RemoveEntry(std::size_t index, bool destroy) {
  // The child is moved into a local before the erase, so its destructor runs only when the list no
  // longer has an entry for it.
  std::unique_ptr<BaseTypeNode> child = std::move(children_[index]);
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
  if (destroy) return;  // `child` deletes the node and its subtree
  child->parent_ = nullptr;
  child.release();  // the caller holds the node now
}

void BaseTypeNode::RemoveChild(std::int32_t index, bool destroy) {
  if (index < 0 || index >= static_cast<std::int32_t>(children_.size())) return;
  RemoveEntry(static_cast<std::size_t>(index), destroy);
}

void BaseTypeNode::RemoveChildren(std::int32_t first, std::int32_t count) {
  // Subtracting `first` from the size avoids the overflow that first + count could have. With 5
  // children, first 3 and count 3, the test is 3 > 2 and nothing is removed.
  if (first < 0 || count < 0 || count > static_cast<std::int32_t>(children_.size()) - first)
    return;
  const auto begin = children_.begin() + first;
  std::vector<std::unique_ptr<BaseTypeNode>> removed(std::make_move_iterator(begin),
                                                     std::make_move_iterator(begin + count));
  children_.erase(begin, begin + count);
  // `removed` deletes them, first to last, once the list no longer holds them.
}

void BaseTypeNode::ReorderChildren(const NodeArray& order) {
  if (order.size() != children_.size()) return;
  // Each child's place made good first, so that finding the ordered nodes searches nothing.
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->place_ = i;
  // With equal sizes, no foreign node and no node named twice, `order` must name every child. This
  // is settled before the first move, because a return halfway through would leave empty entries
  // behind.
  std::vector<bool> taken(children_.size(), false);
  for (const BaseTypeNode* node : order) {
    const std::int32_t index = GetChildIndex(node);
    if (index < 0 || taken[static_cast<std::size_t>(index)]) return;
    taken[static_cast<std::size_t>(index)] = true;
  }
  std::vector<std::unique_ptr<BaseTypeNode>> ordered;
  ordered.reserve(children_.size());
  for (BaseTypeNode* node : order) {
    // Entries empty out as the loop runs, but a node not yet reached still stands at its old
    // place, so its hint holds. Its place_ may change only after it has been moved.
    ordered.push_back(std::move(children_[node->PlaceInParent()]));
    node->place_ = ordered.size() - 1;
  }
  children_ = std::move(ordered);
}

bool BaseTypeNode::ReorderChildrenInPlaces(const NodeArray& ordered) {
  // Already in that order (a sorted axis ranked again by the same values): the list alone says
  // so, and only the places are made good, as after a reordering.
  std::size_t matched = 0;
  // Counts how much of `ordered` appears in the list as a subsequence. For children A B C D, the
  // order A C matches fully and nothing moves, while C A matches only C and goes on to the
  // reordering.
  for (const auto& child : children_)
    if (matched < ordered.size() && child.get() == ordered[matched]) ++matched;
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->place_ = i;
  if (matched == ordered.size()) return true;
  std::vector<bool> named(children_.size(), false);
  for (const BaseTypeNode* node : ordered) {
    const std::int32_t index = GetChildIndex(node);
    if (index < 0 || named[static_cast<std::size_t>(index)]) return false;
    named[static_cast<std::size_t>(index)] = true;
  }
  std::vector<std::unique_ptr<BaseTypeNode>> taken;
  taken.reserve(ordered.size());
  // All named nodes are lifted out before any is put back, so that no entry is overwritten while
  // it still owns a node.
  for (const BaseTypeNode* node : ordered) taken.push_back(std::move(children_[node->place_]));
  auto next = taken.begin();
  // Fills the vacated places from left to right. With children A B C D and the order D B, places 1
  // and 3 are vacated, D goes to 1 and B to 3, giving A D C B.
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (!named[i]) continue;
    children_[i] = std::move(*next++);
    children_[i]->place_ = i;
  }
  return true;
}

bool BaseTypeNode::TakeChildren(BaseTypeNode& from, const NodeArray& nodes) {
  auto& list = from.children_;
  // Each child's place made good first, so that finding the nodes searches nothing.
  for (std::size_t i = 0; i < list.size(); ++i) list[i]->place_ = i;
  std::vector<bool> taken(list.size(), false);
  for (const BaseTypeNode* node : nodes) {
    const std::int32_t index = from.GetChildIndex(node);
    // The ancestor test matters when this node lies below `from`: taking the child that holds it
    // would close a cycle.
    if (index < 0 || taken[static_cast<std::size_t>(index)] || node->IsSelfOrAncestorOf(this))
      return false;
    taken[static_cast<std::size_t>(index)] = true;
  }
  children_.reserve(children_.size() + nodes.size());
  for (BaseTypeNode* node : nodes) {
    // Moving the pointer out leaves an empty entry rather than closing the gap, so the places of
    // the nodes still to be taken remain valid. Children left in `from` may hold stale places
    // after the final erase.
    std::unique_ptr<BaseTypeNode> owned = std::move(list[node->place_]);
    owned->parent_ = this;
    owned->place_ = children_.size();
    children_.push_back(std::move(owned));
  }
  // The entries taken are empty now; those left close up in one pass.
  std::erase(list, nullptr);
  return true;
}

bool BaseTypeNode::SpliceTailAfter(const BaseTypeNode* first, const BaseTypeNode* sibling) {
  const std::int32_t from = GetChildIndex(first), after = GetChildIndex(sibling);
  if (from < 0 || after < 0 || after >= from) return false;
  const auto begin = children_.begin();
  // The rotation swaps two neighbouring blocks and keeps the order within each. For A B C D E with
  // first D and sibling A, `from` is 3 and `after` is 0, which gives A D E B C. Only places from
  // after + 1 on change, so only those are renumbered.
  std::rotate(begin + after + 1, begin + from, children_.end());
  for (auto i = static_cast<std::size_t>(after) + 1; i < children_.size(); ++i)
    children_[i]->place_ = i;
  return true;
}

void BaseTypeNode::RemoveChild(const BaseTypeNode* node, bool destroy) {
  const std::int32_t index = GetChildIndex(node);
  if (index >= 0) RemoveEntry(static_cast<std::size_t>(index), destroy);
}

void BaseTypeNode::RemoveAllChildren() {
  while (!children_.empty()) {
    // Each child leaves the list before it is deleted, so a destructor that looks at this node
    // never finds a half-destroyed entry.
    std::unique_ptr<BaseTypeNode> last = std::move(children_.back());
    children_.pop_back();
  }
  children_.shrink_to_fit();
}

std::uint16_t BaseTypeNode::GetChild(std::int32_t index, BaseTypeNode*& child) const {
  if (index < 0 || index >= static_cast<std::int32_t>(children_.size())) return kStatusFailure;
  child = children_[static_cast<std::size_t>(index)].get();
  return kStatusOk;
}

// A node is among the children exactly when this node is its parent.
std::int32_t BaseTypeNode::GetChildIndex(const BaseTypeNode* node) const {
  return node && node->parent_ == this ? static_cast<std::int32_t>(node->PlaceInParent()) : -1;
}

std::size_t BaseTypeNode::PlaceInParent() const {
  const auto& siblings = parent_->children_;
  // The hint counts only if the entry there is this very node; otherwise the list is searched and
  // the result remembered. place_ is mutable, so even const lookups may write to the node.
  if (place_ >= siblings.size() || siblings[place_].get() != this) {
    place_ = static_cast<std::size_t>(
        std::ranges::find(siblings, this, &std::unique_ptr<BaseTypeNode>::get) - siblings.begin());
  }
  return place_;
}

std::int32_t BaseTypeNode::CountChildren(std::int32_t mask, NodeArray* children) {
  // Without a filter or an array the size is the answer, and no child needs to be visited.
  if (mask == kAnyType && !children) return static_cast<std::int32_t>(children_.size());
  std::int32_t count = 0;
  for (const auto& child : children_) {
    if (!child->IsOfType(mask)) continue;
    ++count;
    if (children) children->push_back(child.get());
  }
  return count;
}

bool BaseTypeNode::HasChild(const BaseTypeNode* node, bool deep) const {
  return std::ranges::any_of(children_, [node, deep](const auto& child) {
    return child.get() == node || (deep && child->HasChild(node, true));
  });
}

bool BaseTypeNode::HasChildOfType(std::int32_t mask, bool deep) const {
  return std::ranges::any_of(children_, [mask, deep](const auto& child) {
    return (child->type_ & mask) != 0 || (deep && child->HasChildOfType(mask, true));
  });
}

BaseTypeNode* BaseTypeNode::GetNextSibling() {
  if (!parent_) return nullptr;
  const auto& siblings = parent_->children_;
  const std::size_t next = PlaceInParent() + 1;
  if (next >= siblings.size()) return nullptr;
  // Passing the place on to the next sibling lets a walk through a long list go on without a
  // search at each step.
  siblings[next]->place_ = next;
  return siblings[next].get();
}

// Copies are made whole before any is appended, so copying a subtree that holds this node
// copies it as it was.
std::int32_t BaseTypeNode::CopyChildren(BaseTypeNode* source, bool move) {
  NodeArray children;
  source->CountChildren(kAnyType, &children);
  if (move) {
    // InsertChild takes nodes out of the source's list, so the loop runs over the array gathered
    // beforehand, not over the list itself.
    for (BaseTypeNode* child : children) InsertChild(child, false, nullptr);
  } else {
    std::vector<std::unique_ptr<BaseTypeNode>> copies;
    copies.reserve(children.size());
    for (BaseTypeNode* child : children) {
      copies.push_back(std::make_unique<BaseTypeNode>(*child, nullptr, true));
    }
    for (auto& copy : copies) InsertOwned(std::move(copy), children_.size());
  }
  return static_cast<std::int32_t>(children.size());
}

BaseTypeNode* BaseTypeNode::GetRootNode() {
  BaseTypeNode* node = this;
  while (node->type_ != kCube && node->parent_) node = node->parent_;
  return node;
}

BaseTypeNode* BaseTypeNode::GetParentNodeOfType(Type type) {
  BaseTypeNode* node = this;
  while (node && node->type_ != type) node = node->parent_;
  return node;
}

BaseTypeNode* BaseTypeNode::GetDescendant(std::int32_t to, std::int32_t from) {
  BaseTypeNode* node = this;
  // This node counts as level from + 1, so from 0 and to 3 take two steps, to a grandchild, and to
  // 1 takes none. The 64-bit arithmetic keeps extreme levels from overflowing.
  for (std::int64_t steps = std::int64_t{to} - from - 1; node && steps > 0; --steps) {
    node = node->children_.empty() ? nullptr : node->children_.front().get();
  }
  return std::int64_t{to} > from ? node : nullptr;
}

BaseTypeNode* BaseTypeNode::GetAncestor(std::int32_t to, std::int32_t from) {
  BaseTypeNode* node = this;
  for (std::int64_t steps = std::int64_t{to} - from - 1; node && steps > 0; --steps) {
    node = node->parent_;
  }
  return std::int64_t{to} > from ? node : nullptr;
}

std::int32_t BaseTypeNode::GetLevel() const { return parent_ ? parent_->GetLevel() + 1 : 0; }

void BaseTypeNode::GetNodesAtLevel(NodeArray& nodes, std::int32_t level, std::int32_t current) {
  // The walk stops at the level sought. From a root with current -1 and level 2, the root compares
  // 2 with 0, its children with 1 and its grandchildren with 2, and these are added.
  if (level == current + 1) {
    nodes.push_back(this);
    return;
  }
  for (const auto& child : children_) child->GetNodesAtLevel(nodes, level, current + 1);
}

void BaseTypeNode::GetNodesOfType(Type type, NodeArray& nodes) {
  if (type_ == type) nodes.push_back(this);
  for (const auto& child : children_) child->GetNodesOfType(type, nodes);
}

std::int32_t BaseTypeNode::GetLeaves(std::int32_t mask, NodeArray& leaves) {
  NodeArray children;
  CountChildren(kAnyType, &children);
  for (BaseTypeNode* child : children) {
    // A child that is skipped here takes its whole subtree with it, even where descendants would
    // meet the mask.
    if (child->IsNonRollup() || !child->IsOfType(mask)) continue;
    if (child->HasChildOfType(mask, false)) {
      child->GetLeaves(mask, leaves);
    } else {
      leaves.push_back(child);
    }
  }
  // This is the size of the whole array, so entries the caller had in it beforehand are counted
  // too.
  return static_cast<std::int32_t>(leaves.size());
}

std::int32_t BaseTypeNode::GetLeaves(NodeArray* leaves) {
  if (!leaves) return 0;
  NodeArray children;
  CountChildren(kAnyType, &children);
  for (BaseTypeNode* child : children) {
    if (child->IsNonRollup()) continue;
    if (!child->children_.empty()) {
      child->GetLeaves(leaves);
    } else {
      leaves->push_back(child);
    }
  }
  return static_cast<std::int32_t>(leaves->size());
}

void BaseTypeNode::GetLeafPos(const BaseTypeNode* node, std::int32_t& count, bool& found) {
  NodeArray children;
  CountChildren(kAnyType, &children);
  for (BaseTypeNode* child : children) {
    if (found) return;
    if (child->IsNonRollup()) continue;
    if (!child->children_.empty()) {
      child->GetLeafPos(node, count, found);
    } else {
      ++count;
      // The count is one-based: for leaves X Y Z, asking for Y ends with 2. Start with count 0 and
      // found false; a node that is no leaf is never found, and count then covers all the leaves.
      found = child == node;
    }
  }
}

bool BaseTypeNode::GetPos(const BaseTypeNode* node, std::int32_t& count) {
  // Returning before the count makes the position zero-based: with childless children X and Y,
  // asking for Y gives 1. Unlike GetLeafPos, this finds inner nodes and goes into alternate drill
  // paths.
  if (this == node) return true;
  NodeArray children;
  CountChildren(kAnyType, &children);
  if (children.empty()) ++count;
  return std::ranges::any_of(
      children, [node, &count](BaseTypeNode* child) { return child->GetPos(node, count); });
}

bool BaseTypeNode::EveryWhereOfType(Type type, std::int32_t level, std::int32_t target) {
  if (parent_) ++level;
  if (level == target) return type_ == type;
  NodeArray children;
  CountChildren(kAnyType, &children);
  // Needed because all_of over no children is true, which would let a branch that ends too early
  // pass.
  if (children.empty()) return false;
  return std::ranges::all_of(children, [type, level, target](BaseTypeNode* child) {
    return child->EveryWhereOfType(type, level, target);
  });
}

namespace {

// A rank label's title names what it ranks in parentheses, "Top (Sales)": the part before the
// first ")", then of that the part after the last "(".
std::string_view RankedTitle(std::string_view title) {
  title = title.substr(0, title.find(')'));
  const std::size_t open = title.rfind('(');
  return open == std::string_view::npos ? title : title.substr(open + 1);
}

}  // namespace

std::string BaseTypeNode::GetExtendedCatTitle(std::int32_t stop_type) {
  // The node's own title always comes first, even when empty, so parts.front() exists below. The
  // views point into the nodes' titles, which must not change until the text is joined.
  std::vector<std::string_view> parts{type_ == kRankNode ? RankedTitle(title_) : title_};
  for (BaseTypeNode* node = parent_; node && !node->IsOfType(stop_type); node = node->parent_) {
    if (node->type_ != kDummy && !node->title_.empty()) parts.push_back(node->title_);
  }
  std::string title;
  // Parts were gathered upward, so they are read backwards, stopping short of the node's own
  // title, which gets no slash. Oslo, Norway, Europe becomes "Europe/Norway/Oslo".
  for (auto ancestor = parts.rbegin(); ancestor + 1 != parts.rend(); ++ancestor) {
    title.append(*ancestor).push_back('/');
  }
  return title.append(parts.front());
}

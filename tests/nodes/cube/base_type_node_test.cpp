/*
 * Checks how a node tree behaves when children are added, moved, reordered, copied and deleted,
 * and what the walks over it answer. A node made with new attaches itself to the parent passed to
 * its constructor, and that parent's destructor deletes it, so the roots stand on the stack and
 * the tests hold plain pointers to the rest. The order of children is checked by reading their
 * titles back, and deletions through nodes that log their own end. The CubeTree tests start from
 * one fixed tree, built anew for each of them.
 */
#include "nodes/cube/base_type_node.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "nodes/cube/zvds_node.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Type = BaseTypeNode::Type;

// Each entry is dereferenced, so the array must not hold a null node.
std::vector<std::string> Titles(const NodeArray& nodes) {
  std::vector<std::string> titles;
  for (const BaseTypeNode* node : nodes) titles.push_back(node->GetTitle());
  return titles;
}

// Goes through the virtual CountChildren, which both counts and collects. The node is taken by
// non-const reference because asking may create children, as LazyNode does.
std::vector<std::string> ChildTitles(BaseTypeNode& node) {
  NodeArray children;
  node.CountChildren(BaseTypeNode::kAnyType, &children);
  return Titles(children);
}

// Records its destruction, so a test sees what was deleted and in which order.
class TracedNode : public BaseTypeNode {
public:
  // The log is held by reference and written during destruction. Tests therefore declare it before
  // the root node: locals die in reverse order, so the log outlives the tree.
  TracedNode(std::vector<std::string>& deleted, std::string_view title, BaseTypeNode* parent)
      : BaseTypeNode(title, kLabel, parent), deleted_(deleted) {}
  // This body runs before the base destructor deletes the children, so a node's title is logged
  // ahead of those below it, and the title can still be read here.
  ~TracedNode() override { deleted_.push_back(GetTitle()); }

private:
  std::vector<std::string>& deleted_;
};

// A node that makes its children the first time somebody asks for them, as a cube category
// fetches them from the data server.
class LazyNode : public BaseTypeNode {
public:
  // The titles only wait here; no child exists until CountChildren is first called.
  LazyNode(std::string_view title, BaseTypeNode* parent, std::vector<std::string> pending)
      : BaseTypeNode(title, kCategory, parent), pending_(std::move(pending)) {}

  // The new nodes attach themselves to this one, behind children it already has, whatever the mask
  // asks for. Clearing the list keeps a second call from adding them again; the base then counts
  // fetched and earlier children alike.
  std::int32_t CountChildren(std::int32_t mask, NodeArray* children) override {
    for (const std::string& title : pending_) new BaseTypeNode(title, kCategory, this);
    pending_.clear();
    return BaseTypeNode::CountChildren(mask, children);
  }

private:
  std::vector<std::string> pending_;
};

// An ordinary category but for IsNonRollup, which is what makes the leaf walks pass over it and
// its subtree.
class AlternatePath : public BaseTypeNode {
public:
  AlternatePath(std::string_view title, BaseTypeNode* parent)
      : BaseTypeNode(title, kCategory, parent) {}
  bool IsNonRollup() const override { return true; }
};

// Cube
//   Region
//     Americas: Canada, USA
//     Europe
//     By Climate (an alternate drill path): Cold
//   Measures: Sales
class CubeTree : public ::testing::Test {
protected:
  // The returned pointer is only for looking; the parent owns the node.
  BaseTypeNode* Add(std::string_view title, BaseTypeNode* parent, Type type = Type::kCategory) {
    return new BaseTypeNode(title, type, parent);
  }

  // Members are initialized in the order they are declared, so each parent must stand above its
  // children, and siblings appear in the tree in this same order. Only the cube is a value; its
  // destructor deletes the rest.
  BaseTypeNode cube{"Cube", Type::kCube};
  BaseTypeNode* region = Add("Region", &cube);
  BaseTypeNode* americas = Add("Americas", region);
  BaseTypeNode* canada = Add("Canada", americas);
  BaseTypeNode* usa = Add("USA", americas);
  BaseTypeNode* europe = Add("Europe", region);
  BaseTypeNode* climate = new AlternatePath("By Climate", region);
  BaseTypeNode* cold = Add("Cold", climate);
  BaseTypeNode* measures = Add("Measures", &cube);
  BaseTypeNode* sales = Add("Sales", measures);
};

TEST(BaseTypeNodeChildren, NodeWithoutChildrenAnswersEmpty) {
  BaseTypeNode node("Alone", Type::kLabel);
  NodeArray children;
  EXPECT_EQ(node.CountChildren(), 0);
  EXPECT_EQ(node.CountChildren(Type::kLabel, &children), 0);
  EXPECT_THAT(children, IsEmpty());
  // Set to a real node beforehand, so the test can tell that a failed GetChild leaves the caller's
  // pointer as it was.
  BaseTypeNode* child = &node;
  EXPECT_EQ(node.GetChild(0, child), kStatusFailure);
  EXPECT_EQ(child, &node);
  EXPECT_EQ(node.GetChildIndex(nullptr), -1);
  EXPECT_EQ(node.GetNextSibling(), nullptr);

  // An only child has no next sibling either, and once the children are removed the parent answers
  // again as it did when it had none.
  auto* only = new BaseTypeNode("Only", Type::kLabel, &node);
  EXPECT_EQ(only->GetNextSibling(), nullptr);
  node.RemoveAllChildren();
  EXPECT_EQ(node.CountChildren(), 0);
  EXPECT_EQ(node.GetChild(0, child), kStatusFailure);
}

// One insertion of N into the children A, B, C, with the order expected afterwards.
struct Placement {
  const char* name;
  bool before;
  int sibling;  // index among A, B, C; -1 no sibling; 9 a node that is not a child
  std::vector<std::string> order;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const Placement& placement, std::ostream* out) { *out << placement.name; }

class BaseTypeNodeInsert : public ::testing::TestWithParam<Placement> {};

TEST_P(BaseTypeNodeInsert, PlacesBesideTheSiblingOrAtAnEnd) {
  const Placement& p = GetParam();
  BaseTypeNode parent("P", Type::kLabel);
  BaseTypeNode stranger("S", Type::kLabel);
  BaseTypeNode* nodes[] = {new BaseTypeNode("A", Type::kLabel, &parent),
                           new BaseTypeNode("B", Type::kLabel, &parent),
                           new BaseTypeNode("C", Type::kLabel, &parent)};
  // The value 9 must be caught before the array is indexed, since it holds three nodes. The
  // stranger is a real node without a parent, so it differs from passing null.
  BaseTypeNode* sibling = p.sibling < 0 ? nullptr : p.sibling == 9 ? &stranger : nodes[p.sibling];
  // The constructor does the insertion itself; its last two arguments give the side and the
  // sibling.
  new BaseTypeNode("N", Type::kLabel, &parent, p.before, sibling);
  EXPECT_EQ(ChildTitles(parent), p.order);
}

// With a sibling that is a child, N lands directly beside it: before B (index 1) gives A, N, B, C.
// With null or a stranger the flag alone decides, true for the front and false for the end. The
// names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, BaseTypeNodeInsert,
    ::testing::Values(Placement{"BeforeFirst", true, 0, {"N", "A", "B", "C"}},
                      Placement{"BeforeMiddle", true, 1, {"A", "N", "B", "C"}},
                      Placement{"AfterMiddle", false, 1, {"A", "B", "N", "C"}},
                      Placement{"AfterLast", false, 2, {"A", "B", "C", "N"}},
                      Placement{"FrontWithoutSibling", true, -1, {"N", "A", "B", "C"}},
                      Placement{"EndWithoutSibling", false, -1, {"A", "B", "C", "N"}},
                      Placement{"FrontBesideStranger", true, 9, {"N", "A", "B", "C"}},
                      Placement{"EndBesideStranger", false, 9, {"A", "B", "C", "N"}}),
    [](const auto& info) { return info.param.name; });

TEST(BaseTypeNodeChildren, MovingTakesTheNodeFromItsFormerParentAlive) {
  std::vector<std::string> deleted;
  BaseTypeNode from("From", Type::kLabel);
  BaseTypeNode to("To", Type::kLabel);
  auto* moved = new TracedNode(deleted, "Moved", &from);
  new TracedNode(deleted, "Stays", &from);
  // A grandchild, to show that a moved node brings its subtree along.
  new TracedNode(deleted, "Child", moved);

  // Moved still belongs to From here; the insertion has to detach it there first, or two parents
  // would own it and both would delete it.
  ASSERT_TRUE(to.InsertChild(moved, false, nullptr));
  EXPECT_THAT(ChildTitles(from), ElementsAre("Stays"));
  EXPECT_THAT(ChildTitles(to), ElementsAre("Moved"));
  EXPECT_EQ(moved->GetParent(), &to);
  EXPECT_THAT(ChildTitles(*moved), ElementsAre("Child"));
  // The log is still empty, so the move handed over the node itself and deleted nothing on the
  // way.
  EXPECT_THAT(deleted, IsEmpty());
}

TEST(BaseTypeNodeChildren, TakingChildrenMovesThemAliveInTheOrderGiven) {
  std::vector<std::string> deleted;
  BaseTypeNode from("From", Type::kLabel);
  BaseTypeNode to("To", Type::kLabel);
  new TracedNode(deleted, "X", &to);
  NodeArray nodes;
  for (const char* title : {"A", "B", "C", "D", "E"})
    nodes.push_back(new TracedNode(deleted, title, &from));
  new TracedNode(deleted, "D's", nodes[3]);

  // D, B and E are named out of their order in From. They go behind X in the order named, while A
  // and C close up and keep theirs.
  ASSERT_TRUE(to.TakeChildren(from, {nodes[3], nodes[1], nodes[4]}));
  EXPECT_THAT(ChildTitles(from), ElementsAre("A", "C"));
  EXPECT_THAT(ChildTitles(to), ElementsAre("X", "D", "B", "E"));
  EXPECT_THAT(deleted, IsEmpty());
  EXPECT_THAT(ChildTitles(*nodes[3]), ElementsAre("D's"));
  // Parents and places hold on both sides: indexes, siblings and a later move.
  EXPECT_EQ(nodes[1]->GetParent(), &to);
  // To now reads X, D, B, E, so B has index 2. From reads A, C, so C has index 1, and D, which has
  // left it, answers -1.
  EXPECT_EQ(to.GetChildIndex(nodes[1]), 2);
  EXPECT_EQ(from.GetChildIndex(nodes[2]), 1);
  EXPECT_EQ(from.GetChildIndex(nodes[3]), -1);
  EXPECT_EQ(nodes[0]->GetNextSibling(), nodes[2]);
  EXPECT_EQ(nodes[3]->GetNextSibling(), nodes[1]);
  EXPECT_EQ(nodes[4]->GetNextSibling(), nullptr);
  // B goes back in front of C, which works only if both parents' records are right after the bulk
  // move.
  from.InsertChild(nodes[1], true, nodes[2]);
  EXPECT_THAT(ChildTitles(from), ElementsAre("A", "B", "C"));
  EXPECT_THAT(ChildTitles(to), ElementsAre("X", "D", "E"));

  // From its own list: the nodes go to its end.
  ASSERT_TRUE(from.TakeChildren(from, {nodes[0]}));
  EXPECT_THAT(ChildTitles(from), ElementsAre("B", "C", "A"));
  // An empty list counts as success and changes nothing.
  EXPECT_TRUE(to.TakeChildren(from, {}));
  EXPECT_THAT(ChildTitles(from), ElementsAre("B", "C", "A"));
}

// The taking is all or nothing: one unfit node in the list and no node moves, not even the fit
// ones named before it.
TEST(BaseTypeNodeChildren, TakingChildrenRefusesWithoutChangingAnything) {
  BaseTypeNode from("From", Type::kLabel);
  auto* a = new BaseTypeNode("A", Type::kLabel, &from);
  auto* b = new BaseTypeNode("B", Type::kLabel, &from);
  auto* below_b = new BaseTypeNode("B1", Type::kLabel, b);
  BaseTypeNode stranger("S", Type::kLabel);
  BaseTypeNode to("To", Type::kLabel);
  // Several lists start with A, a valid child, so a version that moved nodes while still checking
  // would lose A from From and fail. The last two rows would make a node its own descendant: B
  // taking B, and B1 taking its parent B.
  const struct {
    const char* why;
    BaseTypeNode* taker;
    NodeArray nodes;
  } cases[] = {
      {"a node that is not a child", &to, {a, &stranger}},
      {"a grandchild", &to, {below_b}},
      {"a child twice", &to, {a, b, a}},
      {"a null node", &to, {a, nullptr}},
      {"the taker itself", b, {a, b}},
      {"an ancestor of the taker", below_b, {b}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.taker->TakeChildren(from, c.nodes)) << c.why;
    EXPECT_THAT(ChildTitles(from), ElementsAre("A", "B")) << c.why;
    // B holds B1 from the start, so as a taker it must still have one child; the other takers
    // begin with none and must stay empty.
    EXPECT_EQ(c.taker->CountChildren(), c.taker == b ? 1 : 0) << c.why;
    EXPECT_EQ(a->GetParent(), &from) << c.why;
  }
}

// One call to SpliceTailAfter on the children A to E: the tail runs from the first node to the end
// of the list.
struct Splice {
  const char* name;
  int first, sibling;  // indexes among A to E; 9 a node that is not a child
  bool done;
  std::vector<std::string> order;
};

void PrintTo(const Splice& splice, std::ostream* out) { *out << splice.name; }

class BaseTypeNodeSplice : public ::testing::TestWithParam<Splice> {};

TEST_P(BaseTypeNodeSplice, PutsTheTailRightAfterTheSibling) {
  const Splice& p = GetParam();
  BaseTypeNode parent("P", Type::kLabel);
  BaseTypeNode stranger("S", Type::kLabel);
  NodeArray nodes;
  for (const char* title : {"A", "B", "C", "D", "E"})
    nodes.push_back(new BaseTypeNode(title, Type::kLabel, &parent));
  // Maps 9 to the stranger before indexing, as the array has only five nodes.
  const auto node = [&](int index) { return index == 9 ? &stranger : nodes[index]; };
  EXPECT_EQ(parent.SpliceTailAfter(node(p.first), node(p.sibling)), p.done);
  EXPECT_EQ(ChildTitles(parent), p.order);
  // Indexes and siblings follow the new order.
  for (std::size_t i = 0; i < p.order.size(); ++i) {
    // These checks run for the refused calls too, where the order must still be A to E with the
    // links intact. The last child has no next sibling, which is compared as an empty title.
    BaseTypeNode* child = nullptr;
    ASSERT_EQ(parent.GetChild(static_cast<std::int32_t>(i), child), kStatusOk);
    EXPECT_EQ(parent.GetChildIndex(child), static_cast<std::int32_t>(i));
    EXPECT_EQ(child->GetParent(), &parent);
    BaseTypeNode* next = child->GetNextSibling();
    EXPECT_EQ(next ? next->GetTitle() : "", i + 1 < p.order.size() ? p.order[i + 1] : "");
  }
}

// First 3 and sibling 0 take the tail D, E and put it behind A: A, D, E, B, C. When the sibling
// already stands right before the tail, nothing moves and the call still succeeds. It is refused
// when the sibling lies in the tail, as D does in B to E, or is the first node itself, or when
// either node is not a child.
INSTANTIATE_TEST_SUITE_P(
    Table, BaseTypeNodeSplice,
    ::testing::Values(Splice{"TwoAfterTheFirst", 3, 0, true, {"A", "D", "E", "B", "C"}},
                      Splice{"LastAfterTheFirst", 4, 0, true, {"A", "E", "B", "C", "D"}},
                      Splice{"AllButOneAfterIt", 1, 0, true, {"A", "B", "C", "D", "E"}},
                      Splice{"AfterTheMiddle", 3, 2, true, {"A", "B", "C", "D", "E"}},
                      Splice{"OneInTheMiddle", 4, 2, true, {"A", "B", "C", "E", "D"}},
                      Splice{"SiblingAfterFirst", 1, 3, false, {"A", "B", "C", "D", "E"}},
                      Splice{"SiblingIsFirst", 2, 2, false, {"A", "B", "C", "D", "E"}},
                      Splice{"FirstNotAChild", 9, 0, false, {"A", "B", "C", "D", "E"}},
                      Splice{"SiblingNotAChild", 3, 9, false, {"A", "B", "C", "D", "E"}}),
    [](const auto& info) { return info.param.name; });

// The named children share out the places they already hold, in the order given, and the rest stay
// put. Naming D, B uses places 1 and 3: D goes to 1 and B to 3, giving A, D, C, B, E.
TEST(BaseTypeNodeChildren, ReorderingInPlacesMovesOnlyTheNamedChildren) {
  BaseTypeNode parent("P", Type::kLabel);
  BaseTypeNode stranger("S", Type::kLabel);
  // Keeps the nodes in the order A to E however the parent is rearranged, so it serves both to
  // name nodes and to restore the order.
  NodeArray n;
  for (const char* title : {"A", "B", "C", "D", "E"})
    n.push_back(new BaseTypeNode(title, Type::kLabel, &parent));
  const struct {
    const char* why;
    NodeArray ordered;
    bool done;
    std::vector<std::string> order;
  } cases[] = {
      {"two swap their places", {n[3], n[1]}, true, {"A", "D", "C", "B", "E"}},
      {"three rotate in theirs", {n[4], n[0], n[2]}, true, {"E", "B", "A", "D", "C"}},
      {"every child", {n[4], n[3], n[2], n[1], n[0]}, true, {"E", "D", "C", "B", "A"}},
      {"in the order they stand", {n[1], n[3]}, true, {"A", "B", "C", "D", "E"}},
      {"none", {}, true, {"A", "B", "C", "D", "E"}},
      {"a node that is not a child", {n[3], &stranger}, false, {"A", "B", "C", "D", "E"}},
      {"a child twice", {n[3], n[1], n[3]}, false, {"A", "B", "C", "D", "E"}},
      // In the order they stand as far as they go: still each must be a child once.
      {"in order, then a child again", {n[1], n[3], n[3]}, false, {"A", "B", "C", "D", "E"}},
      {"in order, then a stranger", {n[0], n[2], &stranger}, false, {"A", "B", "C", "D", "E"}},
  };
  for (const auto& c : cases) {
    // The cases share one parent, so each starts by naming all five children in their first order,
    // which undoes what the case before it did.
    ASSERT_TRUE(parent.ReorderChildrenInPlaces(n)) << "back to A to E";
    EXPECT_EQ(parent.ReorderChildrenInPlaces(c.ordered), c.done) << c.why;
    EXPECT_EQ(ChildTitles(parent), c.order) << c.why;
    for (std::size_t i = 0; i < c.order.size(); ++i) {
      BaseTypeNode* child = nullptr;
      ASSERT_EQ(parent.GetChild(static_cast<std::int32_t>(i), child), kStatusOk);
      // The index looked up from the child must agree with the place it was read from.
      EXPECT_EQ(parent.GetChildIndex(child), static_cast<std::int32_t>(i)) << c.why;
    }
  }
}

TEST(BaseTypeNodeChildren, MovesWithinOneParentLandWhereAsked) {
  BaseTypeNode parent("P", Type::kLabel);
  auto* a = new BaseTypeNode("A", Type::kLabel, &parent);
  new BaseTypeNode("B", Type::kLabel, &parent);
  auto* c = new BaseTypeNode("C", Type::kLabel, &parent);

  // The list is A, B, C here; each move below starts from the order the one before it left.
  parent.InsertChild(c, true, a);
  EXPECT_THAT(ChildTitles(parent), ElementsAre("C", "A", "B"));
  parent.InsertChild(c, false, nullptr);
  EXPECT_THAT(ChildTitles(parent), ElementsAre("A", "B", "C"));
  // A leaves the front before it is placed, so the others shift down and it ends right behind C,
  // giving B, C, A.
  parent.InsertChild(a, false, c);
  EXPECT_THAT(ChildTitles(parent), ElementsAre("B", "C", "A"));
  // Beside itself, either way, a child stays where it is.
  parent.InsertChild(c, true, c);
  EXPECT_THAT(ChildTitles(parent), ElementsAre("B", "C", "A"));
  parent.InsertChild(c, false, c);
  EXPECT_THAT(ChildTitles(parent), ElementsAre("B", "C", "A"));
}

// A node may not become the child of itself or of anything below it, since the subtree would then
// hang from itself and no walk upwards would end.
TEST(BaseTypeNodeChildren, RefusesToMakeACycle) {
  BaseTypeNode root("Root", Type::kLabel);
  auto* child = new BaseTypeNode("Child", Type::kLabel, &root);
  auto* grandchild = new BaseTypeNode("Grandchild", Type::kLabel, child);

  // Tried with a grandparent, a parent, the node itself and null. Each is refused, and the parent
  // links checked afterwards are unchanged.
  EXPECT_FALSE(grandchild->InsertChild(&root, false, nullptr));
  EXPECT_FALSE(grandchild->InsertChild(child, false, nullptr));
  EXPECT_FALSE(child->InsertChild(child, false, nullptr));
  EXPECT_FALSE(child->InsertChild(nullptr, false, nullptr));
  EXPECT_EQ(grandchild->GetParent(), child);
  EXPECT_EQ(child->GetParent(), &root);
}

TEST(BaseTypeNodeChildren, RemoveChildKeepsOrDeletesTheSubtree) {
  std::vector<std::string> deleted;
  BaseTypeNode parent("P", Type::kLabel);
  auto* kept = new TracedNode(deleted, "Kept", &parent);
  auto* doomed = new TracedNode(deleted, "Doomed", &parent);
  new TracedNode(deleted, "Doomed child", doomed);

  // With two children, 5 and -1 are out of range; both calls are ignored although they ask for
  // deletion.
  parent.RemoveChild(5, true);
  parent.RemoveChild(-1, true);
  EXPECT_EQ(parent.CountChildren(), 2);

  // Without deletion the node comes out alive as a root of its own: no parent and level 0. From
  // here the caller owns it.
  parent.RemoveChild(0, false);
  EXPECT_THAT(deleted, IsEmpty());
  EXPECT_EQ(kept->GetParent(), nullptr);
  EXPECT_EQ(kept->GetLevel(), 0);

  // Doomed has moved up to index 0 now that Kept is gone. Its subtree goes with it.
  parent.RemoveChild(0, true);
  EXPECT_THAT(deleted, ElementsAre("Doomed", "Doomed child"));
  EXPECT_EQ(parent.CountChildren(), 0);
  // Kept has no parent any more, so nothing else would free it.
  delete kept;
}

TEST(BaseTypeNodeChildren, DestructorDeletesLastChildFirst) {
  std::vector<std::string> deleted;
  {
    BaseTypeNode parent("P", Type::kLabel);
    new TracedNode(deleted, "First", &parent);
    auto* second = new TracedNode(deleted, "Second", &parent);
    new TracedNode(deleted, "Second's", second);
  }
  // The inner block has ended the parent's life by now. Its last child, Second, goes first
  // together with its own subtree, and First follows.
  EXPECT_THAT(deleted, ElementsAre("Second", "Second's", "First"));
}

TEST(BaseTypeNodeChildren, CopiesAreDeepAndMovesTakeTheVeryNodes) {
  BaseTypeNode source("Source", Type::kLabel);
  auto* a = new BaseTypeNode("A", Type::kLabel, &source);
  new BaseTypeNode("A1", Type::kDummy, a);
  new BaseTypeNode("B", Type::kRankNode, &source);

  BaseTypeNode parent("Parent", Type::kLabel);
  // The last argument asks for the children too. The source keeps its own nodes; the copy gets new
  // ones at each depth, as the differing A and the copied A1 show.
  auto* copy = new BaseTypeNode(source, &parent, true);
  EXPECT_EQ(copy->GetParent(), &parent);
  EXPECT_TRUE(*copy == source);
  EXPECT_THAT(ChildTitles(*copy), ElementsAre("A", "B"));
  BaseTypeNode* copied_a = nullptr;
  ASSERT_EQ(copy->GetChild(0, copied_a), kStatusOk);
  EXPECT_NE(copied_a, a);
  EXPECT_THAT(ChildTitles(*copied_a), ElementsAre("A1"));

  // Without the flag only the node itself is copied. It has no parent, so it can live on the
  // stack.
  BaseTypeNode shallow(source, nullptr, false);
  EXPECT_EQ(shallow.CountChildren(), 0);

  BaseTypeNode target("Target", Type::kLabel);
  // With true the children are moved, not copied: the source ends empty and the target holds the
  // same A. The result 2 counts the direct children A and B, not A1 below A.
  EXPECT_EQ(target.CopyChildren(&source, true), 2);
  EXPECT_EQ(source.CountChildren(), 0);
  EXPECT_EQ(target.GetChildIndex(a), 0);
  EXPECT_EQ(a->GetParent(), &target);
}

// Inner is both the target and a child of the source, so the copy is added inside what is being
// copied. It must show Inner as it was before, without children; otherwise the copying could go on
// feeding on its own result.
TEST(BaseTypeNodeChildren, CopyingASubtreeIntoItselfCopiesItAsItWas) {
  BaseTypeNode root("Root", Type::kLabel);
  auto* inner = new BaseTypeNode("Inner", Type::kLabel, &root);
  EXPECT_EQ(inner->CopyChildren(&root, false), 1);
  EXPECT_THAT(ChildTitles(*inner), ElementsAre("Inner"));
  BaseTypeNode* copy = nullptr;
  ASSERT_EQ(inner->GetChild(0, copy), kStatusOk);
  EXPECT_EQ(copy->CountChildren(), 0);
}

// Assignment replaces title and kind but leaves the node's place in the tree, its parent and its
// children alone. Equality needs both title and kind to match, and the title is compared with
// case, so new differs from New.
TEST(BaseTypeNodeIdentity, AssignmentAndEqualityUseTitleAndKind) {
  BaseTypeNode parent("P", Type::kLabel);
  auto* node = new BaseTypeNode("Old", Type::kLabel, &parent);
  new BaseTypeNode("Child", Type::kLabel, node);
  const BaseTypeNode other("New", Type::kDummy);

  *node = other;
  EXPECT_EQ(node->GetTitle(), "New");
  EXPECT_EQ(node->GetType(), Type::kDummy);
  EXPECT_EQ(node->GetParent(), &parent);
  EXPECT_EQ(node->CountChildren(), 1);
  EXPECT_TRUE(*node == other);
  EXPECT_FALSE(BaseTypeNode("new", Type::kDummy) == other);
  EXPECT_FALSE(BaseTypeNode("New", Type::kLabel) == other);
}

TEST(BaseTypeNodeKind, IsOfTypeAndTypedChildren) {
  BaseTypeNode root("Root", Type::kLabel);
  auto* set = new BaseTypeNode("Set", Type::kSetNode, &root);
  new BaseTypeNode("Member", Type::kSetLabel, set);

  EXPECT_TRUE(set->IsOfType(BaseTypeNode::kAnyType));
  // A mask may join several kinds; a node matches when its own kind is among them.
  EXPECT_TRUE(set->IsOfType(Type::kSetNode | Type::kSetLabel));
  EXPECT_FALSE(set->IsOfType(Type::kSetLabel));
  // A default-made node matches none of the kinds in this mask.
  EXPECT_FALSE(BaseTypeNode().IsOfType(0xFF));
  // The flag lets the search go below the direct children. Member is a grandchild of the root, so
  // it is found only with true, and CountChildren, which looks one level down, does not count it.
  EXPECT_TRUE(root.HasChildOfType(Type::kSetNode, false));
  EXPECT_FALSE(root.HasChildOfType(Type::kSetLabel, false));
  EXPECT_TRUE(root.HasChildOfType(Type::kSetLabel, true));
  EXPECT_EQ(root.CountChildren(Type::kSetLabel), 0);
}

TEST_F(CubeTree, LevelsRootsAndAncestry) {
  EXPECT_EQ(cube.GetLevel(), 0);
  EXPECT_EQ(canada->GetLevel(), 3);
  EXPECT_EQ(canada->GetRootNode(), &cube);
  // This tree has no cube at its top, so the root is simply the node without a parent, whatever
  // its kind.
  BaseTypeNode loose("Loose", Type::kLabel);
  auto* below = new BaseTypeNode("Below", Type::kLabel, &loose);
  EXPECT_EQ(below->GetRootNode(), &loose);

  EXPECT_TRUE(cube.HasChild(canada, true));
  EXPECT_FALSE(cube.HasChild(canada, false));
  EXPECT_TRUE(americas->HasChild(canada, false));
  EXPECT_EQ(region->GetChildIndex(europe), 1);
  EXPECT_EQ(americas->GetNextSibling(), europe);
  EXPECT_EQ(measures->GetNextSibling(), nullptr);
}

struct Walk {
  int to;
  int from;
  const char* descendant;  // from the cube; "" for null
  const char* ancestor;    // from Canada; "" for null
};

// With a from of 0 the starting node counts as 1, and each further step goes to the first child or
// to the parent. Down to 3 is Cube, Region, Americas; up to 3 is Canada, Americas, Region. Level 5
// runs off the tree either way, and a to of 0 or one below from gives null.
TEST_F(CubeTree, DescendantAndAncestorWalks) {
  const Walk walks[] = {
      {1, 0, "Cube", "Canada"}, {3, 0, "Americas", "Region"}, {4, 0, "Canada", "Cube"},
      {5, 0, "", ""},           {0, 0, "", ""},               {2, 5, "", ""},
  };
  for (const Walk& w : walks) {
    const BaseTypeNode* descendant = cube.GetDescendant(w.to, w.from);
    const BaseTypeNode* ancestor = canada->GetAncestor(w.to, w.from);
    // No node in this tree has an empty title, so an empty text can stand for null.
    EXPECT_EQ(descendant ? descendant->GetTitle() : "", w.descendant) << w.to << "," << w.from;
    EXPECT_EQ(ancestor ? ancestor->GetTitle() : "", w.ancestor) << w.to << "," << w.from;
  }
}

TEST_F(CubeTree, NodesByLevelAndKind) {
  NodeArray nodes;
  // The level counts from the node asked, not from the root: level 1 gives the cube's children
  // here and Region's children further down.
  cube.GetNodesAtLevel(nodes, 1, -1);
  EXPECT_THAT(Titles(nodes), ElementsAre("Region", "Measures"));
  nodes.clear();
  cube.GetNodesAtLevel(nodes, 3, -1);
  EXPECT_THAT(Titles(nodes), ElementsAre("Canada", "USA", "Cold"));
  nodes.clear();
  region->GetNodesAtLevel(nodes, 1, -1);
  EXPECT_THAT(Titles(nodes), ElementsAre("Americas", "Europe", "By Climate"));

  auto* dummy = new BaseTypeNode("Expand", Type::kDummy, europe);
  nodes.clear();
  // The nodes come parent first, then its subtree, and By Climate with Cold is included. The cube
  // and the placeholder are of other kinds and are left out.
  cube.GetNodesOfType(Type::kCategory, nodes);
  EXPECT_THAT(Titles(nodes), ElementsAre("Region", "Americas", "Canada", "USA", "Europe",
                                         "By Climate", "Cold", "Measures", "Sales"));
  nodes.clear();
  cube.GetNodesOfType(Type::kDummy, nodes);
  EXPECT_THAT(nodes, ElementsAre(dummy));
}

TEST_F(CubeTree, LeavesLeaveOutAlternatePaths) {
  NodeArray leaves;
  // By Climate is not a rollup, so Cold below it is not counted, leaving four leaves. Without an
  // array to fill the answer is 0, not the number of leaves.
  EXPECT_EQ(cube.GetLeaves(&leaves), 4);
  EXPECT_THAT(Titles(leaves), ElementsAre("Canada", "USA", "Europe", "Sales"));
  EXPECT_EQ(cube.GetLeaves(nullptr), 0);

  // Under a mask, a node whose children all miss the mask is a leaf itself.
  new BaseTypeNode("Expand", Type::kDummy, europe);
  NodeArray categories;
  // Expand misses the mask, so Europe counts as a leaf here; without a mask Expand itself takes
  // its place.
  EXPECT_EQ(region->GetLeaves(Type::kCategory, categories), 3);
  EXPECT_THAT(Titles(categories), ElementsAre("Canada", "USA", "Europe"));
  leaves.clear();
  region->GetLeaves(&leaves);
  EXPECT_THAT(Titles(leaves), ElementsAre("Canada", "USA", "Expand"));
}

TEST_F(CubeTree, LeafPositionsAndPreOrderPositions) {
  struct Expected {
    const BaseTypeNode* node;
    int leaf_count;
    bool leaf_found;
    bool in_tree;
    int pos_count;
  };
  // GetLeafPos counts the rollup leaves up to and including the node, so Sales is 4; a node that
  // is no such leaf gets the full count of 4 and false. GetPos counts the childless nodes passed
  // before the node is met, alternate paths included: Cold has 3 before it and Sales 4. Null is
  // never met, so all 5 are passed.
  const Expected cases[] = {
      {canada, 1, true, true, 0}, {usa, 2, true, true, 1},     {europe, 3, true, true, 2},
      {sales, 4, true, true, 4},  {cold, 4, false, true, 3},   {americas, 4, false, true, 0},
      {&cube, 4, false, true, 0}, {nullptr, 4, false, false, 5},
  };
  for (const Expected& e : cases) {
    std::int32_t count = 0;
    bool found = false;
    cube.GetLeafPos(e.node, count, found);
    EXPECT_EQ(count, e.leaf_count) << (e.node ? e.node->GetTitle() : "null");
    EXPECT_EQ(found, e.leaf_found) << (e.node ? e.node->GetTitle() : "null");
    std::int32_t pos = 0;
    EXPECT_EQ(cube.GetPos(e.node, pos), e.in_tree) << (e.node ? e.node->GetTitle() : "null");
    EXPECT_EQ(pos, e.pos_count) << (e.node ? e.node->GetTitle() : "null");
  }
}

// The level is that of the parents, counted from the root, and their children are the ones asked.
// Level 1 asks the children of Region and Measures. Level 2 asks the children of Americas, Europe
// and By Climate, and fails because Europe has none.
TEST_F(CubeTree, EveryWhereOfTypeAsksEachNodeOfTheLevel) {
  EXPECT_TRUE(cube.EveryWhereOfType(Type::kCategory, -1, 0));
  EXPECT_TRUE(cube.EveryWhereOfType(Type::kCategory, -1, 1));
  EXPECT_FALSE(cube.EveryWhereOfType(Type::kCategory, -1, 2));  // Europe ends above it
  EXPECT_TRUE(region->EveryWhereOfType(Type::kCategory, -1, 1));
  EXPECT_FALSE(region->EveryWhereOfType(Type::kCategory, -1, 2));  // Europe ends above

  new BaseTypeNode("Dummy", Type::kDummy, europe);
  // From Region the children of Americas are asked as well, and they are categories; from Europe
  // only its dummy is.
  EXPECT_FALSE(region->EveryWhereOfType(Type::kDummy, -1, 2));
  EXPECT_TRUE(europe->EveryWhereOfType(Type::kDummy, 0, 2));
  EXPECT_FALSE(BaseTypeNode("Leaf", Type::kLabel).EveryWhereOfType(Type::kLabel, -1, 5));
}

TEST_F(CubeTree, ExtendedTitlesClimbToTheStopKind) {
  // The climb stops at the first ancestor of the given kind and leaves that one out. A mask of 0
  // matches nothing, so the path runs to the root, while kAnyType stops at the parent at once. The
  // starting node's own kind is not tested, so the cube still gives its title.
  EXPECT_EQ(canada->GetExtendedCatTitle(Type::kCube), "Region/Americas/Canada");
  EXPECT_EQ(canada->GetExtendedCatTitle(0), "Cube/Region/Americas/Canada");
  EXPECT_EQ(canada->GetExtendedCatTitle(BaseTypeNode::kAnyType), "Canada");
  EXPECT_EQ(cube.GetExtendedCatTitle(Type::kCube), "Cube");

  auto* dummy = new BaseTypeNode("Dummy", Type::kDummy, canada);
  auto* untitled = new BaseTypeNode("", Type::kLabel, dummy);
  auto* leaf = new BaseTypeNode("Leaf", Type::kLabel, untitled);
  // The dummy and the untitled node add neither a name nor a slash, yet the dummy can still end
  // the climb, as the next line shows.
  EXPECT_EQ(leaf->GetExtendedCatTitle(Type::kCube), "Region/Americas/Canada/Leaf");
  EXPECT_EQ(leaf->GetExtendedCatTitle(Type::kDummy), "Leaf");
}

TEST(BaseTypeNodeTitles, RankLabelsContributeTheRankedName) {
  struct Case {
    const char* title;
    const char* extended;
  };
  // The name runs from behind the last opening parenthesis to the closing one, so Rank (Q(1)
  // Sales) gives 1. If one parenthesis is missing, that end of the title is used instead. An empty
  // rank title still leaves its slash, unlike the untitled label above.
  const Case cases[] = {
      {"Top (Sales)", "Axis/Sales"},       {"Rank (Q(1) Sales)", "Axis/1"},
      {"No parentheses", "Axis/No parentheses"}, {"Open (only", "Axis/only"},
      {"Close) only", "Axis/Close"},        {"", "Axis/"},
  };
  for (const Case& c : cases) {
    BaseTypeNode axis("Axis", Type::kLabel);
    auto* rank = new BaseTypeNode(c.title, Type::kRankNode, &axis);
    EXPECT_EQ(rank->GetExtendedCatTitle(0), c.extended) << c.title;
  }
}

TEST(BaseTypeNodeLazy, WalksExpandNodesThroughCountChildren) {
  BaseTypeNode cube("Cube", Type::kCube);
  auto* products = new LazyNode("Products", &cube, {"Bikes", "Skis"});
  auto* outdoor = new LazyNode("Outdoor", products, {"Tents"});
  // A placeholder marks the unfetched children, as a cube category has one.
  new BaseTypeNode("Expand", Type::kDummy, products);

  NodeArray leaves;
  cube.GetLeaves(&leaves);
  // Products already holds children, so the walk asks it and Bikes and Skis are fetched behind
  // them. Outdoor holds none yet and is taken for a leaf without being asked.
  EXPECT_THAT(Titles(leaves), ElementsAre("Outdoor", "Expand", "Bikes", "Skis"));
  EXPECT_EQ(outdoor->GetNextSibling()->GetTitle(), "Expand");
  // A walk that asks every node (the node is not in the tree) makes Outdoor fetch its children.
  std::int32_t count = 0;
  EXPECT_FALSE(cube.GetPos(nullptr, count));
  NodeArray again;
  cube.GetLeaves(&again);
  // Tents now stands where Outdoor did. Bikes and Skis appear once, because the pending titles
  // were cleared after the first fetch.
  EXPECT_THAT(Titles(again), ElementsAre("Tents", "Expand", "Bikes", "Skis"));
}

TEST(ZVDSNode, CopyKeepsViewStateAndAssignmentKeepsKindAndItem) {
  ZVDSNode source("Source", BaseTypeNode::kCategory);
  EXPECT_EQ(source.GetTreeItem(), 0);
  EXPECT_TRUE(source.GetExpanded());
  source.SetTreeItem(42);
  source.SetExpanded(false);

  // The copy takes the tree item and the expanded flag along, even with the children left out.
  ZVDSNode copy(source, nullptr, false);
  EXPECT_EQ(copy.GetTreeItem(), 42);
  EXPECT_FALSE(copy.GetExpanded());

  ZVDSNode target("Target", BaseTypeNode::kCube);
  target.SetTreeItem(7);
  // Assignment takes the title and the expanded flag only. The target keeps its item 7 and its
  // kind, whereas assigning a plain BaseTypeNode replaces the kind.
  target = source;
  EXPECT_EQ(target.GetTitle(), "Source");
  EXPECT_FALSE(target.GetExpanded());
  EXPECT_EQ(target.GetTreeItem(), 7);
  EXPECT_EQ(target.GetType(), BaseTypeNode::kCube);
}

TEST(ZVDSNode, PlaceholderIsTheLastChildTitledExpand) {
  ZVDSNode category("Region", BaseTypeNode::kCategory);
  new ZVDSNode("Americas", BaseTypeNode::kCategory, &category);
  // Only the parent is passed; title and kind are fixed by the class. It is appended, so it gets
  // index 1 behind Americas.
  auto* placeholder = new ZVDSDummyChild(&category);
  EXPECT_EQ(placeholder->GetTitle(), "Expand");
  EXPECT_EQ(placeholder->GetType(), BaseTypeNode::kDummy);
  EXPECT_EQ(category.GetChildIndex(placeholder), 1);
  EXPECT_EQ(placeholder->GetParent(), &category);
}

}  // namespace

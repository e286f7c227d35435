/*
 * Drives a hosted tree control through its automation methods and through simulated mouse, key and
 * driver input, then checks what it shows, what is selected and which events reach the container.
 * The fixture hosts an empty tree in a container window with a sink that records its events in
 * order; a test adds nodes by id, acts on them and reads the results back. Building a tree already
 * raises an expand request for the root, so tests that count events clear the sink after the
 * build. Time is a simulated clock that moves when a test advances it, so a press becomes a drag
 * without real waiting.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "control_container.h"
#include "ole/safe_array.h"
#include "tree/tree_ctrl.h"
#include "tree/tree_module.h"
#include "ui/cursor.h"
#include "ui/drag_drop.h"
#include "ui/driver_step.h"
#include "ui/timers.h"

namespace {

using controls::testing::ContainerWindow;
using controls::testing::CreateHosted;
using controls::testing::Longs;
using controls::testing::RecordingSink;
using controls::testing::Texts;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The driver steps below spell this id as the text "753", so the two must change together; "752"
// in the failure table has to stay an id that no control here uses.
constexpr std::int32_t kTreeId = 753;

class TreeTest : public ::testing::Test {
protected:
  // The control is created inside the container, with the sink, before Initialise gives it the
  // same id again; tests add a root themselves.
  TreeTest() {
    tree = CreateHosted<CZVTreeCtrl>(zvtree::Clsid(), container, "Tree", kTreeId, {0, 0, 300, 400},
                                     sink);
    tree->Initialise(kTreeId);
  }

  // Gives every id the same flags and image 2, with a text made from the id: 10 becomes "Node 10".
  // The arrays are built from the same ids because AddChildren inserts nothing when their lengths
  // differ.
  void Add(std::int32_t parent, const std::vector<std::int32_t>& ids, std::int32_t flags = 0) {
    std::vector<std::string> texts;
    for (std::int32_t id : ids) texts.push_back("Node " + std::to_string(id));
    tree->AddChildren(parent, Longs(ids), Texts(texts),
                      Longs(std::vector<std::int32_t>(ids.size(), flags)),
                      Longs(std::vector<std::int32_t>(ids.size(), 2)));
  }
  // Root 1 with children 10, 20 (each with unloaded children) and their children 11, 12, 21.
  void BuildFamily() {
    // Nodes 10 and 20 keep the unloaded flag although their children are added right away, and
    // they stay collapsed, so a first expansion still asks the container for children.
    tree->AddRoot(1, ole::BStr("Products"), kNodeUnloadedChildren, 2);
    Add(1, {10, 20}, kNodeUnloadedChildren);
    Add(10, {11, 12});
    Add(20, {21});
  }
  // Presses and releases on the node's label without moving the clock, so the press cannot last
  // the 200 ms that start a drag. The node must exist, since the result of FindNode is
  // dereferenced unchecked.
  void Click(std::int32_t id, ui::UINT keys = 0) {
    const ui::POINT at = tree->LabelPoint(*tree->FindNode(id));
    ui::SendMouse(tree->m_hWnd, ui::WM_LBUTTONDOWN, at, keys);
    ui::SendMouse(tree->m_hWnd, ui::WM_LBUTTONUP, at, keys);
  }
  // The button toggles, so a second call on the same node collapses it again.
  void ExpandByButton(std::int32_t id) {
    const ui::POINT at = tree->ButtonPoint(*tree->FindNode(id));
    ui::SendMouse(tree->m_hWnd, ui::WM_LBUTTONDOWN, at);
    ui::SendMouse(tree->m_hWnd, ui::WM_LBUTTONUP, at);
  }
  // Goes through the dispatch interface by property id, as an automation client would, rather than
  // calling a setter on the class.
  void SetOption(ole::DISPID option, bool value) {
    ole::DispatchDriver(ole::DispatchPtr(tree)).SetProperty(option, ole::Variant::Bool(value));
  }
  std::vector<std::int32_t> Selected() {
    // The starting bounds differ from those of the result: the loop reads from index 0 up to the
    // new element count, so GetSelectedNodes has to give the array new bounds to fit the
    // selection.
    ole::SafeArray ids(ole::VT_I4, {1, 3});
    tree->GetSelectedNodes(ole::Variant::ByRef(&ids));
    std::vector<std::int32_t> values;
    for (std::uint32_t i = 0; i < ids.ElementCount(); ++i) {
      ole::Variant value;
      ids.Get(static_cast<std::int32_t>(i), value);
      values.push_back(value.AsI4());
    }
    return values;
  }
  // Lists the node ids, argument 1 of each expand event, in the order raised; a repeated request
  // shows up as a repeated id.
  std::vector<ole::DISPID> ExpandRequests() const {
    std::vector<ole::DISPID> nodes;
    for (const RecordingSink::Event& event : sink->events)
      if (event.dispid == kTreeExpandChildren) nodes.push_back(event.Long(1));
    return nodes;
  }

  // Members are destroyed in reverse order, so the tree reference is released while the sink and
  // the container window still exist.
  ContainerWindow container;
  ole::Ref<RecordingSink> sink = ole::MakeRef<RecordingSink>();
  ole::Ref<CZVTreeCtrl> tree;
};

// The root asks for its children even though its flags promise none, and nothing is displayed
// until the answer comes; then the root and node 10 make two items.
TEST_F(TreeTest, ARootWithoutChildFlagStaysHiddenUntilChildrenCome) {
  tree->AddRoot(1, ole::BStr("Years"), 0, 2);
  EXPECT_THAT(tree->DisplayItems(), IsEmpty());
  EXPECT_THAT(ExpandRequests(), ElementsAre(1));
  Add(1, {10});
  EXPECT_EQ(tree->DisplayItems().size(), 2u);
}

TEST_F(TreeTest, ARootWithChildFlagShowsItsPlaceholderUntilAddChildren) {
  tree->AddRoot(1, ole::BStr("Years"), kNodeUnloadedChildren, 2);
  ASSERT_EQ(tree->DisplayItems().size(), 2u);
  EXPECT_TRUE(tree->DisplayItems()[1]->IsPlaceholder());
  EXPECT_EQ(tree->ShownImage(*tree->Root()), 3);  // expanded: the next image
  Add(1, {10, 20});
  // Root, 10 and 20 make three items, so the placeholder has given way to the real children.
  EXPECT_EQ(tree->DisplayItems().size(), 3u);
  EXPECT_EQ(tree->Root()->children.front()->node_id, 10);
}

TEST_F(TreeTest, ExpandingAsksForChildrenOnce) {
  BuildFamily();
  // Drops the request for the root that building the family raised, leaving just what the button
  // clicks cause.
  sink->events.clear();
  ExpandByButton(10);
  ExpandByButton(10);  // collapse
  ExpandByButton(10);
  // The first click expands and asks, the second collapses, and the third expands again without
  // asking.
  EXPECT_THAT(ExpandRequests(), ElementsAre(10));
}

TEST_F(TreeTest, ChildrenArraysOfDifferentLengthsInsertNothing) {
  tree->AddRoot(1, ole::BStr("Years"), kNodeUnloadedChildren, 2);
  // Three ids, texts and flags meet two images. The first two entries would be complete, yet none
  // of them is inserted.
  tree->AddChildren(1, Longs({1, 2, 3}), Texts({"a", "b", "c"}), Longs({0, 0, 0}), Longs({0, 0}));
  EXPECT_TRUE(tree->Root()->children.empty());  // the placeholder went too
}

TEST_F(TreeTest, NodeInfo) {
  BuildFamily();
  ole::BStr text;
  std::int32_t flags = -1;
  tree->GetNodeInfo(10, text, flags);
  // The text comes back with a trailing blank that was not in the text added.
  EXPECT_EQ(text.Text(), "Node 10 ");
  // Adding 11 and 12 under node 10 has not cleared its unloaded flag.
  EXPECT_EQ(flags, kNodeUnloadedChildren);

  ole::BStr untouched("kept");
  // For an unknown id the call raises nothing and leaves the caller's text as it was.
  tree->GetNodeInfo(999, untouched, flags);
  EXPECT_EQ(untouched.Text(), "kept");
}

// An expanded node asks for its children again after a refresh, whether or not the new flags
// promise unloaded children; a collapsed one waits for its expansion.
TEST_F(TreeTest, RefreshingAnExpandedNodeAsksForItsChildren) {
  const struct {
    std::int32_t flags;
    bool expanded;
    std::vector<ole::DISPID> requests;
  } cases[] = {{kNodeUnloadedChildren, true, {10}},
               {0, true, {10}},
               {kNodeUnloadedChildren, false, {}},
               {0, false, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "flags " << c.flags << ", expanded " << c.expanded);
    // Building again replaces the tree of the case before, so node 10 starts collapsed with its
    // original text in every case.
    BuildFamily();
    if (c.expanded) ExpandByButton(10);
    sink->events.clear();
    tree->RefreshNode(10, ole::BStr("Sales"), c.flags, 4);
    ole::BStr text;
    std::int32_t flags = -1;
    tree->GetNodeInfo(10, text, flags);
    EXPECT_EQ(text.Text(), "Sales ");
    EXPECT_EQ(flags, c.flags);
    // The refreshed node keeps its place as the first child.
    EXPECT_EQ(tree->Root()->children.front()->node_id, 10);
    // With flags 0 an expanded node ends up collapsed although it still asks for its children; it
    // stays expanded just when the new flags promise some.
    EXPECT_EQ(tree->FindNode(10)->expanded, c.expanded && c.flags == kNodeUnloadedChildren);
    EXPECT_THAT(ExpandRequests(), ::testing::ElementsAreArray(c.requests));
  }
}

// Nodes 11 and 12 share the parent 10, so the option meets the same parent for both. Node 10 must
// go with them while its sibling 20 stays.
TEST_F(TreeTest, DeleteParentDeletesTheParentOnce) {
  BuildFamily();
  ExpandByButton(10);
  SetOption(kTreeDeleteParent, true);
  ole::SafeArray ids(ole::VT_I4, {0, 2});
  ids.Put(0, ole::Variant(11));
  ids.Put(1, ole::Variant(12));
  tree->DeleteNodes(ole::Variant::ByRef(&ids));
  ASSERT_EQ(tree->Root()->children.size(), 1u);
  EXPECT_EQ(tree->Root()->children.front()->node_id, 20);
}

// Both methods apply the same checks to their array: 2-byte elements, or an array passed by value,
// give 1001, and a two-dimensional array gives 1004.
TEST_F(TreeTest, ArrayArgumentsAreChecked) {
  ole::SafeArray shorts(ole::VT_I2, {0, 1});
  ole::SafeArray flat(ole::VT_I4, {0, 1}, {0, 1});
  ole::SafeArray longs(ole::VT_I4, {0, 1});
  const struct {
    ole::Variant ids;
    std::uint16_t code;
  } cases[] = {{ole::Variant::ByRef(&shorts), 1001},
               {ole::Variant(longs), 1001},
               {ole::Variant::ByRef(&flat), 1004}};
  for (const auto& c : cases) {
    // Both member functions have the same signature, which lets one braced list hold them.
    for (auto call : {&CZVTreeCtrl::DeleteNodes, &CZVTreeCtrl::GetSelectedNodes}) {
      try {
        (tree.Get()->*call)(c.ids);
        ADD_FAILURE() << "no exception for " << c.code;
      } catch (const ole::DispatchException& raised) {
        EXPECT_EQ(raised.Code(), c.code);
      }
    }
  }
  // A one-dimensional VT_I4 array passed by reference is still accepted after the refusals; the
  // tree has no nodes, so it comes back empty.
  EXPECT_THAT(Selected(), IsEmpty());
}

TEST_F(TreeTest, TheRootCannotBeClickedUnlessSelectable) {
  BuildFamily();
  sink->events.clear();
  ui::SendMouse(tree->m_hWnd, ui::WM_LBUTTONDOWN, tree->LabelPoint(*tree->Root()));
  ui::SendMouse(tree->m_hWnd, ui::WM_LBUTTONDBLCLK, tree->LabelPoint(*tree->Root()));
  EXPECT_THAT(sink->events, IsEmpty());
  // The double click did not collapse the root, while the same message on node 20 below does
  // expand it.
  EXPECT_TRUE(tree->Root()->expanded);
  EXPECT_THAT(Selected(), IsEmpty());
  ui::SendMouse(tree->m_hWnd, ui::WM_LBUTTONDBLCLK, tree->LabelPoint(*tree->FindNode(20)));
  EXPECT_TRUE(tree->FindNode(20)->expanded);
  tree->SendMessage(ui::WM_KEYDOWN, VK_HOME);
  // Home goes to the first child, as the root itself cannot take the focus this way.
  EXPECT_EQ(tree->Focused()->node_id, 10);
}

TEST_F(TreeTest, HomeOnARootWithoutChildrenLeavesTheFocus) {
  tree->AddRoot(1, ole::BStr("Years"), 0, 2);
  // The pointers are compared rather than node ids, so the check also holds if nothing has the
  // focus.
  const CTreeNodeData* before = tree->Focused();
  tree->SendMessage(ui::WM_KEYDOWN, VK_HOME);
  EXPECT_EQ(tree->Focused(), before);
}

TEST_F(TreeTest, SelectionRules) {
  BuildFamily();
  ExpandByButton(10);

  // With this option even a Ctrl click replaces the selection: 10, then 20, leaves 20 alone.
  SetOption(kTreeSingleParentSelection, true);
  Click(10, ui::MK_CONTROL);
  Click(20, ui::MK_CONTROL);
  EXPECT_THAT(Selected(), ElementsAre(20));

  SetOption(kTreeSingleParentSelection, false);
  SetOption(kTreeSelectParent, true);
  // Clears node 20, which would otherwise turn up in the lists that follow.
  tree->DeselectAll();
  Click(11, ui::MK_CONTROL);
  EXPECT_THAT(Selected(), ElementsAre(11));
  // Node 12 completes the children of 10, so 10 becomes selected as well; taking 12 out again
  // drops 10 and leaves 11.
  Click(12, ui::MK_CONTROL);
  EXPECT_THAT(Selected(), ElementsAre(10, 11, 12));
  Click(12, ui::MK_CONTROL);
  EXPECT_THAT(Selected(), ElementsAre(11));

  SetOption(kTreeSelectParent, false);
  SetOption(kTreeSelectChildren, true);
  // A click without Ctrl starts a new selection, and node 10 brings its children 11 and 12 along.
  Click(10);
  EXPECT_THAT(Selected(), ElementsAre(10, 11, 12));
}

// Without SelectableRoot the root is never selected, neither as the parent of a selection nor
// inside a Shift range that starts at the root (the focus after the root was expanded).
TEST_F(TreeTest, ARootThatIsNotSelectableStaysUnselected) {
  tree->SetFocus();
  BuildFamily();
  // The range from the root to 20 spans the shown nodes 1, 10 and 20; the root is left out, and 11
  // and 12 are hidden because 10 is collapsed.
  Click(20, ui::MK_SHIFT);
  EXPECT_THAT(Selected(), ElementsAre(10, 20));

  SetOption(kTreeSelectParent, true);
  tree->DeselectAll();
  Click(10, ui::MK_CONTROL);
  // Nodes 10 and 20 are all the children of the root, so the parent rule would now select the root
  // if it were selectable.
  Click(20, ui::MK_CONTROL);
  EXPECT_THAT(Selected(), ElementsAre(10, 20));
  EXPECT_FALSE(tree->Root()->selected);
}

TEST_F(TreeTest, ShiftSelectsARangeAndKeysMoveTheFocusSilently) {
  BuildFamily();
  ExpandByButton(10);
  Click(10);
  Click(12, ui::MK_SHIFT);
  EXPECT_THAT(Selected(), ElementsAre(10, 11, 12));

  sink->events.clear();
  tree->SendMessage(ui::WM_KEYDOWN, VK_DOWN);
  // The next shown node after 12 is 20. The focus moves there with no event, not even a selection
  // change.
  EXPECT_EQ(tree->Focused()->node_id, 20);
  EXPECT_THAT(sink->events, IsEmpty());
}

TEST_F(TreeTest, APressHeldFor200msStartsADrag) {
  BuildFamily();
  const ui::POINT at = tree->LabelPoint(*tree->FindNode(10));
  ui::SendMouse(tree->m_hWnd, ui::WM_LBUTTONDOWN, at);
  ui::AdvanceClock(199);
  ui::SendMouse(tree->m_hWnd, ui::WM_LBUTTONUP, at);
  // The clock runs far past 200 ms after the release, which shows that the release cancels the
  // pending drag.
  ui::AdvanceClock(500);
  EXPECT_THAT(sink->Dispids(), ::testing::Not(::testing::Contains(kTreeBeginDrag)));

  sink->events.clear();
  ui::SendMouse(tree->m_hWnd, ui::WM_LBUTTONDOWN, at);
  ui::AdvanceClock(200);
  // No drag steps are queued, so the drag ends as soon as it starts. The selection change comes
  // first, from the press itself.
  EXPECT_THAT(sink->Dispids(), ElementsAre(kTreeSelectionChange, kTreeBeginDrag, kTreeEndDrag));
}

TEST_F(TreeTest, ARefusingTargetShowsTheNoDropCursor) {
  // A drop target that sets a cursor of its own whether it refuses or accepts, so the test can
  // tell whose cursor is left at the end.
  struct Target : ui::DropTarget {
    ui::DROPEFFECT effect = ui::DROPEFFECT_NONE;
    ui::DROPEFFECT DragOver(ui::POINT, ui::DROPEFFECT) override {
      ui::SetCursor(effect == ui::DROPEFFECT_NONE ? 0 : 7);  // the target's own cursor
      return effect;
    }
    ui::DROPEFFECT Drop(ui::POINT, ui::DROPEFFECT) override { return effect; }
  } target;
  ui::RegisterDragDrop(container.m_hWnd, &target);
  BuildFamily();
  const ui::POINT at = tree->LabelPoint(*tree->FindNode(10));
  // Drag steps take screen positions, while mouse messages take positions in the tree's window.
  const ui::POINT over = ui::ClientToScreen(tree->m_hWnd, at);

  // Steps are queued before the press because the whole drag runs inside AdvanceClock, once the
  // 200 ms are up.
  ui::QueueDragStep({ui::DragStep::Hover, over});
  ui::QueueDragStep({ui::DragStep::Cancel, {}});
  ui::SendMouse(tree->m_hWnd, ui::WM_LBUTTONDOWN, at);
  ui::AdvanceClock(200);
  // The target set cursor 0 while refusing, and the tree replaced it with its own 203. When the
  // target accepts, its cursor 7 has to survive.
  EXPECT_EQ(ui::GetCursor(), 203);

  target.effect = ui::DROPEFFECT_COPY;
  ui::QueueDragStep({ui::DragStep::Hover, over});
  ui::QueueDragStep({ui::DragStep::Drop, over});
  ui::SendMouse(tree->m_hWnd, ui::WM_LBUTTONDOWN, at);
  ui::AdvanceClock(200);
  EXPECT_EQ(ui::GetCursor(), 7);
  // The target is a local variable whose address was registered, so it must be withdrawn before
  // the test returns.
  ui::RevokeDragDrop(container.m_hWnd);
}

// A right click asks for the context menu where it was released: on a label it selects the node
// first, on an expand button it neither toggles nor selects.
TEST_F(TreeTest, ContextMenuAndDeleteKeyReachTheContainer) {
  BuildFamily();
  const auto right_click = [this](ui::POINT at) {
    ui::SendMouse(tree->m_hWnd, ui::WM_RBUTTONDOWN, at, ui::MK_RBUTTON);
    ui::SendMouse(tree->m_hWnd, ui::WM_RBUTTONUP, at);
  };
  const ui::POINT at = tree->LabelPoint(*tree->FindNode(20));
  right_click(at);
  ASSERT_EQ(sink->events.back().dispid, kTreeRMC);
  // The event carries screen coordinates, with x as argument 1.
  EXPECT_EQ(sink->events.back().Long(1), ui::ClientToScreen(tree->m_hWnd, at).x);
  EXPECT_THAT(Selected(), ElementsAre(20));
  sink->events.clear();
  right_click(tree->ButtonPoint(*tree->FindNode(10)));
  // The menu request is the sole event, so the click on the button changed no selection.
  EXPECT_THAT(sink->Dispids(), ElementsAre(kTreeRMC));
  EXPECT_FALSE(tree->FindNode(10)->expanded);
  EXPECT_THAT(Selected(), ElementsAre(20));
  tree->SendMessage(ui::WM_KEYDOWN, VK_DELETE);
  EXPECT_EQ(sink->events.back().dispid, kTreeDelete);
}

}  // namespace

// The driver's tree steps click as a person does: the way to a node is opened through its
// ancestors' buttons (which loads their children), and the screen shows the nodes shown.
TEST_F(TreeTest, DriverStepsClickTheirWayToANodeAndTheScreenShowsTheShownNodes) {
  tree->AddRoot(1, ole::BStr("Products"), kNodeUnloadedChildren, 2);
  Add(1, {10, 20}, kNodeUnloadedChildren);
  // Answers the request for node 10 while the event is being raised, so the children are there
  // when the step goes on to look for "Node 12".
  sink->on_event = [this](const RecordingSink::Event& event) {
    if (event.dispid == kTreeExpandChildren && event.Long(1) == 10) Add(10, {11, 12});
  };
  const ui::HWND window = container.m_hWnd;
  EXPECT_EQ(ui::RunDriverStep(window, {"tree", "753", "select", "Node 10/Node 12"}), "");
  // The 1 comes from adding the root, the 10 from the step's click on that node's button.
  EXPECT_THAT(ExpandRequests(), ElementsAre(1, 10));
  EXPECT_THAT(Selected(), ElementsAre(12));
  // A minus marks an open node, a plus a closed one with children, and ">" the selected one.
  EXPECT_THAT(tree->ScreenLines(),
              ElementsAre("tree:", " - 1 Products", "   - 10 Node 10", "       11 Node 11",
                          "    >  12 Node 12", "   + 20 Node 20"));

  struct Case {
    std::vector<std::string> step;
    std::string failure;
  };
  const std::string kTreeUsage =
      "tree takes an id, expand or select, and a path; select may end in ctrl or shift";
  const std::string kBelowRoot = " (paths start below the tree's root, \"Products\")";
  // A path names each level below the root, so "Node 11" without its parent and a path that starts
  // with "Products" both fail. A tree id that no control has makes the whole step unknown instead
  // of giving the usage text.
  const Case failures[] = {
      {{"tree", "753", "select", "Node 10/Node 13"}, "no node \"Node 10/Node 13\"" + kBelowRoot},
      {{"tree", "753", "select", "Node 11"}, "no node \"Node 11\"" + kBelowRoot},
      {{"tree", "753", "select", "Products/Node 10"}, "no node \"Products/Node 10\"" + kBelowRoot},
      {{"tree", "753", "expand", "Node 10/Node 11"}, "\"Node 10/Node 11\" has no children"},
      {{"tree", "753", "collapse", "Node 10"}, kTreeUsage},
      {{"tree", "753", "select", "Node 10", "alt"}, kTreeUsage},
      {{"dblclick", "tree", "753", "Node 10", "Node 20"}, "dblclick tree takes an id and a path"},
      {{"tree", "752", "expand", "Node 10"}, "unknown step \"tree\""},
  };
  for (const Case& c : failures) EXPECT_EQ(ui::RunDriverStep(window, c.step), c.failure);

  sink->events.clear();
  EXPECT_EQ(ui::RunDriverStep(window, {"tree", "753", "expand", "Node 20"}), "");
  EXPECT_THAT(ExpandRequests(), ElementsAre(20));
  // The node's own drag: pressed and held until the drag starts, which no step ends.
  sink->events.clear();
  // Handed straight to the tree rather than through RunDriverStep; the events match those of a
  // mouse press held for 200 ms.
  EXPECT_EQ(tree->TakeDriverStep({"drag", "tree", "753", "Node 10/Node 11"}), "");
  EXPECT_THAT(sink->Dispids(), ElementsAre(kTreeSelectionChange, kTreeBeginDrag, kTreeEndDrag));
  EXPECT_THAT(Selected(), ElementsAre(11));
}

// The driver's clicks with Ctrl or Shift held, its double click and its right click are a
// person's mouse messages, with the rules of the tree applied to them.
TEST_F(TreeTest, DriverGesturesAreAPersonsMouse) {
  BuildFamily();
  ExpandByButton(10);
  const ui::HWND window = container.m_hWnd;
  const auto step = [window](std::vector<std::string> words) {
    return ui::RunDriverStep(window, words);
  };
  EXPECT_EQ(step({"tree", "753", "select", "Node 10/Node 11"}), "");
  EXPECT_EQ(step({"tree", "753", "select", "Node 20", "ctrl"}), "");
  EXPECT_THAT(Selected(), ElementsAre(11, 20));
  EXPECT_EQ(step({"tree", "753", "select", "Node 10/Node 12", "shift"}), "");
  // The Shift range runs from 20, the node clicked last, up to 12, and it replaces the earlier
  // selection, so 11 is gone.
  EXPECT_THAT(Selected(), ElementsAre(12, 20));

  EXPECT_EQ(step({"dblclick", "tree", "753", "Node 20"}), "");
  EXPECT_TRUE(tree->FindNode(20)->expanded);
  EXPECT_THAT(Selected(), ElementsAre(20));
  // The same gesture toggles, so the second one closes the node again.
  EXPECT_EQ(step({"dblclick", "tree", "753", "Node 20"}), "");
  EXPECT_FALSE(tree->FindNode(20)->expanded);

  sink->events.clear();
  // The click selects the node and asks for a menu; the test's window opens none.
  EXPECT_EQ(step({"context-menu", "tree", "753", "Node 10/Node 12"}),
            "the right click opened no menu");
  EXPECT_THAT(Selected(), ElementsAre(12));
  EXPECT_EQ(sink->events.back().dispid, kTreeRMC);

  // A node's own text may hold "/", as a subset member's path does.
  tree->AddChildren(10, Longs({13}), Texts({"Q2 2023 - Time/2023"}), Longs({0}), Longs({2}));
  // After "Node 10" the rest of the path matches the whole text of one node, slash included. Ctrl
  // keeps 12 selected, which also shows that adding 13 left the earlier children in place.
  EXPECT_EQ(step({"tree", "753", "select", "Node 10/Q2 2023 - Time/2023", "ctrl"}), "");
  EXPECT_THAT(Selected(), ElementsAre(12, 13));
}

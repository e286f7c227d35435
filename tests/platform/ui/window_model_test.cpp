/*
 * Checks that a window keeping its content in its own object can still be described as text and
 * driven by steps made of words. RunDriverStep offers a step to the windows through
 * TakeDriverStep, where nullopt means "not mine", an empty string means done and other text is the
 * failure. A drag joins two windows: the source starts it from its own step, and the target turns
 * the words after "to" into a screen point and then gets the hover and the drop.
 */
#include "ui/window_model.h"

#include <gtest/gtest.h>

#include "ui/drag_drop.h"
#include "ui/driver_step.h"
#include "ui/window_api.h"
#include "ui/window_text.h"
#include "ui/wnd.h"

namespace ui {
namespace {

using Words = std::vector<std::string>;

HWND MakeDialog(CWnd& dialog) {
  dialog.CreateEx({0,
                   "#32770",
                   "Stacks",
                   WS_POPUP | WS_CAPTION | WS_VISIBLE,
                   {100, 100, 500, 400},
                   kNoWindow,
                   0});
  return dialog.m_hWnd;
}

// A control that keeps its items in its own object, takes "stack ID push TEXT" and starts a drag
// of its top item on "drag stack ID".
class StackWnd : public CWnd {
public:
  StackWnd(HWND parent, int id, RECT place) {
    CreateEx({0, "Stack", "", WS_CHILD | WS_VISIBLE, place, parent, id});
  }

  // DescribeWindow puts the id before the first line and indents the others below it, so a stack 5
  // holding a shows as "5 stack:" with "a" beneath.
  std::vector<std::string> ScreenLines() const override {
    std::vector<std::string> lines{"stack:"};
    lines.insert(lines.end(), items.begin(), items.end());
    return lines;
  }

  std::optional<std::string> TakeDriverStep(const Words& words) override {
    // Index of the word "stack": 1 in "drag stack 5", 0 in "stack 5 push a". The check of name and
    // id below then serves both forms.
    const std::size_t at = words[0] == "drag" ? 1 : 0;
    // The size is tested first so that the id can be read. A step for another id is passed on, not
    // failed, which lets several stacks share one dialog.
    if (words.size() < at + 2 || words[at] != "stack" || words[at + 1] != Id()) return std::nullopt;
    if (at == 1) {
      if (items.empty()) return "nothing to drag";
      // The drag runs to its end inside this call, so the effect kept is the target's answer to
      // the drop.
      dropped_effect = DoDragDrop(DROPEFFECT_COPY, {});
      return "";
    }
    if (words.size() != 4 || words[2] != "push") return "stack takes push TEXT";
    items.push_back(words[3]);
    return "";
  }

  std::string Id() const { return std::to_string(GetDlgCtrlID()); }

  std::vector<std::string> items;
  DROPEFFECT dropped_effect = DROPEFFECT_NONE;
};

// A drop target whose spots a step names: "spot N" lies N pixels into the window.
class SpotsWnd : public CWnd, public DropTarget {
public:
  SpotsWnd(HWND parent, RECT place) {
    CreateEx({0, "Spots", "", WS_CHILD | WS_VISIBLE, place, parent, 9});
    // Registering needs the handle, so it comes after CreateEx.
    RegisterDragDrop(m_hWnd, this);
  }
  // The registration points at this object, so it is withdrawn here, before the base destructors
  // run.
  ~SpotsWnd() override { RevokeDragDrop(m_hWnd); }

  // Answers in screen coordinates, which DragOver and Drop turn back into client ones. "spot 7" is
  // therefore recorded as 7, 7 wherever the window lies.
  std::optional<POINT> DriverPoint(const Words& words) override {
    if (words.size() != 2 || words[0] != "spot") return std::nullopt;
    const std::int32_t n = std::stoi(words[1]);
    return ClientToScreen(m_hWnd, {n, n});
  }
  DROPEFFECT DragOver(POINT screen, DROPEFFECT) override {
    hovered.push_back(ui::ScreenToClient(m_hWnd, screen));
    return DROPEFFECT_COPY;
  }
  DROPEFFECT Drop(POINT screen, DROPEFFECT) override {
    dropped.push_back(ui::ScreenToClient(m_hWnd, screen));
    return DROPEFFECT_COPY;
  }

  std::vector<POINT> hovered;
  std::vector<POINT> dropped;
};

TEST(WindowModel, AWindowKeepingItsOwnModelIsDrawnByItAndTakesItsSteps) {
  CWnd dialog;
  const HWND window = MakeDialog(dialog);
  CWnd holder;
  // The holder puts one stack a level deeper than the dialog's own children, so steps and
  // description both have to go down through it.
  holder.CreateEx({0, "Holder", "Bar", WS_CHILD | WS_VISIBLE, {0, 0, 200, 200}, window, 0});
  StackWnd shown(holder.m_hWnd, 5, {0, 0, 100, 100});
  StackWnd hidden(window, 6, {0, 0, 100, 100});
  ShowWindow(hidden.m_hWnd, SW_HIDE);

  struct Case {
    Words step;
    std::string failure;
  };
  // The cases run in order on the same two stacks: both pushes are still there in the description
  // below, and the refused "pop" adds nothing.
  const Case cases[] = {
      {{"stack", "5", "push", "a"}, ""},
      {{"stack", "5", "push", "b"}, ""},
      {{"stack", "5", "pop"}, "stack takes push TEXT"},
      {{"stack", "6", "push", "c"}, "unknown step \"stack\""},  // hidden: not offered
      {{"heap", "5"}, "unknown step \"heap\""},
  };
  for (const Case& c : cases) EXPECT_EQ(RunDriverStep(window, c.step), c.failure) << c.step[0];
  EXPECT_EQ(hidden.items.size(), 0u);
  EXPECT_EQ(DescribeWindow(window),
            "[Stacks]\n"
            "  Bar:\n"
            "  5 stack:\n"
            "      a\n"
            "      b\n");
}

TEST(WindowModel, DragQueuesTheNamedEndAndLetsTheSourceStartIt) {
  CWnd dialog;
  const HWND window = MakeDialog(dialog);
  StackWnd stack(window, 5, {0, 0, 100, 100});
  SpotsWnd spots(window, {200, 0, 300, 100});

  EXPECT_EQ(RunDriverStep(window, {"drag", "stack", "5", "to", "spot", "7"}), "nothing to drag");
  stack.items = {"a"};
  EXPECT_EQ(RunDriverStep(window, {"drag", "stack", "5", "to", "spot", "7"}), "");
  EXPECT_EQ(stack.dropped_effect, DROPEFFECT_COPY);
  ASSERT_EQ(spots.hovered.size(), 1u);  // the refused drag left no steps behind
  EXPECT_EQ(spots.hovered[0].x, 7);
  ASSERT_EQ(spots.dropped.size(), 1u);
  EXPECT_EQ(spots.dropped[0].y, 7);

  struct Case {
    Words step;
    std::string failure;
  };
  // In the first case "spot" alone fails the two-word check in DriverPoint, so no window offers a
  // point. The next two lack the "to" or the source, and in the last no window takes "heap 5" as a
  // source.
  const Case failures[] = {
      {{"drag", "stack", "5", "to", "spot"}, "no place spot to drag to"},
      {{"drag", "stack", "5", "spot", "7"}, "drag takes a source, \"to\" and a target"},
      {{"drag", "to", "spot", "7"}, "drag takes a source, \"to\" and a target"},
      {{"drag", "heap", "5", "to", "spot", "7"}, "nothing to drag at heap 5"},
  };
  for (const Case& c : failures) EXPECT_EQ(RunDriverStep(window, c.step), c.failure);
  EXPECT_EQ(spots.dropped.size(), 1u);
  // False means that no steps were waiting, so the refused drags left nothing for a later one to
  // pick up.
  EXPECT_FALSE(ClearDragSteps());
}

}  // namespace
}  // namespace ui

// A person's mouse on a tree control, in the grammar of the navigator's trees:
//   tree ID expand PATH   the item's expand button clicked
//   tree ID select PATH   the item's label clicked
// PATH is the item's path of texts as the tree shows it, "A/B" from an item at the top. A person
// reaches an item only through its parents: each closed item on the way is opened first by its
// button, which lets a tree that is filled as it opens insert the items below.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/types.h"

namespace ui {

// Each answers empty when the step was taken, else why not (the items on the way stay open).
std::string ExpandTreePath(HWND tree, std::string_view path);
std::string SelectTreePath(HWND tree, std::string_view path);

// The lines of help of the tree's steps, "usage   what it does".
std::vector<std::string> TreeStepHelp(HWND tree);

}  // namespace ui

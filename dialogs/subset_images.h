// The category and restriction images of the subset dialogs: bitmap 510 in 16 by 16 images,
// white being transparent; and the expand button of their category trees, which are filled as
// they open.
#pragma once

#include "ui/controls/image_list.h"
#include "ui/controls/tree_ctrl.h"

namespace dialogs {

enum class SubsetImage : int {
  kClosedFolder = 2,  // a category with children
  kOpenFolder = 3,    // a dimension root or an expanded category
  kDrillPath = 5,     // the root of an alternate drill-down path
  kPlainCategory = 6,
  kIncluded = 8,
  kExcluded = 9,
  kValueRestriction = 10,
  kFindRestriction = 11,
  kCalculatedPath = 12,  // a calculated drill-path root
};

void CreateSubsetImages(ui::CImageList& images);

// Gives the item an expand button (children count 1) before its children are inserted, which
// happens when it first expands.
void GiveExpandButton(ui::CTreeCtrl& tree, ui::HTREEITEM item);

}  // namespace dialogs

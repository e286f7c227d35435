/*
 * Loads the subset dialogs' image strip and marks tree items as expandable; EnterResources runs
 * before Create, which names its bitmap by number alone.
 */
#include "dialogs/subset_images.h"

#include "dialogs/resources.h"

namespace dialogs {

namespace {
constexpr int kBitmap = 510;
constexpr ui::COLORREF kWhite = 0xFFFFFF;
}  // namespace

void CreateSubsetImages(ui::CImageList& images) {
  EnterResources();
  images.Create(kBitmap, 16, 1, kWhite);
}

void GiveExpandButton(ui::CTreeCtrl& tree, ui::HTREEITEM item) {
  ui::TVITEM button;
  // The mask limits the change to the child count, so the item's text and images stay as they are.
  button.mask = ui::TVIF_HANDLE | ui::TVIF_CHILDREN;
  button.hItem = item;
  button.cChildren = 1;
  tree.SetItem(&button);
}

}  // namespace dialogs

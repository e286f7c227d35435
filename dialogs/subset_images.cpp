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

}  // namespace dialogs

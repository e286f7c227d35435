// Image lists: a count of images of one size, under a handle that list views and trees keep.
// Nothing is drawn, so an image is its index; a list made from a bitmap holds as many images as
// the bitmap is wide (the bitmap's entry in the resource file, docs/ui-resources.md).
#pragma once

#include <cstdint>

#include "ui/types.h"

namespace ui {

using HIMAGELIST = std::uint32_t;
inline constexpr HIMAGELIST kNoImageList = 0;
using COLORREF = std::uint32_t;
inline constexpr UINT ILC_MASK = 0x0001;

class CImageList {
public:
  CImageList() = default;
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;
  ~CImageList();

  HIMAGELIST m_hImageList = kNoImageList;
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }

  // An empty list of images `cx` by `cy`; `initial` and `grow` are room, not images.
  bool Create(int cx, int cy, UINT flags, int initial, int grow);
  // The images of bitmap `bitmap_id`, each `cx` wide and as high as the bitmap.
  bool Create(int bitmap_id, int cx, int grow, COLORREF transparent);
  bool DeleteImageList();

  int GetImageCount() const;  // 0 without a list
  SIZE GetImageSize() const;
  // Appends `count` images (a strip of a bitmap); answers the index of the first, -1 on failure.
  int Add(int count = 1);
};

// The list's image count; -1 for no list.
int ImageCount(HIMAGELIST list);

}  // namespace ui

/*
 * Keeps image lists as records of a size and a count in one table shared by the process, with
 * CImageList owning one handle into it. Create adds the record, Add raises its count, and
 * DeleteImageList or the destructor removes it. Other holders of the handle can ask for the count
 * through ImageCount.
 */
#include "ui/controls/image_list.h"

#include <algorithm>
#include <utility>

#include "ui/handle_table.h"
#include "ui/resources.h"

namespace ui {

namespace {

struct ImageListRecord {
  SIZE size;
  int count = 0;
};

HandleTable<ImageListRecord>& Table() {
  static HandleTable<ImageListRecord> table;
  return table;
}

ImageListRecord* FindList(HIMAGELIST list) { return Table().Find(list); }

}  // namespace

CImageList::~CImageList() { DeleteImageList(); }

bool CImageList::Create(int cx, int cy, UINT, int initial, int grow) {
  // An object that already has a list refuses a second one, which would lose the first handle.
  if (m_hImageList != kNoImageList || cx <= 0 || cy <= 0 || initial < 0 || grow < 0) return false;
  m_hImageList = Table().Add({{cx, cy}, 0});
  return true;
}

bool CImageList::Create(int bitmap_id, int cx, int grow, COLORREF) {
  const BitmapTemplate* bitmap = FindBitmapTemplate(bitmap_id);
  if (!bitmap || !Create(cx, bitmap->height, ILC_MASK, 0, grow)) return false;
  // Create has already rejected a `cx` of 0 or less, so the division is defined. A bitmap 70 wide
  // with `cx` 16 gives 4 images; the remainder is dropped.
  Add(bitmap->width / cx);
  return true;
}

bool CImageList::DeleteImageList() {
  // Clears the handle first, so a later delete or the destructor doesn't remove the list twice.
  const HIMAGELIST list = std::exchange(m_hImageList, kNoImageList);
  return Table().Remove(list);
}

int CImageList::GetImageCount() const { return std::max(ImageCount(m_hImageList), 0); }

SIZE CImageList::GetImageSize() const {
  const ImageListRecord* list = FindList(m_hImageList);
  return list ? list->size : SIZE{};
}

int CImageList::Add(int count) {
  ImageListRecord* list = FindList(m_hImageList);
  if (!list || count < 0) return -1;
  const int first = list->count;
  list->count += count;
  return first;
}

int ImageCount(HIMAGELIST handle) {
  const ImageListRecord* list = FindList(handle);
  return list ? list->count : -1;
}

}  // namespace ui

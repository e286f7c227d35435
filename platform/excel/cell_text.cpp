/*
 * Counts the owners of a text on the heap: a copy adds one, the last destructor frees it, and the
 * empty text is a null pointer without an allocation.
 */
#include "excel/cell_text.h"

#include <utility>

namespace excel {

CellText::CellText(std::string text)
    : shared_(text.empty() ? nullptr : new Shared{{1}, std::move(text)}) {}

CellText::CellText(const CellText& other) noexcept : shared_(other.shared_) {
  if (shared_) shared_->owners.fetch_add(1, std::memory_order_relaxed);
}

// The parameter already owns the new text; after the swap it releases the old one, which also
// makes self-assignment harmless.
CellText& CellText::operator=(CellText other) noexcept {
  std::swap(shared_, other.shared_);
  return *this;
}

CellText::~CellText() {
  if (shared_ && shared_->owners.fetch_sub(1, std::memory_order_acq_rel) == 1) delete shared_;
}

const std::string& CellText::str() const {
  static const std::string kNone;
  return shared_ ? shared_->text : kNone;
}

}  // namespace excel

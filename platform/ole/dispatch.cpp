/*
 * Ends an automation object's life when its last reference is released.
 */
#include "ole/dispatch.h"

#include <cassert>

namespace ole {

Dispatch::~Dispatch() = default;

std::uint32_t Dispatch::AddRef() noexcept { return ++references_; }

std::uint32_t Dispatch::Release() noexcept {
  assert(references_ > 0 && "released more often than referenced");
  // Kept in a local because the member is gone after the delete.
  const std::uint32_t left = --references_;
  if (left == 0) delete this;
  return left;
}

}  // namespace ole

// Filling and reading whole global memory blocks in tests.
#pragma once

#include <cstring>
#include <string>

#include "win/global_memory.h"

namespace win::test {

inline HGLOBAL BlockHolding(const std::string& bytes) {
  HGLOBAL block = GlobalAlloc(GHND, bytes.size());
  // An empty block cannot be locked, so the copy is skipped when there is nothing to copy.
  if (!bytes.empty()) std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
  GlobalUnlock(block);
  return block;
}

inline std::string BlockContents(HGLOBAL block) {
  const char* bytes = static_cast<const char*>(GlobalLock(block));
  // A null lock gives an empty string, as for an empty block.
  std::string contents(bytes, bytes ? GlobalSize(block) : 0);
  GlobalUnlock(block);
  return contents;
}

}  // namespace win::test

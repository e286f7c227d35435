/*
 * Keeps one clipboard for the process: a map from format number to memory block, and a table of
 * registered format names. A writer opens it, empties it, sets its blocks and closes it; a reader
 * opens, fetches and closes. Opening records just the opener, and emptying turns the opener into
 * the owner that SetClipboardData requires. Blocks and owner outlast closing.
 */
#include "win/clipboard.h"

#include <map>
#include <string>

#include "win/ascii_case.h"
#include "win/error_codes.h"
#include "win/last_error.h"

namespace win {

namespace {

// Registered ids run from 0xC000 to this one, which leaves room for 16,384 names.
constexpr std::uint32_t kLastClipboardFormat = 0xFFFF;

struct Clipboard {
  bool open = false;
  HWND opener = kNoWindow;
  HWND owner = kNoWindow;
  std::map<std::uint32_t, HGLOBAL> blocks;
  std::map<std::string, std::uint32_t> registered;  // by lower-case name
};

Clipboard& TheClipboard() {
  static Clipboard clipboard;
  return clipboard;
}

bool RequireOpen() {
  if (TheClipboard().open) return true;
  SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
  return false;
}

// EmptyClipboard frees the block of each entry, so a block listed under two formats would be freed
// twice.
bool HeldUnderAnotherFormat(std::uint32_t format, HGLOBAL block) {
  for (const auto& [held_format, held] : TheClipboard().blocks)
    if (held == block && held_format != format) return true;
  return false;
}

}  // namespace

bool OpenClipboard(HWND owner) {
  Clipboard& clipboard = TheClipboard();
  if (clipboard.open) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  clipboard.open = true;
  clipboard.opener = owner;
  return true;
}

bool CloseClipboard() {
  if (!RequireOpen()) return false;
  TheClipboard().open = false;
  return true;
}

bool EmptyClipboard() {
  if (!RequireOpen()) return false;
  Clipboard& clipboard = TheClipboard();
  for (const auto& entry : clipboard.blocks) GlobalFree(entry.second);
  clipboard.blocks.clear();
  clipboard.owner = clipboard.opener;
  return true;
}

HGLOBAL SetClipboardData(std::uint32_t format, HGLOBAL block) {
  if (!RequireOpen()) return nullptr;
  Clipboard& clipboard = TheClipboard();
  if (clipboard.owner == kNoWindow) {
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  if (format == 0 || !block || HeldUnderAnotherFormat(format, block)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (GlobalFlags(block) == GMEM_INVALID_HANDLE) return nullptr;
  // The subscript creates a missing entry, so it comes after the checks; otherwise a refused call
  // would leave the format listed as available with a null block.
  HGLOBAL& held = clipboard.blocks[format];
  // Setting the same block again under its format must not free it, as it stays in use.
  if (held && held != block) GlobalFree(held);
  held = block;
  return block;
}

HGLOBAL GetClipboardData(std::uint32_t format) {
  if (!RequireOpen()) return nullptr;
  const auto& blocks = TheClipboard().blocks;
  auto it = blocks.find(format);
  return it == blocks.end() ? nullptr : it->second;
}

bool IsClipboardFormatAvailable(std::uint32_t format) {
  return TheClipboard().blocks.contains(format);
}

HWND GetClipboardOwner() { return TheClipboard().owner; }

std::uint32_t RegisterClipboardFormat(std::string_view name) {
  if (name.empty() || name.size() > kMaxClipboardFormatName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& registered = TheClipboard().registered;
  std::string key = FoldName(name);
  if (auto it = registered.find(key); it != registered.end()) return it->second;
  // Names are not removed, so the table's size gives the next free id: the third name gets 0xC002.
  std::uint32_t id = kFirstRegisteredClipboardFormat + static_cast<std::uint32_t>(registered.size());
  if (id > kLastClipboardFormat) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  registered.emplace(std::move(key), id);
  return id;
}

}  // namespace win

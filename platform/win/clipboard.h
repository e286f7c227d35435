// The clipboard, local to this process: the worksheet writers place value blocks on it and the
// data pump, running in the same process, reads them back. It owns the blocks set on it.
#pragma once

#include <cstdint>
#include <string_view>

#include "win/global_memory.h"
#include "win/types.h"

namespace win {

inline constexpr std::uint32_t CF_TEXT = 1;
// Formats registered by name are numbered from here.
inline constexpr std::uint32_t kFirstRegisteredClipboardFormat = 0xC000;
// Longest format name accepted, as the platform's atom table allows.
inline constexpr std::size_t kMaxClipboardFormatName = 255;

// False, with ERROR_ACCESS_DENIED, while the clipboard is open, whoever opened it.
bool OpenClipboard(HWND owner);

// The calls below that change or read the data fail with ERROR_CLIPBOARD_NOT_OPEN unless the
// clipboard is open.
bool CloseClipboard();

// Frees every block held; the window that opened the clipboard becomes its owner.
bool EmptyClipboard();

// Gives the block to the clipboard under the format, freeing the block held there before; the
// caller must not free or reuse it afterwards. Answers the block, or null on failure, when the
// block stays the caller's: no owner (the clipboard was emptied while opened for no window),
// format 0, a null handle (delayed rendering is not supported), a handle that names no live
// block, or a block the clipboard already holds under another format.
HGLOBAL SetClipboardData(std::uint32_t format, HGLOBAL block);

// The block held under the format, still the clipboard's; null when there is none.
HGLOBAL GetClipboardData(std::uint32_t format);

// This call, GetClipboardOwner and RegisterClipboardFormat need no open clipboard.
bool IsClipboardFormatAvailable(std::uint32_t format);
HWND GetClipboardOwner();

// The format id of the name, the same for names that differ only in ASCII case; 0 for an empty
// or too long name, or when every id is taken.
std::uint32_t RegisterClipboardFormat(std::string_view name);

}  // namespace win

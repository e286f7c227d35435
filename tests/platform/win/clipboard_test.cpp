/*
 * Settles who owns a memory block on its way through the clipboard, and which calls need the
 * clipboard open. A successful SetClipboardData gives the block to the clipboard, which frees it
 * when it is replaced or emptied; after a failed call the caller still owns it and has to free it.
 * The usual order is open, empty, set, close, as in HandOver. LiveGlobalBlocks counts the blocks
 * not yet freed, so the exact counts rely on a test starting with none.
 */
#include "win/clipboard.h"

#include <gtest/gtest.h>

#include <string>

#include "global_block.h"
#include "win/error_codes.h"
#include "win/global_memory_testing.h"
#include "win/last_error.h"

namespace win {
namespace {

using test::BlockContents;
using test::BlockHolding;

constexpr HWND kServerWindow = 7;
constexpr HWND kPumpWindow = 9;

// Places the block as the worksheet writers do.
void HandOver(HGLOBAL block) {
  // A failed ASSERT leaves only this function, and the test that called it goes on.
  ASSERT_TRUE(OpenClipboard(kServerWindow));
  // Emptying makes the window that opened the clipboard its owner, and without an owner the next
  // call would be refused.
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_EQ(SetClipboardData(CF_TEXT, block), block);
  ASSERT_TRUE(CloseClipboard());
}

TEST(Clipboard, BlockHandedOverIsReadByAnotherWindowAndStaysHeld) {
  HandOver(BlockHolding("v1"));
  EXPECT_EQ(GetClipboardOwner(), kServerWindow);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));

  ASSERT_TRUE(OpenClipboard(kPumpWindow));
  EXPECT_EQ(BlockContents(GetClipboardData(CF_TEXT)), "v1");
  EXPECT_TRUE(CloseClipboard());

  // Opening the clipboard to read does not change the owner; it would take an EmptyClipboard to do
  // that.
  EXPECT_EQ(GetClipboardOwner(), kServerWindow);
  EXPECT_EQ(LiveGlobalBlocks(), 1u);
}

TEST(Clipboard, HeldBlocksAreFreedWhenReplacedOrEmptied) {
  HandOver(BlockHolding("first"));
  HandOver(BlockHolding("second"));
  EXPECT_EQ(LiveGlobalBlocks(), 1u);

  ASSERT_TRUE(OpenClipboard(kServerWindow));
  // For a moment two blocks are live, "second" and "third". Setting the same format frees the old
  // one, which brings the count back to 1.
  HGLOBAL replacement = BlockHolding("third");
  EXPECT_EQ(SetClipboardData(CF_TEXT, replacement), replacement);
  EXPECT_EQ(LiveGlobalBlocks(), 1u);
  // The block already held is set again. It must not be freed as the old content, or the clipboard
  // would be left with a dead handle.
  EXPECT_EQ(SetClipboardData(CF_TEXT, replacement), replacement);
  EXPECT_EQ(BlockContents(GetClipboardData(CF_TEXT)), "third");

  EXPECT_TRUE(EmptyClipboard());
  EXPECT_EQ(LiveGlobalBlocks(), 0u);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  CloseClipboard();
}

TEST(Clipboard, OpenedClipboardCannotBeOpenedAgain) {
  ASSERT_TRUE(OpenClipboard(kPumpWindow));
  EXPECT_FALSE(OpenClipboard(kServerWindow));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Even the window that has it open is refused, so opens do not nest and one CloseClipboard is
  // enough to let the other window in.
  EXPECT_FALSE(OpenClipboard(kPumpWindow));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_TRUE(OpenClipboard(kServerWindow));
}

TEST(Clipboard, CallsNeedingTheClipboardOpenFailWhenClosed) {
  HandOver(BlockHolding("held"));
  HGLOBAL mine = BlockHolding("mine");

  EXPECT_FALSE(CloseClipboard());
  EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
  EXPECT_EQ(SetClipboardData(CF_TEXT, mine), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);

  // Asking whether a format is there works on a closed clipboard, unlike reading it.
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(BlockContents(mine), "mine");
  // GlobalFree returns null on success, which shows that the failed SetClipboardData did not take
  // the block.
  EXPECT_EQ(GlobalFree(mine), nullptr);
}

TEST(Clipboard, RefusedBlocksStayWithTheCaller) {
  ASSERT_TRUE(OpenClipboard(kServerWindow));
  ASSERT_TRUE(EmptyClipboard());
  HGLOBAL held = BlockHolding("held");
  ASSERT_EQ(SetClipboardData(CF_TEXT, held), held);
  HGLOBAL freed = BlockHolding("gone");
  GlobalFree(freed);
  HGLOBAL mine = BlockHolding("mine");

  struct Case {
    const char* name;
    std::uint32_t format;
    HGLOBAL block;
    std::uint32_t error;
  };
  // None of these calls may take or free a block, so the cases can share "mine" and "held". The
  // last is refused because a block held under two formats would be freed twice.
  const Case cases[] = {
      {"format 0", 0, mine, ERROR_INVALID_PARAMETER},
      {"delayed rendering", CF_TEXT, nullptr, ERROR_INVALID_PARAMETER},
      {"freed block", CF_TEXT, freed, ERROR_INVALID_HANDLE},
      {"block held under another format", CF_TEXT + 1, held, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SetClipboardData(c.format, c.block), nullptr);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_EQ(BlockContents(GetClipboardData(CF_TEXT)), "held");
  EXPECT_EQ(BlockContents(mine), "mine");
  GlobalFree(mine);
  CloseClipboard();
}

TEST(Clipboard, ClipboardEmptiedForNoWindowHasNoOwnerToHoldData) {
  HandOver(BlockHolding("held"));
  // With no window, emptying still frees "held" but leaves no owner, so the next SetClipboardData
  // fails. The one live block counted after it is "mine".
  ASSERT_TRUE(OpenClipboard(kNoWindow));
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_EQ(GetClipboardOwner(), kNoWindow);

  HGLOBAL mine = BlockHolding("mine");
  EXPECT_EQ(SetClipboardData(CF_TEXT, mine), nullptr);
  EXPECT_EQ(LiveGlobalBlocks(), 1u);
  GlobalFree(mine);
  CloseClipboard();
}

TEST(Clipboard, RegisteredFormatsAreNumberedFromC000IgnoringCase) {
  std::uint32_t first = RegisterClipboardFormat("Zorvane Values");
  EXPECT_EQ(first, kFirstRegisteredClipboardFormat);
  EXPECT_EQ(RegisterClipboardFormat("ZORVANE values"), first);
  // The spelling in other case used up no number, so the next new name gets the one right after
  // the first.
  EXPECT_EQ(RegisterClipboardFormat("Rich Text Format"), first + 1);
  // Case folding is ASCII only: 0xC9 and 0xE9 (E acute in upper and lower case) stay apart.
  EXPECT_NE(RegisterClipboardFormat("\xC9"), RegisterClipboardFormat("\xE9"));
}

TEST(Clipboard, RegisteringBadNamesFails) {
  EXPECT_EQ(RegisterClipboardFormat(""), 0u);
  EXPECT_EQ(RegisterClipboardFormat(std::string(kMaxClipboardFormatName + 1, 'x')), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // The limit itself is allowed: a name of kMaxClipboardFormatName characters registers, and one
  // more character makes it fail.
  EXPECT_NE(RegisterClipboardFormat(std::string(kMaxClipboardFormatName, 'x')), 0u);
}

}  // namespace
}  // namespace win

/*
 * Packs cell values and texts into one growing block of global memory and carries it to the data
 * pump over the clipboard. Each record reserves its room first, and growth may move the memory, so
 * the data pointer is renewed by locking again. A session attaches to the application's pump when
 * built, needs its target sheet set before a paste, and takes the block's memory with it, so a
 * block serves one paste.
 */
#include "server/excel/pump_block.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>

#include "pump/data_pump.h"
#include "server/automation/zvxlsrv_app.h"
#include "win/clipboard.h"
#include "win/exception.h"
#include "win/modal.h"

namespace {

constexpr std::uint32_t kBlockFlags = win::GMEM_MOVEABLE | win::GMEM_ZEROINIT;
constexpr std::uint8_t kValueTag = 'v';
constexpr std::uint8_t kTextTag = 't';

}  // namespace

CPumpBlock::CPumpBlock(std::int32_t rows, std::int32_t columns) {
  const std::size_t cells =
      static_cast<std::size_t>(std::max(rows, 0)) * static_cast<std::size_t>(std::max(columns, 0));
  // Two rows by three columns give 6 * 9 + 1 = 55 bytes; a negative count becomes 0 and leaves
  // just the spare byte.
  memory_ = win::GlobalAlloc(kBlockFlags, cells * kValueRecordSize + 1);
  if (!memory_) throw win::MemoryException();
  Lock();
}

CPumpBlock::~CPumpBlock() {
  if (!memory_) return;
  win::GlobalUnlock(memory_);
  win::GlobalFree(memory_);
}

void CPumpBlock::Lock() {
  data_ = static_cast<std::uint8_t*>(win::GlobalLock(memory_));
  size_ = win::GlobalSize(memory_);
  if (!data_) throw win::MemoryException();
}

void CPumpBlock::Reserve(std::size_t bytes) {
  // The record fits when it ends before the buffer's last byte, which stays 0.
  while (position_ + bytes > size_ - 1) {
    win::GlobalUnlock(memory_);
    data_ = nullptr;
    // A failed reallocation leaves the old memory valid, so it is locked again before the throw
    // and the destructor can still unlock and free it.
    const win::HGLOBAL grown = win::GlobalReAlloc(memory_, size_ + kGrowth, kBlockFlags);
    if (grown) memory_ = grown;
    Lock();
    if (!grown) throw win::MemoryException();
  }
}

void CPumpBlock::AddValue(double value) {
  Reserve(kValueRecordSize);
  data_[position_++] = kValueTag;
  // Little-endian on every machine the block goes to.
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  for (int i = 0; i < 8; ++i, bits >>= 8) data_[position_++] = static_cast<std::uint8_t>(bits);
}

void CPumpBlock::AddText(std::string_view text) {
  // A text of 300 bytes is cut to 255, the most the length byte can hold, and takes 258 bytes in
  // all.
  const std::size_t length = std::min(text.size(), kMaxTextLength);
  Reserve(length + 3);
  data_[position_++] = kTextTag;
  data_[position_++] = static_cast<std::uint8_t>(length);
  std::memcpy(data_ + position_, text.data(), length);
  position_ += length;
  data_[position_++] = 0;
}

win::HGLOBAL CPumpBlock::Release() {
  win::GlobalUnlock(memory_);
  data_ = nullptr;
  // The destructor skips the null handle left here, so freeing falls to the caller.
  return std::exchange(memory_, win::HGLOBAL());
}

CPumpSession::CPumpSession() {
  ole::Dispatch* pump = ServerApp().DataPump().GetDispatch();
  if (!pump) throw win::PlatformException("No data pump is attached.");
  pump_.AttachDispatch(ole::DispatchPtr(pump));
}

void CPumpSession::SetTarget(excel::XlWorksheet& worksheet) {
  excel::XlWorkbook workbook(worksheet.Parent(), worksheet.GetVersion());
  pump_.SetProperty(pump::kTargetDispid, "[" + workbook.Name() + "]" + worksheet.Name());
}

void CPumpSession::Paste(CPumpBlock& block, const CellRect& cells) {
  const win::HWND owner = win::MainWindow();
  win::OpenClipboard(owner);
  win::EmptyClipboard();
  const win::HGLOBAL memory = block.Release();
  // A block the clipboard did not take stays ours to free.
  if (!win::SetClipboardData(win::CF_TEXT, memory)) win::GlobalFree(memory);
  win::CloseClipboard();
  // The pump gets a start counted from 0 and a size: top 2, left 2, bottom 5, right 4 become 1, 1,
  // 4, 3.
  pump_.InvokeHelper(pump::kPasteBlockDispid, ole::DISPATCH_METHOD, ole::VT_I4, cells.top - 1,
                     cells.left - 1, cells.bottom - cells.top + 1, cells.right - cells.left + 1,
                     static_cast<std::int32_t>(owner));
}

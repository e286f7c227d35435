/*
 * Counts the living WaitCursor objects, so nested waits keep the depth above 0 until the last one
 * ends.
 */
#include "win/wait_cursor.h"

namespace win {

namespace {
std::int32_t depth = 0;
}

WaitCursor::WaitCursor() { ++depth; }
WaitCursor::~WaitCursor() { --depth; }

std::int32_t WaitCursor::Depth() { return depth; }

}  // namespace win

// Delivering messages: SendMessage runs the window's handler before it returns; PostMessage
// queues the message for the modal loop, which delivers it after the handler that posted it.
#pragma once

#include <cstddef>

#include "ui/messages.h"
#include "ui/types.h"

namespace ui {

// 0 for a window that is not live.
LRESULT SendMessage(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
bool PostMessage(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
// Delivers the messages posted before the call, in order (those for windows gone are dropped);
// answers how many were delivered.
std::size_t PumpPostedMessages();
std::size_t PendingPostedMessages();

// The processing of a window that no handler of its own takes.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// A control's notice to its parent: WM_COMMAND with the id and code, or WM_NOTIFY with the header
// (filled in here from the control).
void SendCommandNotice(HWND control, UINT code);
LRESULT SendNotify(HWND control, NMHDR& header, UINT code);

}  // namespace ui

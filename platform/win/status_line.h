// The status line: a one-line text that long work shows while it runs (how far an open has got),
// and clears when it ends. There is no screen here; whoever shows it (zvxl on a terminal) sets the
// sink. Texts are Windows-1252.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace win {

// Shows `text` on the status line; an empty text clears it. Safe from any thread.
void SetStatusLine(std::string_view text);

// The text on the status line now.
std::string StatusLine();

// Receives every change of the status line (the empty text when it is cleared); an empty sink
// shows nothing. Answers the sink it replaces.
using StatusSink = std::function<void(std::string_view text)>;
StatusSink SetStatusSink(StatusSink sink);

}  // namespace win

// Text leaving the system for a person at a terminal. Inside, text is Windows-1252; a terminal
// reads UTF-8, and a control byte in a logged text must neither break the line nor steer the
// terminal.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace win {

// The Windows-1252 text as UTF-8 on one line: line breaks and tabs become \n, \r and \t, other
// control bytes and the bytes 1252 leaves undefined become \xHH. Nothing else is escaped, so a
// path keeps its backslashes and a "%s" stays as it is.
std::string TerminalText(std::string_view windows1252);

// Text that is UTF-8 already (a path as the person typed it) on one line: control bytes are
// escaped as above; other characters pass unchanged when the text is well-formed UTF-8, but for
// the C1 controls and the bidirectional marks, embeddings, overrides and isolates, whose bytes
// become \xHH as every byte above 127 of text that is not well-formed.
std::string TerminalUtf8Text(std::string_view utf8);

// Writes the text to standard error as one line, through TerminalText.
void WriteDiagnosticLine(std::string_view windows1252);

// The same for text that is UTF-8 already (a message naming a path), through TerminalUtf8Text.
void WriteDiagnosticUtf8Line(std::string_view utf8);

// Receives each diagnostic line, made terminal text and ended by '\n', instead of standard
// error's stdio stream: zvxl writes them where its own errors go, which a stop signal does not
// leave waiting for a reader. An empty sink restores stdio. Answers the sink it replaces.
using DiagnosticSink = std::function<void(std::string_view line)>;
DiagnosticSink SetDiagnosticSink(DiagnosticSink sink);

}  // namespace win

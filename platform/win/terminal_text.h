// Text leaving the system for a person at a terminal. Inside, text is Windows-1252; a terminal
// reads UTF-8, and a control byte in a logged text must neither break the line nor steer the
// terminal.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace win {

// The Windows-1252 text as UTF-8 on one line: line breaks and tabs become \n, \r and \t, other
// control bytes and the bytes 1252 leaves undefined become \xHH. A backslash is written \x5C
// only where the text after it would read back as one of the escapes TypedText takes; nothing
// else is escaped, so a path keeps its backslashes and a "%s" stays as it is.
std::string TerminalText(std::string_view windows1252);

// Text a person typed (UTF-8) in the system's character set, so that what TerminalText showed
// types back as the same bytes: the escapes it writes for the bytes a code or a cached value of
// a query formula may hold and a terminal cannot show (\x7F, and \x81, \x8D, \x8F, \x90 and
// \x9D, which 1252 leaves undefined), and \x5C, stand for those bytes (hex digits in either
// case). Nothing, with `why` saying what is wrong in ASCII, when the text holds a character 1252
// lacks or is not well-formed UTF-8: no character is replaced by another.
std::optional<std::string> TypedText(std::string_view utf8, std::string& why);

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

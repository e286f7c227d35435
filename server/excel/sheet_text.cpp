/*
 * Fills the placeholders of a server string in one pass from left to right, copying everything
 * else a character at a time; inserted arguments are not scanned again.
 */
#include "server/excel/sheet_text.h"

namespace {

// The length of the placeholder at `at` ("%s", "%d", "%ld"), 0 when there is none.
std::size_t PlaceholderLength(std::string_view format, std::size_t at) {
  const std::string_view rest = format.substr(at);
  if (rest.starts_with("%s") || rest.starts_with("%d")) return 2;
  return rest.starts_with("%ld") ? 3 : 0;
}

}  // namespace

std::string FormatServerText(SERVER_STRING_ID id, std::initializer_list<std::string_view> args) {
  const std::string format = ServerString(id);
  std::string text;
  auto arg = args.begin();
  for (std::size_t at = 0; at < format.size();) {
    const std::size_t placeholder = PlaceholderLength(format, at);
    // Once the arguments run out, a leftover placeholder is copied into the text as it stands.
    if (placeholder != 0 && arg != args.end()) {
      text += *arg++;
      at += placeholder;
    } else {
      // The pair is consumed together, so "%%d" yields "%d" and takes no argument.
      const bool percent = format.compare(at, 2, "%%") == 0;
      text += format[at];
      at += percent ? 2 : 1;
    }
  }
  return text;
}

/*
 * Builds the text in one pass; inserted arguments are not scanned again, and a lone "%" is copied
 * as it stands.
 */
#include "server/automation/format_text.h"

std::string FormatText(std::string_view format, std::initializer_list<std::string_view> args) {
  std::string text;
  auto next = args.begin();
  for (std::size_t at = 0; at < format.size(); ++at) {
    if (format.compare(at, 2, "%s") == 0) {
      if (next != args.end()) text += *next++;
      ++at;
    } else {
      text += format[at];
    }
  }
  return text;
}

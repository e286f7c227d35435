// Context texts: the data server's own form of a cell's categories, carried by drill links and
// decoded by zvdsDecodeContext. Items are separated by one blank; each item is
// "[dimension code].[category code]", a "]" inside a code written twice. Codes, not IDs, so that
// the text can be decoded against another cube.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zvds {

struct ContextItem {
  std::string dimension;
  std::string category;
};

inline constexpr std::size_t kMaxContextBytes = 65535;

std::string EncodeContext(const std::vector<ContextItem>& items);

// False for a text that does not follow the form (or is longer than kMaxContextBytes).
bool ParseContext(std::string_view text, std::vector<ContextItem>& items);

}  // namespace zvds

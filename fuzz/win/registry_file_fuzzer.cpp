// Fuzz target of the registry file reader: any text is either refused with the line and the
// fault, leaving the tree alone, or read into a tree that formats (when it fits a file) to a text
// that reads back to the same tree.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "win/registry_file.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  win::RegistryTree tree;
  std::string problem;
  if (!win::ParseRegistryFile(text, tree, problem)) {
    Check(!problem.empty() && tree == win::RegistryTree());
    return 0;
  }
  const std::optional<std::string> written = win::FormatRegistryFile(tree);
  if (!written) return 0;
  win::RegistryTree again;
  Check(win::ParseRegistryFile(*written, again, problem));
  Check(again == tree);
  Check(win::FormatRegistryFile(again) == written);
  return 0;
}

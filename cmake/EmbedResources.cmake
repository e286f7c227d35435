# Writes OUTPUT, a C++ source defining `std::string_view NAMESPACE::ResourceText()` as the bytes
# of the files TEXTS joined in order. Bytes, not a string literal: resource texts are
# Windows-1252, which the compiler would read as UTF-8.
set(bytes "")
foreach(text IN LISTS TEXTS)
  file(READ "${text}" hex HEX)
  string(APPEND bytes "${hex}")
  # A text without a final line end still ends its last line.
  if(NOT hex MATCHES "0a$")
    string(APPEND bytes "0a")
  endif()
endforeach()
string(REGEX REPLACE "(..)" "'\\\\x\\1'," bytes "${bytes}")
file(WRITE "${OUTPUT}.new"
  "// Generated from the resource texts of the library; do not edit.\n"
  "#include <string_view>\n\n"
  "namespace ${NAMESPACE} {\n\n"
  "std::string_view ResourceText() {\n"
  "  static constexpr char kText[] = {\n    ${bytes}'\\0'};\n"
  "  return {kText, sizeof kText - 1};\n"
  "}\n\n"
  "}  // namespace ${NAMESPACE}\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")

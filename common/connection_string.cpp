/*
 * Splits connection strings at their last separator, so earlier separators stay in the server or
 * folder part.
 */
#include "common/connection_string.h"

bool IsRemoteConnectionString(std::string_view connection) {
  return connection.starts_with(kRemotePrefix);
}

bool ParseRemoteConnectionString(std::string_view connection, std::string& server,
                                 std::string& cube) {
  const std::size_t last = connection.rfind(';');
  if (last == std::string_view::npos) {
    cube = connection;
    return false;
  }
  // ZVDSRemote;a;b;cube gives the server a;b. The server is read from connection after this
  // assignment, so cube must not be the string that connection views.
  cube = connection.substr(last + 1);
  std::string_view before = connection.substr(0, last);
  if (before.starts_with(kRemotePrefix)) before.remove_prefix(kRemotePrefix.size());
  server = before;
  return !server.empty() && !cube.empty();
}

bool ParseLocalConnectionString(std::string_view path, std::string& folder, std::string& file) {
  const std::size_t last = path.find_last_of("\\/:");
  // Without a separator the whole path becomes the file and the answer is false.
  const std::size_t split = last == std::string_view::npos ? 0 : last + 1;
  folder = path.substr(0, split);
  file = path.substr(split);
  return !folder.empty() && !file.empty();
}

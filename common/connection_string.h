// Connection strings that name a cube: the path of a local cube file, or
// "ZVDSRemote;<server>;<cube>" for a cube on a data server.
#pragma once

#include <string>
#include <string_view>

// The remote prefix, compared exactly (case included).
inline constexpr std::string_view kRemotePrefix = "ZVDSRemote;";

bool IsRemoteConnectionString(std::string_view connection);

// The cube is the text after the last ";", the server the text before it without a leading
// remote prefix. True when both are non-empty. Without ";" the whole text becomes the cube,
// `server` is left unchanged and the answer is false.
bool ParseRemoteConnectionString(std::string_view connection, std::string& server,
                                 std::string& cube);

// The folder is everything up to and including the last "\", "/" or ":", the file the rest. True
// when both are non-empty.
bool ParseLocalConnectionString(std::string_view path, std::string& folder, std::string& file);

// The account a cluster server is reached with. Its name and password live in the credentials
// file of the home folder, one section per server:
//   [server name]
//   User=reader
//   Password=...
// The file must be a regular file of the user, readable by nobody else; any other file is refused
// rather than read, and its contents never appear in a message or a log.
#pragma once

#include <cstdint>
#include <string>

#include "zvds/cluster/cluster_client.h"

namespace zvds {

inline constexpr char kCredentialsFile[] = "zvds-credentials.ini";

// Fills `account` for `server` (Windows-1252): ZVDS_OK with an empty account when the file or the
// server's section is missing, ZVDS_E_ACCESS_DENIED with the explanation (UTF-8) when the file may
// not be trusted.
std::uint16_t ReadClusterAccount(const std::string& server, ClusterAccount& account,
                                 std::string& explanation);

}  // namespace zvds

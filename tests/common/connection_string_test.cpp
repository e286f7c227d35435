/*
 * Checks how a connection text is told apart as remote or local and cut into its two parts. The
 * tables pin both the answer and what the output strings hold when the split fails, since they are
 * written even then.
 */
#include "common/connection_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConnectionString, RemoteStrings) {
  struct Case {
    const char* connection;
    bool remote;
    bool split;
    const char* server;
    const char* cube;
  };
  // The last semicolon sets off the cube and a leading "ZVDSRemote;" is dropped from the rest, so
  // "ZVDSRemote;a;b;Sales" gives "a;b" and "Sales". With a single semicolon there is no such
  // prefix left to drop, and "ZVDSRemote" itself becomes the server.
  const Case cases[] = {
      {"ZVDSRemote;srv;Sales", true, true, "srv", "Sales"},
      {"ZVDSRemote;;Sales", true, false, "", "Sales"},
      {"ZVDSRemote;srv;", true, false, "srv", ""},
      {"ZVDSRemote;Sales", true, true, "ZVDSRemote", "Sales"},
      {"ZVDSRemote;a;b;Sales", true, true, "a;b", "Sales"},
      {"zvdsremote;srv;Sales", false, true, "zvdsremote;srv", "Sales"},
      {"ZVDSRemote", false, false, "unchanged", "ZVDSRemote"},
      {"c:\\cubes\\sales.mdc", false, false, "unchanged", "c:\\cubes\\sales.mdc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsRemoteConnectionString(c.connection), c.remote) << c.connection;
    // Without a semicolon the server keeps this marker, while the cube takes the whole text.
    std::string server = "unchanged";
    std::string cube = "unchanged";
    EXPECT_EQ(ParseRemoteConnectionString(c.connection, server, cube), c.split) << c.connection;
    EXPECT_EQ(server, c.server) << c.connection;
    EXPECT_EQ(cube, c.cube) << c.connection;
  }
}

TEST(ConnectionString, LocalPaths) {
  struct Case {
    const char* path;
    bool split;
    const char* folder;
    const char* file;
  };
  // The folder keeps its closing separator, so folder and file joined give the path again. A colon
  // also ends a folder, as in "c:sales.mdc".
  const Case cases[] = {
      {"c:\\cubes\\sales.mdc", true, "c:\\cubes\\", "sales.mdc"},
      {"/home/u/cubes/sales.mdc", true, "/home/u/cubes/", "sales.mdc"},
      {"c:sales.mdc", true, "c:", "sales.mdc"},
      {"sales.mdc", false, "", "sales.mdc"},
      {"c:\\cubes\\", false, "c:\\cubes\\", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string folder = "old";
    std::string file = "old";
    EXPECT_EQ(ParseLocalConnectionString(c.path, folder, file), c.split) << c.path;
    EXPECT_EQ(folder, c.folder) << c.path;
    EXPECT_EQ(file, c.file) << c.path;
  }
}

}  // namespace

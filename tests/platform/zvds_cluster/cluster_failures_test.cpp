// A cluster that fails gives the data server's clear status, in bounded time, never a hang: a
// node that is down, one that cuts its answer or never answers, a stopped shard, refused
// credentials. zvxl reports the failure and goes on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>

#include "cluster_fixture.h"

namespace zvds_cluster_test {
namespace {

using Behaviour = FakeNode::Behaviour;

// A loopback port nobody listens on.
std::string DeadUrl() {
  // The node binds port 0, so the system picks a free port, and its destructor closes the listener
  // as this function returns. The URL string is built before that, so callers get a well-formed
  // address where connecting is refused for as long as nothing else takes the port.
  FakeNode node({Behaviour::kCount});
  return node.url();
}

// Returns only the status of the read and drops the cell's value, so a test can tell a failed read
// from a good one but would not notice a wrong number.
std::uint16_t QueryOneCell(std::uint16_t connection) {
  const std::uint8_t expression[] = {27, 1};  // the cube's default cell
  ZVDS_RESULT result{};
  const std::uint32_t context[] = {0};
  return zvdsXQuery(connection, context, expression, 1, 0, &result, nullptr, nullptr, 0);
}

class ClusterFailures : public ::testing::Test {
protected:
  // UseCluster comes first because the load looks up the server "Cluster" in the servers file it
  // writes. Tests that rewrite that file go through UseCluster again, which keeps the "Cluster"
  // entry for the tests after them.
  static void SetUpTestSuite() {
    UseCluster();
    LoadIntoCluster(SamplePath("sales.mdc"), "sales.mdc");
  }
};

TEST_F(ClusterFailures, AnAddressThatIsDownGivesWayToTheNextAndAllDownIsAClearStatus) {
  const std::string dead = DeadUrl();
  // "Failover" lists the dead address first, so its open succeeds only by moving on to shard 1.
  // "Down" has nothing else to try, and its limit is 2 seconds instead of the default 20.
  UseCluster(ClusterEntry("Failover", dead + ", " + ShardUrl(1)) + ClusterEntry("Down", dead, 2));
  Session session;
  OpenCube cube(session, "ZVDSRemote;Failover;sales.mdc");
  ASSERT_NE(cube.connection, 0) << Explanation(0);
  EXPECT_EQ(QueryOneCell(cube.connection), ZVDS_OK) << Explanation(cube.connection);
  OpenCube down(session, "ZVDSRemote;Down;sales.mdc");
  EXPECT_EQ(down.connection, 0);
  // A failed open yields no connection, so its status and explanation are read under connection 0.
  EXPECT_EQ(zvdsGetError(0), ZVDS_E_READ_FAILED);
  EXPECT_THAT(Explanation(0), ::testing::HasSubstr("The cluster of server \"Down\""));
}

TEST_F(ClusterFailures, AnAnswerCutOffOrNeverGivenIsAClearStatusWithinTheTimeLimit) {
  // The order matters: the opening uses up the first two answers, the first query gets the cut one
  // and the second gets silence. Further requests would repeat the last behaviour.
  FakeNode node({Behaviour::kCount, Behaviour::kNoUnits, Behaviour::kCut, Behaviour::kSilent});
  UseCluster(ClusterEntry("Fake", node.url(), 1));
  Session session;
  OpenCube cube(session, "ZVDSRemote;Fake;sales.mdc");
  ASSERT_NE(cube.connection, 0) << Explanation(0);
  // The 16 is the count the fake node sends, not one taken from the cube file.
  EXPECT_EQ(cube.info.fact_count, 16u);
  EXPECT_EQ(QueryOneCell(cube.connection), ZVDS_E_READ_FAILED);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(QueryOneCell(cube.connection), ZVDS_E_READ_FAILED);
  // The entry's limit is 1 second; the bound of 5 leaves room for a slow machine and still catches
  // a hang.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_THAT(Explanation(cube.connection), ::testing::HasSubstr("gave no facts"));
}

TEST_F(ClusterFailures, CredentialsComeOnlyFromAPrivateFileAndAreNeverShown) {
  const std::string password_file =
      std::string(std::getenv("ZVDS_CLUSTER_FOLDER")) + "/zvds-password";
  std::string password;
  std::getline(std::ifstream(password_file), password);
  // An empty password would be a substring of every explanation, and the check below that it is
  // never shown would fail for no reason.
  ASSERT_FALSE(password.empty());
  Session session;
  struct Case {
    std::string credentials;
    mode_t mode;
    std::uint16_t status;
  };
  // The second case differs from the first only in its mode, so the denial comes from the file
  // being readable by others. The third password contains the real one, so the substring check
  // covers it too.
  const Case cases[] = {
      {"[Cluster]\nUser=zvds\nPassword=" + password + "\n", 0600, ZVDS_OK},
      {"[Cluster]\nUser=zvds\nPassword=" + password + "\n", 0644, ZVDS_E_ACCESS_DENIED},
      {"[Cluster]\nUser=zvds\nPassword=not-" + password + "\n", 0600, ZVDS_E_READ_FAILED},
  };
  for (const Case& c : cases) {
    WriteCredentials(c.credentials, c.mode);
    OpenCube cube(session, "ZVDSRemote;Cluster;sales.mdc");
    EXPECT_EQ(cube.connection == 0 ? zvdsGetError(0) : std::uint16_t{ZVDS_OK}, c.status)
        << Explanation(0);
    EXPECT_THAT(Explanation(0), ::testing::Not(::testing::HasSubstr(password)));
  }
  // The last case leaves a wrong password in the file, which would make later opens of "Cluster"
  // fail.
  std::filesystem::remove(Home() + "/zvds-credentials.ini");
}

// Stops a shard while a cube is open, then starts it again for the tests after it.
TEST_F(ClusterFailures, AShardStoppedWhileTheCubeIsOpenIsAClearStatus) {
  Session session;
  LoadIntoCluster(SamplePath("sales.mdc"), "sales.mdc");
  // The cube is opened before the kill, so the failure meets a query on a live connection and not
  // the opening.
  OpenCube cube(session, "ZVDSRemote;Cluster;sales.mdc");
  ASSERT_NE(cube.connection, 0) << Explanation(0);
  const std::string folder = std::getenv("ZVDS_CLUSTER_FOLDER");
  std::string pid;
  std::getline(std::ifstream(folder + "/shard2/server.pid"), pid);
  ASSERT_FALSE(pid.empty());
  ASSERT_EQ(::kill(std::stoi(pid), SIGKILL), 0);
  // Signal 0 delivers nothing and only asks whether the process still exists. The wait ends after
  // at most 100 × 50 ms, or 5 seconds.
  for (int i = 0; i < 100 && ::kill(std::stoi(pid), 0) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // From the kill onwards the checks are EXPECT and not ASSERT, so a failure here still reaches
  // the restart that later tests depend on.
  EXPECT_EQ(QueryOneCell(cube.connection), ZVDS_E_READ_FAILED);
  EXPECT_THAT(Explanation(cube.connection), ::testing::HasSubstr("The cluster of server"));
  const std::string start =
      std::string(std::getenv("ZVDS_CLUSTER_TOOL")) + " start '" + folder + "' >/dev/null";
  EXPECT_EQ(std::system(start.c_str()), 0);
  // The same connection must work again, without reopening the cube.
  EXPECT_EQ(QueryOneCell(cube.connection), ZVDS_OK) << Explanation(cube.connection);
}

// zvxl opens a cube of a node that answers the opening and then cuts its answers: the attach
// tells the data server's failure and fails, and zvxl ends at that line with a failing status.
TEST(ZvxlOnAFailingCluster, ReportsTheFailureAndFailsTheAttach) {
  FakeNode node({Behaviour::kCount, Behaviour::kNoUnits, Behaviour::kCut});
  UseCluster(ClusterEntry("Fake", node.url(), 2));
  // Only the metadata file is copied; the facts are asked of the fake node, so nothing is loaded
  // into the real cluster.
  std::filesystem::copy_file(SamplePath("sales.mdc"), CubeFolder() + "/sales.mdc",
                             std::filesystem::copy_options::overwrite_existing);
  const std::string out = Home() + "/out.txt";
  // A hang is ended by timeout, which then exits with 124 and so fails the check for status 1.
  const std::string command = std::string("timeout 60 '") + ZVXL_PROGRAM +
                              "' -cmd 'sheet Later; open \"ZVDSRemote;Fake;sales.mdc\"; attach; "
                              "show' >'" +
                              out + "' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream file(out);
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << text;
  EXPECT_THAT(text, ::testing::HasSubstr("The cluster of server \"Fake\" gave no facts"));
  // Being the last output, this line also shows that the "show" after the failed attach printed
  // nothing.
  EXPECT_THAT(
      text,
      ::testing::EndsWith(
          "error: line 1: attach: could not lay out a crosstab of ZVDSRemote;Fake;sales.mdc\n"));
  // Two requests for the opening and at least one cut answer; a retry would add more.
  EXPECT_GE(node.requests(), 3);
}

}  // namespace
}  // namespace zvds_cluster_test

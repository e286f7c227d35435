#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "support/sanitizers.h"
#include "zvds/zvds.h"
#include "zvds/zvds_testing.h"
#include "zvds_fixture.h"

namespace {

using zvds_test::CopyOfSample;
using zvds_test::OpenCube;
using zvds_test::SamplePath;
using zvds_test::Session;

std::uint16_t OpenAnswering(const Session& session) {
  ZVDS_CUBE_INFO info{};
  ZVDS_OPEN_ANSWER answer{};
  return zvdsOpenEx(session.handle(), SamplePath("sales.mdc").c_str(), 0, 0, nullptr, nullptr, 0,
                    0, 0, &info, &answer);
}

// No C++ exception leaves a C function of the data server: out of memory anywhere in a call is
// its status, recorded like any other failure.
TEST(CallBoundary, OutOfMemoryInsideACallIsAnsweredAsAStatus) {
  Session session;
  OpenCube cube(session, SamplePath("sales.mdc"));
  ASSERT_NE(cube.connection, 0);
  const std::uint16_t connection = cube.connection;
  ZVDS_STATUS_RECORD status{};
  ZVDS_VERSION version{};
  const std::string packed = CopyOfSample("sales-packed.mdc", "packed.mdc");
  const struct {
    const char* call;
    std::function<std::uint16_t()> run;
    std::uint16_t answer;
  } cases[] = {
      {"zvdsGetStatus", [&] { return zvdsGetStatus(connection, &status); }, ZVDS_E_NO_MEMORY},
      {"zvdsGetVersionInfo", [&] { return zvdsGetVersionInfo(&version); }, ZVDS_E_NO_MEMORY},
      {"zvdsUnpackMDC", [&] { return zvdsUnpackMDC(packed.c_str()); }, ZVDS_E_NO_MEMORY},
      {"zvdsOpenEx", [&] { return OpenAnswering(session); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    zvds::testing::RunOutOfMemoryInNextCall();
    EXPECT_EQ(c.run(), c.answer);
    EXPECT_EQ(zvdsGetError(0), ZVDS_E_NO_MEMORY);
  }
  EXPECT_EQ(zvdsGetStatus(connection, &status), ZVDS_OK);
}

// The address space the process takes now: after other tests of the same process it holds their
// threads' stacks and mapped images.
rlim_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  statm >> pages;
  return pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

[[noreturn]] void UnpackWithLittleMemory(const std::string& path) {
  const rlim_t bytes = AddressSpaceInUse() + (rlim_t{512} << 20);
  const rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_AS, &limit);
  // Without exit handlers: the engine would wait for worker threads the fork did not copy.
  std::_Exit(zvdsUnpackMDC(path.c_str()) == ZVDS_E_CORRUPT_CUBE ? 0 : 1);
}

// A packed file whose header claims far more than its data can hold is refused before anything
// of that size is allocated: with 512 MiB of address space left the claimed 1.5 GiB would not fit.
TEST(CallBoundary, ClaimedUnpackedSizeIsBoundedByThePackedData) {
  if (zvtest::kAddressSanitizer)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
  const std::string path = std::string(std::getenv("ZVXL_HOME")) + "/huge.mdc";
  std::string header("ZVDSPACK\x01\0\0\0\0\0\0\0", 16);
  const std::uint64_t claimed = std::uint64_t{3} << 29;
  for (int i = 0; i < 8; ++i) header += static_cast<char>((claimed >> (8 * i)) & 0xFF);
  std::ofstream(path, std::ios::binary) << header << std::string(4096, 'x');
  EXPECT_EXIT(UnpackWithLittleMemory(path), ::testing::ExitedWithCode(0), "");
}

}  // namespace

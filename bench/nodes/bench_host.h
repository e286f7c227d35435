// What the node library's benchmarks share: a home folder of the run's own and a cube host with
// no window and no prompts.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "nodes/cube/zvds_cube.h"
#include "win/modal.h"

namespace nodes_bench {

[[noreturn]] inline void Fail(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  std::exit(1);
}

// A home folder of the run's own, so the library's log file stays out of the user's.
class ScratchHome {
public:
  ScratchHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zvxl-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) Fail("No home folder for the run could be made.");
    path_ = pattern;
    setenv("ZVXL_HOME", path_.c_str(), 1);
  }
  ~ScratchHome() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

private:
  std::string path_;
};

// The host of the cube: no window, no prompts; a message would mean a failure, so it is shown.
class BenchCube : public ZVDSCube {
public:
  using ZVDSCube::ZVDSCube;

  std::unique_ptr<ZVDSCube> CreateCube(const std::string& name) override {
    return std::make_unique<BenchCube>(name);
  }
  win::HWND GetParentWindow() override { return win::kNoWindow; }
  bool GetAutoLoad() override { return true; }
  void SetAutoLoad(bool) override {}
  std::string FindMissingCube(const std::string&, std::int32_t) override { return {}; }
  std::int32_t MessageBox(const std::string& text, std::uint32_t) override {
    std::fprintf(stderr, "%s\n", text.c_str());
    return win::IDOK;
  }
  bool GetSuppressZeros() override { return false; }
  bool GetSuppressMissing() override { return false; }
  bool GetSuppressDivByZero() override { return false; }
  bool GetSuppressOverflow() override { return false; }
};

template <class Call>
double Seconds(Call call) {
  const auto start = std::chrono::steady_clock::now();
  call();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times the data server and the node library's side once per pass, alternating which goes first;
// reports each side's time per pass (the library's under `name`) and the library's time over the
// data server's.
template <class Server, class Cube>
void Compare(benchmark::State& state, const char* name, Server server, Cube cube) {
  double server_seconds = 0;
  double cube_seconds = 0;
  bool cube_first = false;
  for (auto _ : state) {
    if (cube_first) cube_seconds += Seconds(cube);
    server_seconds += Seconds(server);
    if (!cube_first) cube_seconds += Seconds(cube);
    cube_first = !cube_first;
  }
  state.counters["server_ms"] =
      benchmark::Counter(server_seconds * 1e3, benchmark::Counter::kAvgIterations);
  state.counters[name] = benchmark::Counter(cube_seconds * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = cube_seconds / server_seconds;
}

}  // namespace nodes_bench

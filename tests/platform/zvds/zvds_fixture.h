// Shared helpers of the data server's tests: sample cube paths, a session, an open cube.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "zvds/zvds.h"

namespace zvds_test {

inline std::string SamplePath(const std::string& file) {
  return std::string(ZVDS_SAMPLES_DIR) + "/" + file;
}

inline const std::vector<std::string>& SampleCubes() {
  static const std::vector<std::string> cubes = {"sales.mdc", "sales-europe.cub", "wide.mdc",
                                                 "staff.mdc"};
  return cubes;
}

// A copy of a sample in a folder of the test's own, for tests that change or damage files.
inline std::string CopyOfSample(const std::string& file, const std::string& as) {
  const std::filesystem::path folder = std::filesystem::path(std::getenv("ZVXL_HOME")) / "cubes";
  std::filesystem::create_directories(folder);
  const std::filesystem::path target = folder / as;
  std::filesystem::copy_file(SamplePath(file), target,
                             std::filesystem::copy_options::overwrite_existing);
  return target.string();
}

inline std::string Explanation(std::uint16_t connection) {
  std::vector<char> buffer(4096);
  zvdsExplain(connection, buffer.data(), static_cast<std::uint16_t>(buffer.size()));
  return buffer.data();
}

// A data server session for the length of a test.
class Session {
public:
  Session() : handle_(zvdsInitialEx(0, answer_)) {}
  ~Session() {
    if (handle_) zvdsFinal(handle_);
  }
  std::uint32_t handle() const { return handle_; }
  const std::uint8_t* answer() const { return answer_; }

private:
  std::uint8_t answer_[ZVDS_INIT_ANSWER_SIZE] = {};
  std::uint32_t handle_;
};

// A cube opened as the node library opens it; closed, with its answer handed back, at the end.
class OpenCube {
public:
  OpenCube(const Session& session, const std::string& name) {
    connection = zvdsOpenEx(session.handle(), name.c_str(), 0, 0, nullptr, nullptr, 0, 0, 0,
                            &info, &answer);
  }
  ~OpenCube() {
    zvdsDestroyAllocatedObject(connection, ZVDS_OBJECT_OPEN_ANSWER, &answer);
    zvdsClose(connection);
  }

  std::uint16_t connection = 0;
  ZVDS_CUBE_INFO info{};
  ZVDS_OPEN_ANSWER answer{};
};

inline std::vector<std::uint8_t> Id(std::uint32_t id) {
  return {static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8),
          static_cast<std::uint8_t>(id >> 16), static_cast<std::uint8_t>(id >> 24)};
}

// The program "100 ID 150 ID 112 1 0" that lists a category's children.
inline std::vector<std::uint8_t> ChildrenProgram(std::uint32_t id) {
  std::vector<std::uint8_t> program{100};
  for (auto b : Id(id)) program.push_back(b);
  program.push_back(150);
  for (auto b : Id(id)) program.push_back(b);
  for (std::uint8_t b : {112, 1, 0}) program.push_back(b);
  return program;
}

inline std::vector<std::uint8_t> ParentsProgram(std::uint32_t id) {
  std::vector<std::uint8_t> program{103};
  for (auto b : Id(id)) program.push_back(b);
  program.push_back(1);
  program.push_back(0);
  return program;
}

}  // namespace zvds_test

// The test host of a cube: prompts go to the modal answers (scripted by the tests), the
// missing-cube dialog answers from a script of paths, and the preferences are plain fields. A
// data-server session lives as long as the fixture that opens cubes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "nodes/cube/zvds_cube.h"
#include "win/modal.h"
#include "zvds/zvds.h"
#include "zvds/zvds_testing.h"
#include "win/modal_testing.h"

namespace nodes_test {

inline std::string SamplePath(const std::string& file) {
  return std::string(ZVDS_SAMPLES_DIR) + "/" + file;
}

class TestCube : public ZVDSCube {
public:
  using ZVDSCube::ZVDSCube;

  std::unique_ptr<ZVDSCube> CreateCube(const std::string& name) override {
    auto cube = std::make_unique<TestCube>(name);
    cube->auto_load = auto_load;
    ++cubes_created;
    return cube;
  }
  win::HWND GetParentWindow() override { return win::MainWindow(); }
  bool GetAutoLoad() override { return auto_load; }
  void SetAutoLoad(bool on) override { auto_load = on; }
  // The missing-cube dialog: asked as a modal dialog; on OK the next scripted path.
  std::string FindMissingCube(const std::string& name, std::int32_t) override {
    missing_cube_asked.push_back(name);
    win::ModalRequest request;
    request.kind = win::ModalKind::Dialog;
    request.text = "FindMissingCube";
    if (win::AskModal(request) != win::IDOK || missing_cube_paths.empty()) {
      return {};
    }
    std::string path = missing_cube_paths.front();
    missing_cube_paths.pop_front();
    return path;
  }
  std::int32_t MessageBox(const std::string& text, std::uint32_t style) override {
    return win::MessageBox(win::kNoWindow, text, "", style);
  }
  bool GetSuppressZeros() override { return suppress_zeros; }
  bool GetSuppressMissing() override { return suppress_missing; }
  bool GetSuppressDivByZero() override { return suppress_div_by_zero; }
  bool GetSuppressOverflow() override { return suppress_overflow; }

  bool auto_load = true;
  bool suppress_zeros = true;
  bool suppress_missing = true;
  bool suppress_div_by_zero = true;
  bool suppress_overflow = true;
  std::deque<std::string> missing_cube_paths;
  std::vector<std::string> missing_cube_asked;
  int cubes_created = 0;
};

// A data-server session for the length of a test.
class DataServerSession {
public:
  DataServerSession() : handle_(zvdsInitialEx(0, answer_)) {}
  ~DataServerSession() {
    if (handle_) zvdsFinal(handle_);
  }
  DataServerSession(const DataServerSession&) = delete;
  DataServerSession& operator=(const DataServerSession&) = delete;
  std::uint32_t handle() const { return handle_; }

private:
  std::uint8_t answer_[ZVDS_INIT_ANSWER_SIZE] = {};
  std::uint32_t handle_;
};

// A fixture with a session, no injected data-server fault and the modal record cleared; Open()
// opens a cube of the samples.
class CubeTest : public ::testing::Test {
protected:
  CubeTest() {
    zvds::testing::ResetFaults();
    win::ClearAskedModals();
  }
  ~CubeTest() override { zvds::testing::ResetFaults(); }

  std::unique_ptr<TestCube> Open(const std::string& path) {
    auto cube = std::make_unique<TestCube>(path);
    std::uint16_t connection = 0;
    const std::uint16_t status = cube->Open(session_.handle(), connection, "", "");
    EXPECT_EQ(status, 0) << path;
    EXPECT_NE(connection, 0) << path;
    return cube;
  }
  std::unique_ptr<TestCube> OpenSample(const std::string& file) { return Open(SamplePath(file)); }

  DataServerSession session_;
};

// The sales cube, open for the length of a test.
class SalesCubeTest : public CubeTest {
protected:
  SalesCubeTest() : cube_(OpenSample("sales.mdc")) {}

  // The encoded context item of a category.
  std::string Item(const char* dimension_code, const char* category_code) {
    std::string item;
    EXPECT_EQ(cube_->EncodeQuery(dimension_code, category_code, item), 0);
    return item;
  }

  std::unique_ptr<TestCube> cube_;
};

}  // namespace nodes_test

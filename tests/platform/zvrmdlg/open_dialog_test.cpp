/*
 * Exercises the open dialog through its parameter blocks: a request of type 9 goes in and, on OK,
 * a block of type 11 comes out through a pointer. The caller must hand that answer back for
 * release, which the tests follow by counting live answers. A cancelled or refused request leaves
 * the pointer null and the count at zero.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/modal_testing.h"
#include "zvds/param_block.h"
#include "zvds/zvds.h"
#include "zvrmdlg/zvrmdlg.h"
#include "zvrmdlg/zvrmdlg_testing.h"

namespace {

// The type is a parameter so that a test can also build a well-formed block of the wrong type.
std::vector<std::uint8_t> Request(std::uint8_t type) {
  zvds::ParamBlockWriter block(type, 1);
  block.UserMark(2);
  block.String("/data/cubes");
  block.String("");
  block.String("Zorvane Enterprise Server");
  return block.Close();
}

TEST(OpenDialog, OkAnswersTheChoiceInAType11Block) {
  zvrmdlg::testing::SetOpenDialogChoice("/data/cubes/sales.mdc", true, false);
  const std::vector<std::uint8_t> request = Request(9);
  win::QueueModalAnswer(win::IDOK);
  const std::uint8_t* answer = nullptr;
  ASSERT_EQ(zvdsOpenDialog(7, request.data(), &answer), ZVDS_OK);
  EXPECT_EQ(zvrmdlg::testing::LastOpenDialogRequest(), request);

  zvds::ParamBlockReader reader;
  std::string explanation;
  ASSERT_TRUE(reader.Open(answer, 11, 1, explanation)) << explanation;
  // Each variable starts at a value other than the expected one, so a read that stores nothing is
  // noticed.
  std::uint8_t mark = 1;
  std::string location;
  bool first = false, second = true;
  EXPECT_TRUE(reader.ReadMark(mark) && reader.ReadString(location) && reader.ReadFlag(first) &&
              reader.ReadFlag(second));
  EXPECT_EQ(mark, 0);
  EXPECT_EQ(location, "/data/cubes/sales.mdc");
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_TRUE(reader.AtEnd());

  EXPECT_EQ(zvrmdlg::testing::LiveDialogAnswers(), 1u);
  zvdsReleaseDialogAnswer(answer);
  EXPECT_EQ(zvrmdlg::testing::LiveDialogAnswers(), 0u);
}

TEST(OpenDialog, CancelAndBadRequestsAnswerNothing) {
  const std::uint8_t* answer = nullptr;
  win::QueueModalAnswer(win::IDCANCEL);
  EXPECT_EQ(zvdsOpenDialog(0, Request(9).data(), &answer), ZVDS_E_CANCELLED);
  // Type 11 is the answer's type and is refused as a request. Only one button was queued, for the
  // cancelled call above.
  EXPECT_EQ(zvdsOpenDialog(0, Request(11).data(), &answer), ZVDS_E_BAD_PARAMETERS);
  std::vector<std::uint8_t> cut = Request(9);
  cut.back() = 0;  // no end mark where the length says
  EXPECT_EQ(zvdsOpenDialog(0, cut.data(), &answer), ZVDS_E_BAD_PARAMETERS);
  EXPECT_EQ(zvdsOpenDialog(0, Request(9).data(), nullptr), ZVDS_E_INVALID_ARGUMENT);
  EXPECT_EQ(answer, nullptr);
  EXPECT_EQ(zvrmdlg::testing::LiveDialogAnswers(), 0u);
}

}  // namespace

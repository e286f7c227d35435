// The data server's side of zvxl's end-to-end benchmark in a process of its own: opens the flat
// benchmark cube given, answers its default crosstab and closes it.
#include <cstdio>
#include <vector>

#include "flat_crosstab.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s CUBE\n", argv[0]);
    return 2;
  }
  std::uint8_t init_answer[ZVDS_INIT_ANSWER_SIZE] = {};
  const std::uint32_t handle = zvdsInitialEx(0, init_answer);
  std::vector<ZVDS_RESULT> results;
  const bool answered =
      flat_crosstab::Answer(handle, argv[1], flat_crosstab::Crosstab(), results);
  zvdsFinal(handle);
  if (!answered) std::fprintf(stderr, "The data server refused the crosstab of %s.\n", argv[1]);
  return answered ? 0 : 1;
}

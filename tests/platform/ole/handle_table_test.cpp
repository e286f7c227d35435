/*
 * Checks the table that gives each registered object a number and finds the object again by number
 * and type. Sheet and Node register through a member built with their own address, so a handle
 * lasts as long as its object. The tests share one table and its counter, so they compare handles
 * with each other rather than with fixed numbers.
 */
#include "ole/handle_table.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <set>

namespace {

struct Sheet {
  ole::HandleRegistration<Sheet> registration{this};
};
struct Node {
  ole::HandleRegistration<Node> registration{this};
};

ole::HandleTable& Table() { return ole::HandleTable::Instance(); }

TEST(HandleTable, HandlesArePositiveUniqueAndFindTheirObject) {
  std::vector<std::unique_ptr<Sheet>> sheets;
  std::set<ole::Handle> seen;
  for (int i = 0; i < 100; ++i) {
    sheets.push_back(std::make_unique<Sheet>());
    const ole::Handle h = sheets.back()->registration.handle();
    EXPECT_GT(h, 0);
    EXPECT_TRUE(seen.insert(h).second);
  }
  for (const auto& sheet : sheets)
    EXPECT_EQ(Table().Find<Sheet>(sheet->registration.handle()), sheet.get());
}

TEST(HandleTable, LookupIsCheckedByKind) {
  Sheet sheet;
  Node node;
  // The handle is live but belongs to another type, so Find gives null, while Contains asks about
  // the number alone.
  EXPECT_EQ(Table().Find<Node>(sheet.registration.handle()), nullptr);
  EXPECT_EQ(Table().Find<Sheet>(node.registration.handle()), nullptr);
  EXPECT_TRUE(Table().Contains(node.registration.handle()));
  EXPECT_EQ(Table().Find<Sheet>(ole::kNoHandle), nullptr);
  EXPECT_EQ(Table().Find<Sheet>(-5), nullptr);
}

TEST(HandleTable, HandleDiesWithItsObjectAndIsNotDealtAgainAtOnce) {
  auto sheet = std::make_unique<Sheet>();
  const ole::Handle gone = sheet->registration.handle();
  sheet.reset();
  EXPECT_EQ(Table().Find<Sheet>(gone), nullptr);
  EXPECT_FALSE(Table().Contains(gone));

  Sheet next;
  EXPECT_NE(next.registration.handle(), gone);
}

TEST(HandleTable, WrapAroundSkipsLiveHandlesAndNeverGivesZero) {
  Sheet first;  // holds a low handle
  // The next object takes the largest handle, so the one after it must wrap round to a positive
  // number not in use.
  Table().SetNextForTesting(std::numeric_limits<ole::Handle>::max());
  Sheet last;
  EXPECT_EQ(last.registration.handle(), std::numeric_limits<ole::Handle>::max());
  Sheet wrapped;
  EXPECT_GT(wrapped.registration.handle(), 0);
  EXPECT_NE(wrapped.registration.handle(), first.registration.handle());
  EXPECT_EQ(Table().Find<Sheet>(first.registration.handle()), &first);
}

}  // namespace

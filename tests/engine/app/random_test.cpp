// A seed lays out the same game on every machine and every build: the numbers a seed gives are
// pinned here, whatever standard library the build uses.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/app/services.h"

namespace {

TEST(Random, ASeedGivesTheSameNumbersEverywhere) {
  struct Case {
    uint32_t seed;
    int min, max;
    std::vector<int> draws;
  };
  const Case cases[] = {
      {1, 0, 6, {2, 5, 4, 5, 0, 0, 1, 5}},
      {3, 0, 6, {3, 0, 4, 5, 1, 0, 3, 3}},
      {7, 1, 10, {1, 3, 8, 3, 4, 9, 7, 5}},
      {42, -5, 5, {-2, 2, 4, -4, 2, 2, 0, 0}},
      {5, 0, 1000000007, {221993172, 55180121, 870732309, 831327845, 206719155, 363736897, 918610910, 979445004}},
      {9,
       INT_MIN,
       INT_MAX,
       {-2102926979, -582135461, 8051325, -3735052, -18153547, -2115086281, -1572690182, -789310571}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    hh::Random r(c.seed);
    std::vector<int> got;
    for (size_t i = 0; i < c.draws.size(); ++i) got.push_back(r.range(c.min, c.max));
    EXPECT_EQ(got, c.draws);
  }
  hh::Random r(7);
  EXPECT_EQ(r.range(4, 4), 4) << "an empty range gives its start";
  EXPECT_EQ(r.range(4, 2), 4);
  r.seed(7);
  const float expected[] = {0.0763082877f, 0.227339074f, 0.77991879f, 0.31897223f};
  for (float e : expected) EXPECT_EQ(r.value01(), e);
}

}  // namespace

// The order of a set's places the gather plan is built on: exactly the order of (north,
// east, number) as doubles compare, whatever the values and however many share a north.
#include "bootstrap/placeorder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace rb {
namespace {

std::vector<int> byComparison(const std::vector<double>& xy) {
  std::vector<int> order(xy.size() / 2);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&xy](int a, int b) {
    const double xa = xy[2 * a], xb = xy[2 * b], ya = xy[2 * a + 1], yb = xy[2 * b + 1];
    return xa < xb || (xa == xb && (ya < yb || (ya == yb && a < b)));
  });
  return order;
}

TEST(PlaceOrder, IsTheOrderOfNorthEastAndNumber) {
  const double inf = std::numeric_limits<double>::infinity();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double big = std::numeric_limits<double>::max();
  // Values from every part of the double range, +0 and -0 among them.
  const std::vector<double> odd = {0.0,  -0.0, tiny, -tiny, 1.0,  -1.0,   0.01, 4512345.67,
                                   -4e6, big,  -big, inf,   -inf, 1e-300, 2.5,  2.5};
  std::mt19937_64 g(20270102);
  struct Case {
    const char* what;
    int n;
    int norths;  // distinct norths drawn from; 0 scattered, -1 `odd` values, -2 ulps apart
  };
  const Case cases[] = {{"one location", 1, 0},
                        {"two", 2, 0},
                        {"scattered", 5000, 0},
                        {"a few norths", 5000, 7},
                        {"one north", 3000, 1},
                        {"odd values", 3000, -1},
                        {"a grid with repeats", 4000, 20},
                        {"norths a few doubles apart", 4000, -2}};
  for (const Case& c : cases) {
    std::vector<double> xy;
    for (int i = 0; i < c.n; ++i) {
      double x = 0.0, y = 0.0;
      if (c.norths == -2) {
        x = 4500000.0;
        for (int k = static_cast<int>(g() % 64); k > 0; --k) x = std::nextafter(x, 5e6);
        y = static_cast<double>(g() % 5);
      } else if (c.norths < 0) {
        x = odd[g() % odd.size()];
        y = odd[g() % odd.size()];
      } else if (c.norths == 0) {
        x = 4000000.0 + static_cast<double>(g() % 100000000) / 100.0;
        y = static_cast<double>(static_cast<long long>(g() % 100000000) - 50000000) / 100.0;
      } else {
        x = 100.0 * static_cast<double>(g() % static_cast<unsigned>(c.norths)) - 500.0;
        y = static_cast<double>(g() % 20);
      }
      xy.push_back(x);
      xy.push_back(y);
    }
    std::vector<int> order(static_cast<std::size_t>(c.n), -1);
    orderByPlace(xy.data(), c.n, order.data());
    EXPECT_EQ(order, byComparison(xy)) << c.what;
  }
}

}  // namespace
}  // namespace rb

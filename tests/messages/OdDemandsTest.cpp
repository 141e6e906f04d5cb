// The OD demands the message simulation keeps: those of the whole matrix other than 0, read with
// the whole matrix's failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/OdDemands.h"
#include "shell/FatalError.h"
#include "support/TestDirectory.h"

namespace qelt {
namespace {

// The problem a read reports, or "" when it reads the file.
template <typename Read>
std::string problemOf(Read&& read) {
  try {
    read();
  } catch (const FatalError& error) {
    return error.problem();
  }
  return "";
}

TEST(OdDemands, AreTheMatrixEntriesOtherThanZeroInItsOrderWithItsFailures) {
  const test::TestDirectory dir;
  // 3 x 3 after the leading number: zeros of both signs, a fraction, a negative demand.
  dir.write("odmatrix", " 1 \r\n 0  2.5  0 \r\n-0  0  7 \r\n-1  0  .4 \r\n");
  std::vector<int> rows;
  const std::vector<OdDemand> demands =
      readOdDemands(dir.file("odmatrix"), 3, [&](int origin) { rows.push_back(origin); });
  const std::vector<OdDemand> whole = odDemandsOf(loadOdMatrix(dir.file("odmatrix"), 3));
  ASSERT_EQ(demands.size(), 4u);
  ASSERT_EQ(whole.size(), demands.size());
  for (std::size_t k = 0; k < demands.size(); ++k) {
    EXPECT_EQ(demands[k].origin, whole[k].origin) << k;
    EXPECT_EQ(demands[k].destination, whole[k].destination) << k;
    EXPECT_EQ(demands[k].trips, whole[k].trips) << k;
  }
  EXPECT_EQ(demands[1].origin, 2);
  EXPECT_EQ(demands[1].destination, 3);
  EXPECT_EQ(demands[2].trips, -1.0f);
  EXPECT_EQ(rows, (std::vector<int>{1, 2, 3})) << "every row in order";

  for (const std::string broken :
       {" 1 \r\n 0  2.5  0 \r\n-0  0 \r\n", " 1 \r\n 0  2x5  0 \r\n", ""}) {
    dir.write("odmatrix", broken);
    const std::string problem = problemOf([&] { readOdDemands(dir.file("odmatrix"), 3); });
    EXPECT_NE(problem, "") << broken;
    EXPECT_EQ(problem, problemOf([&] { loadOdMatrix(dir.file("odmatrix"), 3); })) << broken;
  }
}

}  // namespace
}  // namespace qelt

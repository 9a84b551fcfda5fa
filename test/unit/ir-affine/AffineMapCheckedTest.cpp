// Diagnostics of AffineMap::getChecked

#include "AffineTestSupport.h"

#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/Location.h"

#include <gtest/gtest.h>

using namespace zolm;
using namespace zolm::test;

namespace {

using AffineMapCheckedTest = AffineTest;

// Runs the checked factory on bad parameters, expecting a null map and one diagnostic per row,
// then on good ones, expecting the unchecked result and silence. In the second row both results
// are out of range, and only s2 from the earlier one is reported.
TEST_F(AffineMapCheckedTest, ReportsTheFirstBadResult) {
  struct Row {
    unsigned dims, symbols;
    std::vector<AffineExpr> results;
    const char *message;
  };
  const Row rows[] = {
      {1, 0, {d0, d1 + 2}, "affine map uses d1 beyond its dimension count 1"},
      {2, 1, {d0 + s2, d3}, "affine map uses s2 beyond its symbol count 1"},
      {2, 0, {d0, AffineExpr()}, "affine map result is null"},
  };
  for (const Row &row : rows) {
    // A new handler per row keeps the count of one independent of earlier rows.
    CapturingDiagnosticHandler handler(&ctx);
    // The zolm:: qualifier is needed because the lambda's own name hides the function.
    auto emitError = [&] { return zolm::emitError(UnknownLoc::get(&ctx)); };
    EXPECT_FALSE(AffineMap::getChecked(emitError, row.dims, row.symbols, row.results, &ctx));
    ASSERT_EQ(handler.size(), 1u);
    EXPECT_EQ(handler.getRecords()[0].message, row.message);
  }

  CapturingDiagnosticHandler handler(&ctx);
  auto emitError = [&] { return zolm::emitError(UnknownLoc::get(&ctx)); };
  EXPECT_EQ(AffineMap::getChecked(emitError, 2, 1, {d1 + s0}, &ctx), map(2, 1, {d1 + s0}));
  EXPECT_TRUE(handler.empty());
}

} // namespace

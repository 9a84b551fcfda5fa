// Canonicalization over generated IR, against verification and against
// itself at a tenth of the size.
//
//   Quiescent (N = 10^4, 10^5, 10^6): IR where nothing folds, no pattern
//   applies and nothing is dead, though every op has a fold or patterns to
//   try. Counters: nanoseconds per op of verify and of canonicalize, and
//   `canonicalize_over_verify` (limit 3).
//   FoldChain/<width>: a chain of additions of <width>-bit integers, each of
//   which folds once the one before it has; `chain_1e6_over_1e5` compares
//   10^6 ops with 10^5 (limit 12). At 8 bits the values wrap, so the
//   context's attribute table stays small and the ratio is the driver's; at
//   64 bits every fold uniques a new attribute, and that table's growth
//   shows in the ratio too.
//
// Pattern collection happens once, outside the timings.

#include "TestDialect.h"
#include "TestOps.h"
#include "TestRewriteDialect.h"

#include "zolm/IR/Builders.h"
#include "zolm/IR/DialectRegistry.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/Verifier.h"
#include "zolm/IR/ZolmContext.h"
#include "zolm/Rewrite/Canonicalizer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

using namespace zolm;
using test::rewrite::AddOp;

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// A context with the test dialects and their canonicalization patterns.
struct Setup {
  Setup() {
    context.getOrLoadDialect<test::TestDialect>();
    context.getOrLoadDialect<test::TestRewriteDialect>();
    RewritePatternSet set(&context);
    populateCanonicalizationPatterns(&context, set);
    patterns = FrozenRewritePatternSet(std::move(set));
  }
  ZolmContext context;
  FrozenRewritePatternSet patterns;
};

/// A detached test.isolated op with one block, an i64 argument when asked.
Operation *makeIsolated(ZolmContext &context, bool withArgument, Block *&body) {
  Builder builder(&context);
  OperationState state(builder.getUnknownLoc(), "test.isolated");
  state.addRegion();
  Operation *root = Operation::create(state);
  body = new Block();
  root->getRegion(0).push_back(body);
  if (withArgument)
    body->addArgument(builder.getI64Type(), builder.getUnknownLoc());
  return root;
}

/// N ops of which none folds, matches or dies: additions of the block
/// argument, forwards of additions, stores, and picks that already picked.
Operation *buildQuiescent(ZolmContext &context, int64_t numOps) {
  Block *body;
  Operation *root = makeIsolated(context, true, body);
  OpBuilder builder = OpBuilder::atBlockEnd(body);
  Location loc = builder.getUnknownLoc();
  Value arg = body->getArgument(0);
  Value last = arg;
  Type i64 = builder.getI64Type();
  NamedAttribute picked = builder.getNamedAttr("picked", builder.getStringAttr("done"));
  for (int64_t i = 0; i < numOps - 1; ++i) {
    switch (i % 8) {
    case 3:
      last = builder.create<test::rewrite::ForwardOp>(loc, TypeRange(i64), ValueRange(last))
                 ->getResult(0);
      break;
    case 5:
      builder.create<test::rewrite::StoreOp>(loc, TypeRange(), ValueRange(last));
      break;
    case 7:
      builder.create<test::rewrite::PickOp>(loc, TypeRange(), ValueRange(),
                                            quarn::ArrayRef<NamedAttribute>(picked));
      break;
    default:
      last = builder.create<AddOp>(loc, last, arg)->getResult(0);
      break;
    }
  }
  builder.create<test::rewrite::StoreOp>(loc, TypeRange(), ValueRange(last));
  return root;
}

/// 1, then N additions x_i = x_{i-1} + 1 of `width` bits: each folds once
/// its operand has.
Operation *buildChain(ZolmContext &context, int64_t numOps, unsigned width) {
  Block *body;
  Operation *root = makeIsolated(context, false, body);
  OpBuilder builder = OpBuilder::atBlockEnd(body);
  Location loc = builder.getUnknownLoc();
  Type type = builder.getIntegerType(width);
  Value one = test::ConstantOp::create(builder, loc, type, builder.getIntegerAttr(type, 1))->getResult(0);
  Value last = one;
  for (int64_t i = 0; i < numOps - 2; ++i)
    last = builder.create<AddOp>(loc, last, one)->getResult(0);
  builder.create<test::rewrite::StoreOp>(loc, TypeRange(), ValueRange(last));
  return root;
}

void Quiescent(benchmark::State &state) {
  int64_t numOps = state.range(0);
  Setup setup;
  Operation *root = buildQuiescent(setup.context, numOps);
  double verifySeconds = 0, canonicalizeSeconds = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    if (quarn::failed(verify(root)))
      std::abort();
    verifySeconds += secondsSince(start);
    start = std::chrono::steady_clock::now();
    if (quarn::failed(canonicalize(root, setup.patterns)))
      std::abort();
    canonicalizeSeconds += secondsSince(start);
    ++runs;
  }
  root->destroy();
  double perOp = 1e9 / double(numOps * runs);
  state.counters["verify_ns_per_op"] = verifySeconds * perOp;
  state.counters["canonicalize_ns_per_op"] = canonicalizeSeconds * perOp;
  state.counters["canonicalize_over_verify"] = canonicalizeSeconds / verifySeconds;
  state.counters["limit"] = 3;
}
BENCHMARK(Quiescent)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

double timeChain(int64_t numOps, unsigned width) {
  Setup setup;
  Operation *root = buildChain(setup.context, numOps, width);
  auto start = std::chrono::steady_clock::now();
  if (quarn::failed(canonicalize(root, setup.patterns)))
    std::abort();
  double seconds = secondsSince(start);
  // Everything folded into one constant and the store.
  Block &body = root->getRegion(0).front();
  if (body.getNumOperations() != 2)
    std::abort();
  root->destroy();
  return seconds;
}

void FoldChain(benchmark::State &state) {
  unsigned width = unsigned(state.range(0));
  double small = 0, large = 0;
  for (auto _ : state) {
    small += timeChain(100000, width);
    large += timeChain(1000000, width);
  }
  state.counters["chain_1e5_ns_per_op"] = small * 1e9 / 1e5 / double(state.iterations());
  state.counters["chain_1e6_ns_per_op"] = large * 1e9 / 1e6 / double(state.iterations());
  state.counters["chain_1e6_over_1e5"] = large / small;
  state.counters["limit"] = 12;
}
BENCHMARK(FoldChain)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();

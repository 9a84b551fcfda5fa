// Costs of the op-definition machinery
//
// Each figure is a ratio to a baseline measured in the same run:
//  - verify: verifying 10^6 simple ops against a plain walk that reads each
//    op's name, operands and results (target: at most 4x); the same for
//    rich ops, for scale;
//  - inherent: getInherentAttr by name on ops with 1 and with 4 properties
//    (the lookup must not grow with the number of properties);
//  - interface: interface lookup on kinds with 1 and with 6 interfaces.


#include "TestDialect.h"
#include "TestOps.h"

#include "zolm/IR/Block.h"
#include "zolm/IR/Builders.h"
#include "zolm/IR/Location.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/Region.h"
#include "zolm/IR/Verifier.h"
#include "zolm/IR/ZolmContext.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace zolm {
namespace test {
namespace {

using Clock = std::chrono::steady_clock;

/// A context and an unregistered container holding `count` ops: simple ones
/// (test.optional_operand: one vector operand, one result, a constraint on
/// each), or rich ones (test.prop_forms: four properties, a predicate, its
/// own verify and inferred result types).
struct Fixture {
  ZolmContext ctx;
  Operation *container = nullptr;

  Fixture(int64_t count, bool rich) {
    ctx.getOrLoadDialect<TestDialect>();
    OpBuilder builder(&ctx);
    Location loc = UnknownLoc::get(&ctx);
    OperationState state(loc, "test.container");
    Region *region = state.addRegion();
    Block *block = new Block();
    region->push_back(block);
    container = Operation::create(state);
    Type f32 = builder.getF32Type();
    VectorType vec = VectorType::get({4}, f32);
    Value source = block->addArgument(rich ? Type(f32) : Type(vec), loc);
    builder.setInsertionPointToEnd(&container->getRegion(0).front());
    for (int64_t i = 0; i < count; ++i) {
      if (rich) {
        source = PropFormsOp::create(builder, loc, source, ValueRange{}, uint64_t(i % 100)).getResult();
        continue;
      }
      OperationState simple(loc, "test.optional_operand");
      simple.addOperands(source);
      simple.addTypes(vec);
      source = builder.create(simple)->getResult(0);
    }
  }
  ~Fixture() { container->destroy(); }
  Block &body() { return container->getRegion(0).front(); }
};

/// Reads what a walk sees: each op's name, operands and results.
size_t plainWalk(Block &block) {
  size_t sink = 0;
  for (Operation &op : block) {
    sink += reinterpret_cast<uintptr_t>(op.getName().getAsOpaquePointer());
    for (Value operand : op.getOperands()) sink += reinterpret_cast<uintptr_t>(operand.getAsOpaquePointer());
    for (Value result : op.getResults()) sink += reinterpret_cast<uintptr_t>(result.getAsOpaquePointer());
  }
  return sink;
}

void BM_VerifyVersusWalk(benchmark::State &state) {
  Fixture fixture(state.range(0), state.range(1) != 0);
  double walkSeconds = 0, verifySeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(plainWalk(fixture.body()));
    auto t1 = Clock::now();
    bool ok = succeeded(verify(fixture.container));
    auto t2 = Clock::now();
    if (!ok) state.SkipWithError("verification failed");
    walkSeconds += std::chrono::duration<double>(t1 - t0).count();
    verifySeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["verify_over_walk"] = verifySeconds / walkSeconds;
  state.counters["ns_per_op_verify"] =
      1e9 * verifySeconds / double(state.iterations()) / double(state.range(0));
}
BENCHMARK(BM_VerifyVersusWalk)
    ->ArgNames({"ops", "rich"})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_InherentAttrLookup(benchmark::State &state) {
  ZolmContext ctx;
  ctx.getOrLoadDialect<TestDialect>();
  OpBuilder builder(&ctx);
  Location loc = UnknownLoc::get(&ctx);
  auto block = std::make_unique<Block>();
  builder.setInsertionPointToEnd(block.get());
  Type f32 = builder.getF32Type();
  // One property (test.constant) against four (test.prop_forms).
  Operation *one = ConstantOp::create(builder, loc, f32, builder.getF32FloatAttr(1.0f));
  Operation *four = PropFormsOp::create(builder, loc, one->getResult(0), ValueRange{}, uint64_t(1));
  constexpr int kLookups = 1 << 16;
  double oneSeconds = 0, fourSeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < kLookups; ++i) benchmark::DoNotOptimize(one->getInherentAttr("value"));
    auto t1 = Clock::now();
    for (int i = 0; i < kLookups; ++i) benchmark::DoNotOptimize(four->getInherentAttr("pos"));
    auto t2 = Clock::now();
    oneSeconds += std::chrono::duration<double>(t1 - t0).count();
    fourSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["four_over_one_property"] = fourSeconds / oneSeconds;
  state.counters["ns_per_lookup"] = 1e9 * fourSeconds / double(state.iterations()) / kLookups;
  four->erase();
  one->erase();
}
BENCHMARK(BM_InherentAttrLookup);

void BM_InterfaceLookup(benchmark::State &state) {
  ZolmContext ctx;
  ctx.getOrLoadDialect<TestDialect>();
  OpBuilder builder(&ctx);
  Location loc = UnknownLoc::get(&ctx);
  auto block = std::make_unique<Block>();
  builder.setInsertionPointToEnd(block.get());
  Type f32 = builder.getF32Type();
  Value source = block->addArgument(f32, loc);
  // test.view has one interface; test.segments six.
  OperationState view(loc, "test.view");
  view.addOperands(source);
  view.addTypes(f32);
  Operation *few = builder.create(view);
  Operation *many = SegmentsOp::create(builder, loc, TypeRange{}, block->addArgument(MemRefType::get({4}, f32), loc),
                                       ValueRange{block->addArgument(builder.getIndexType(), loc)}, source,
                                       AffineMap::getMinorIdentityMap(1, 1, &ctx));
  constexpr int kLookups = 1 << 16;
  double fewSeconds = 0, manySeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    for (int i = 0; i < kLookups; ++i) benchmark::DoNotOptimize(quarn::isa<ViewLikeOpInterface>(few));
    auto t1 = Clock::now();
    for (int i = 0; i < kLookups; ++i)
      benchmark::DoNotOptimize(quarn::isa<VectorTransferOpInterface>(many));
    auto t2 = Clock::now();
    fewSeconds += std::chrono::duration<double>(t1 - t0).count();
    manySeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["six_over_one_interface"] = manySeconds / fewSeconds;
  state.counters["ns_per_lookup"] = 1e9 * manySeconds / double(state.iterations()) / kLookups;
  many->erase();
  few->erase();
}
BENCHMARK(BM_InterfaceLookup);

} // namespace
} // namespace test
} // namespace zolm

BENCHMARK_MAIN();

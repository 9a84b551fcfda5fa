// Costs of the IR core against plain baselines
//
// Each benchmark times its subject and a baseline in the same run and
// reports the ratio (and the limit it must stay under) as counters:
//
//  OpCreateErase     create and erase 10^6 ops (one operand, one result, one
//                    property) through the builder, against new/delete of a
//                    128-byte object linked into an intrusive list; also the
//                    heap bytes allocated per op (limit 128) and still held
//                    per op while the ops live.
//  VectorTypeGet     10^6 VectorType::get over 1,000 shapes, against hashing
//                    the same shapes with XXH3 and probing an
//                    absl::flat_hash_set of 1,000 entries.
//  ReplaceAllUses    replacing a value with 10^6 uses, against 10^5 uses
//                    (both from cold caches).


#include "zolm/IR/Block.h"
#include "zolm/IR/Builders.h"
#include "zolm/IR/BuiltinAttributes.h"
#include "zolm/IR/BuiltinTypes.h"
#include "zolm/IR/Dialect.h"
#include "zolm/IR/OpFoldResult.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/Region.h"
#include "zolm/IR/ZolmContext.h"

#include <absl/container/flat_hash_set.h>
#include <benchmark/benchmark.h>
#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>


// Allocation counting


namespace {
// Running total of requested bytes. It never goes down, so the difference of two readings is what
// was allocated between them, even if some was freed again. Sizes are those passed to operator
// new, without the 16-byte header.
std::atomic<uint64_t> allocatedBytes{0};
// Goes down on delete as well. It is signed because a reading can be lower than an earlier one
// when more was freed than allocated in between.
std::atomic<int64_t> liveBytes{0};

/// Each block records its size in a 16-byte header so delete can account.
void *countedAlloc(size_t size) {
  // The size needs only sizeof(size_t) bytes, but moving the returned pointer by a full 16 keeps
  // the 16-byte alignment malloc gives on common 64-bit platforms.
  void *block = std::malloc(size + 16);
  if (!block)
    throw std::bad_alloc();
  *static_cast<size_t *>(block) = size;
  // Relaxed order is enough: the counters are plain totals and no other data is published through
  // them.
  allocatedBytes.fetch_add(size, std::memory_order_relaxed);
  liveBytes.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed);
  return static_cast<char *>(block) + 16;
}
void countedFree(void *pointer) {
  // Deleting null is legal and has no header to read.
  if (!pointer)
    return;
  // Steps back to the address malloc returned, the only one free accepts, and where the size is
  // stored.
  void *block = static_cast<char *>(pointer) - 16;
  liveBytes.fetch_sub(static_cast<int64_t>(*static_cast<size_t *>(block)),
                      std::memory_order_relaxed);
  std::free(block);
}
} // namespace

// These replace the global operators for the whole program, so allocations by the IR library
// through them count too. New and delete must be replaced together: a pointer from countedAlloc
// lies 16 bytes into its malloc block and cannot go straight to free.
void *operator new(size_t size) { return countedAlloc(size); }
void *operator new[](size_t size) { return countedAlloc(size); }
void operator delete(void *pointer) noexcept { countedFree(pointer); }
void operator delete[](void *pointer) noexcept { countedFree(pointer); }
// The sized forms ignore their size argument; the header already holds the number to subtract.
void operator delete(void *pointer, size_t) noexcept { countedFree(pointer); }
void operator delete[](void *pointer, size_t) noexcept { countedFree(pointer); }

using namespace zolm;

namespace {

using Clock = std::chrono::steady_clock;
double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}


// A registered op with one property


struct BenchProps {
  Attribute value;
};

/// The hook table of `bench.op`: one inherent attribute held as a property.
class BenchOpModel final : public OperationName::Impl {
public:
  BenchOpModel(ZolmContext *ctx, Dialect *dialect, TypeID id)
      : Impl(StringAttr::get(ctx, "bench.op"), dialect, id, detail::InterfaceMap()) {}
  // Views the untyped storage as BenchProps, which holds only once initProperties has constructed
  // one there.
  static BenchProps &props(OpaqueProperties p) { return *p.as<BenchProps>(); }

  quarn::LogicalResult foldHook(Operation *, quarn::ArrayRef<Attribute>,
                                quarn::SmallVectorImpl<OpFoldResult> &) override {
    return quarn::failure();
  }
  void getCanonicalizationPatterns(RewritePatternSet &, ZolmContext *) override {}
  bool hasTrait(TypeID) override { return false; }
  quarn::ParseResult parseAssembly(OpAsmParser &, OperationState &) override {
    return quarn::ParseResult(quarn::failure());
  }
  void printAssembly(Operation *, OpAsmPrinter &, quarn::StringRef) override {}
  quarn::LogicalResult verifyInvariants(Operation *) override { return quarn::success(); }
  quarn::LogicalResult verifyRegionInvariants(Operation *) override { return quarn::success(); }
  quarn::LogicalResult setPropertiesFromAttr(OperationName, OpaqueProperties, Attribute,
                                             quarn::function_ref<InFlightDiagnostic()>) override {
    return quarn::failure();
  }
  Attribute getPropertiesAsAttr(Operation *) override { return Attribute(); }
  // Must match the type that initProperties constructs, as the storage is requested by this size.
  int getOpPropertyByteSize() override { return sizeof(BenchProps); }
  void initProperties(OperationName, OpaqueProperties storage, OpaqueProperties init) override {
    // Constructs in raw memory, so plain assignment would be wrong here. With no init given, the
    // attribute starts out null.
    new (storage.get()) BenchProps(init ? props(init) : BenchProps());
  }
  void populateDefaultProperties(OperationName, OpaqueProperties) override {}
  void deleteProperties(OpaqueProperties storage) override { storage.as<BenchProps>()->~BenchProps(); }
  void copyProperties(OpaqueProperties lhs, OpaqueProperties rhs) override {
    // Assigns rather than constructs, so both sides must already be initialized.
    props(lhs) = props(rhs);
  }
  bool compareProperties(OpaqueProperties lhs, OpaqueProperties rhs) override {
    return props(lhs).value == props(rhs).value;
  }
  quarn::hash_code hashProperties(OpaqueProperties p) override {
    // Hashes the same single attribute that compareProperties looks at, because properties that
    // compare equal have to hash alike.
    return quarn::hash_combine(props(p).value.getAsOpaquePointer());
  }
  std::optional<Attribute> getInherentAttr(Operation *op, quarn::StringRef name) override {
    // nullopt says the op has no such inherent attribute, while a null Attribute says that `value`
    // exists but is unset.
    if (name != "value")
      return std::nullopt;
    return props(op->getPropertiesStorage()).value;
  }
  void setInherentAttr(Operation *op, StringAttr, Attribute value) override {
    props(op->getPropertiesStorage()).value = value;
  }
  void populateInherentAttrs(Operation *, NamedAttrList &) override {}
  quarn::LogicalResult verifyInherentAttrs(OperationName, NamedAttrList &,
                                           quarn::function_ref<InFlightDiagnostic()>) override {
    return quarn::success();
  }
};

// A non-owning handle around an Operation pointer; copying or dropping it leaves the op alone.
class BenchOp {
public:
  BenchOp(std::nullptr_t = nullptr) {}
  explicit BenchOp(Operation *op) : op(op) {}
  static quarn::StringRef getOperationName() { return "bench.op"; }
  // Matches because BenchDialect registers the model under this same TypeID.
  static bool classof(Operation *op) { return op->getName().getTypeID() == TypeID::get<BenchOp>(); }
  explicit operator bool() const { return op; }
  Operation *getOperation() const { return op; }
  static void build(OpBuilder &, OperationState &state, Type type, Value operand,
                    Attribute value) {
    state.addTypes(type);
    state.addOperands(operand);
    // The type given here must be the one BenchOpModel reads back through props.
    state.getOrAddProperties<BenchProps>().value = value;
  }

private:
  Operation *op = nullptr;
};

class BenchDialect : public Dialect {
public:
  explicit BenchDialect(ZolmContext *ctx) : Dialect("bench", ctx, TypeID::get<BenchDialect>()) {
    static const quarn::StringRef names[] = {"value"};
    RegisteredOperationName::insert(
        std::make_unique<BenchOpModel>(ctx, this, TypeID::get<BenchOp>()), names);
  }
  static quarn::StringRef getDialectNamespace() { return "bench"; }
};

/// A context with the bench dialect and a container block.
struct BenchIR {
  // Only `bench.op` is registered. The container, `bench.def` and `bench.user` are not, which is
  // why unregistered ops are allowed before any of them is created.
  BenchIR() {
    ctx.allowUnregisteredDialects();
    ctx.getOrLoadDialect<BenchDialect>();
    Location loc = UnknownLoc::get(&ctx);
    OperationState state(loc, "bench.container");
    state.addRegion();
    container = Operation::create(state);
    body = &container->getRegion(0).emplaceBlock();
  }
  // The container sits in no block, so it is destroyed by hand. The destructor body runs before
  // members are destroyed, so ctx is still alive at this point.
  ~BenchIR() { container->destroy(); }
  Value def(Type type) {
    OperationState state(UnknownLoc::get(&ctx), "bench.def");
    state.addTypes(type);
    Operation *op = Operation::create(state);
    body->push_back(op);
    return op->getResult(0);
  }

  ZolmContext ctx;
  Operation *container;
  Block *body;
};


// (1) Create and erase through the builder


struct BaselineNode {
  BaselineNode *prev = nullptr, *next = nullptr;
  // With 8-byte pointers this is 128 - 16 = 112 bytes, zeroed on construction.
  char payload[128 - 2 * sizeof(void *)] = {};
};
static_assert(sizeof(BaselineNode) == 128);

void OpCreateErase(benchmark::State &state) {
  constexpr size_t kOps = 1000000;
  BenchIR ir;
  OpBuilder builder(&ir.ctx);
  Location loc = UnknownLoc::get(&ir.ctx);
  Type i32 = IntegerType::get(&ir.ctx, 32);
  Value operand = ir.def(i32);
  Attribute value = IntegerAttr::get(i32, 1);
  builder.setInsertionPointToEnd(ir.body);
  // Both arrays are sized before the loop, so their memory is neither timed nor counted per op.
  std::vector<Operation *> ops(kOps);
  std::vector<BaselineNode *> nodes(kOps);

  double subjectSeconds = 0, baselineSeconds = 0;
  double bytesPerOp = 0, liveBytesPerOp = 0;
  for (auto _ : state) {
    // Baseline: allocate, link at the end, then unlink and delete.
    auto start = Clock::now();
    BaselineNode head;
    // The list is circular around a stack sentinel, so linking and unlinking need no null checks.
    head.prev = head.next = &head;
    for (size_t i = 0; i < kOps; ++i) {
      auto *node = new BaselineNode();
      node->prev = head.prev;
      node->next = &head;
      head.prev->next = node;
      head.prev = node;
      nodes[i] = node;
    }
    for (size_t i = 0; i < kOps; ++i) {
      BaselineNode *node = nodes[i];
      node->prev->next = node->next;
      node->next->prev = node->prev;
      delete node;
    }
    baselineSeconds += secondsSince(start);
    benchmark::DoNotOptimize(head.next);

    uint64_t allocatedBefore = allocatedBytes.load();
    int64_t liveBefore = liveBytes.load();
    start = Clock::now();
    for (size_t i = 0; i < kOps; ++i)
      ops[i] = builder.create<BenchOp>(loc, i32, operand, value).getOperation();
    // Creation is timed on its own so that reading the counters below stays out of the measured
    // time.
    double createSeconds = secondsSince(start);
    bytesPerOp = double(allocatedBytes.load() - allocatedBefore) / kOps;
    // Has to be read before the erase loop, while all the ops still exist. Both byte figures are
    // overwritten in each iteration, so the last one is reported.
    liveBytesPerOp = double(liveBytes.load() - liveBefore) / kOps;
    start = Clock::now();
    // No op here uses another's result, so they can be erased in creation order.
    for (size_t i = 0; i < kOps; ++i)
      ops[i]->erase();
    subjectSeconds += createSeconds + secondsSince(start);
  }
  state.counters["ratio"] = subjectSeconds / baselineSeconds;
  state.counters["ratio_limit"] = 3;
  state.counters["heap_bytes_per_op"] = bytesPerOp;
  state.counters["live_bytes_per_op"] = liveBytesPerOp;
  state.counters["bytes_limit"] = 128;
}
BENCHMARK(OpCreateErase)->Unit(benchmark::kMillisecond)->Iterations(5);


// (2) VectorType::get


std::vector<std::vector<int64_t>> makeShapes(size_t count) {
  std::vector<std::vector<int64_t>> shapes;
  uint64_t seed = 12345;
  while (shapes.size() < count) {
    // A linear congruential step in wrapping unsigned arithmetic. With the fixed seed, each run
    // gets the same shapes.
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    // The top four bits choose a rank from 1 to 4: top bits of 13 give 1 + 13 % 4 = 2.
    size_t rank = 1 + (seed >> 60) % 4;
    std::vector<int64_t> shape;
    // Each dimension takes its own bits, from shift 8 for the first to shift 32 for a fourth, and
    // lies in 1 to 64.
    for (size_t d = 0; d < rank; ++d)
      shape.push_back(1 + int64_t((seed >> (8 * d + 8)) % 64));
    // Duplicates are dropped and the loop draws again, so exactly `count` distinct shapes come
    // back. The linear search is outside the timings.
    if (std::find(shapes.begin(), shapes.end(), shape) == shapes.end())
      shapes.push_back(shape);
  }
  return shapes;
}

void VectorTypeGet(benchmark::State &state) {
  constexpr size_t kQueries = 1000000, kShapes = 1000;
  ZolmContext ctx;
  Type f32 = Float32Type::get(&ctx);
  std::vector<std::vector<int64_t>> shapes = makeShapes(kShapes);
  absl::flat_hash_set<uint64_t> baselineSet;
  for (const auto &shape : shapes) {
    // The set stores only the hashes, so a baseline query is one hash and one probe, with no shape
    // compared.
    baselineSet.insert(XXH3_64bits(shape.data(), shape.size() * sizeof(int64_t)));
    (void)VectorType::get(shape, f32); // first creation is not what is measured
  }

  double subjectSeconds = 0, baselineSeconds = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    size_t found = 0;
    for (size_t i = 0; i < kQueries; ++i) {
      // Cycling through the shapes asks for each one 1,000 times per pass.
      const std::vector<int64_t> &shape = shapes[i % kShapes];
      found += baselineSet.contains(XXH3_64bits(shape.data(), shape.size() * sizeof(int64_t)));
    }
    // Uses the count, so the compiler cannot drop the lookups.
    benchmark::DoNotOptimize(found);
    baselineSeconds += secondsSince(start);

    start = Clock::now();
    for (size_t i = 0; i < kQueries; ++i) {
      VectorType type = VectorType::get(shapes[i % kShapes], f32);
      benchmark::DoNotOptimize(type);
    }
    subjectSeconds += secondsSince(start);
  }
  state.counters["ratio"] = subjectSeconds / baselineSeconds;
  state.counters["ratio_limit"] = 3;
}
BENCHMARK(VectorTypeGet)->Unit(benchmark::kMillisecond)->Iterations(5);


// (3) Replacing all uses is linear


/// Pushes the working set out of the caches, so that both sizes start cold:
/// otherwise 10^5 uses stay cache resident between repetitions and 10^6 do
/// not, and the ratio would measure the cache instead of the algorithm.
void evictCaches() {
  // 128 MiB, static so that it is allocated and zeroed only on the first call.
  static std::vector<char> buffer(size_t(128) << 20);
  // One write per 64 bytes, a common cache-line size, touches every such line without visiting
  // every byte.
  for (size_t i = 0; i < buffer.size(); i += 64)
    buffer[i] = char(buffer[i] + 1);
  benchmark::ClobberMemory();
}

/// Seconds to replace `uses` uses of one value (best of the repetitions).
double timeReplaceAllUses(size_t uses, int repetitions) {
  constexpr size_t kOperandsPerOp = 100;
  BenchIR ir;
  Type i32 = IntegerType::get(&ir.ctx, 32);
  Value from = ir.def(i32), to = ir.def(i32);
  std::vector<Value> operands(kOperandsPerOp, from);
  // Integer division: 100,000 uses become 1,000 ops of 100 operands each. A count that is not a
  // multiple of 100 is rounded down.
  for (size_t i = 0; i < uses / kOperandsPerOp; ++i) {
    OperationState state(UnknownLoc::get(&ir.ctx), "bench.user");
    state.addOperands(operands);
    ir.body->push_back(Operation::create(state));
  }
  double best = 1e30;
  for (int r = 0; r < repetitions; ++r) {
    evictCaches();
    auto start = Clock::now();
    from.replaceAllUsesWith(to);
    // The minimum discards repetitions slowed by other activity on the machine.
    best = std::min(best, secondsSince(start));
    // All uses now belong to `to`. Swapping the handles makes the next repetition move them back;
    // without it `from` would have no uses left and the call would have nothing to do.
    std::swap(from, to);
  }
  return best;
}

void ReplaceAllUses(benchmark::State &state) {
  double small = 0, large = 0;
  for (auto _ : state) {
    // Building the IR and evicting caches count toward the time the library reports for this
    // benchmark, but not toward the ratio. Each iteration overwrites both figures.
    small = timeReplaceAllUses(100000, 10);
    large = timeReplaceAllUses(1000000, 10);
  }
  state.counters["ratio"] = large / small;
  // Ten times the uses should take about ten times as long, so 12 leaves some room for noise,
  // while quadratic behaviour would come out near 100.
  state.counters["ratio_limit"] = 12;
}
BENCHMARK(ReplaceAllUses)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// Expands to main, so it has to stay outside the unnamed namespace.
BENCHMARK_MAIN();

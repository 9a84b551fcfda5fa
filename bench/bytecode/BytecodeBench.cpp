// Over generated vector IR of N ops (N = 10^4, 10^5, 10^6) in one function,
// each run measures:
//
//   parse   the text parsed into a module (no verification);
//   write   the module written as bytecode;
//   read    the bytecode read back into a fresh context (no verification).
//
// Counters: nanoseconds per op of each, `read_over_parse` (limit 1/3) and
// `bytes_over_text` (bytecode size over text size, limit 1/2).
//
// The IR mixes arith ops on vectors with fast-math flags, dense vector
// constants and ops with properties (test.prop_forms), each with its own
// source location, as parsed text has.

#include "Registration.h"

#include "zolm/AsmParser/Parser.h"
#include "zolm/Bytecode/BytecodeReader.h"
#include "zolm/Bytecode/BytecodeWriter.h"
#include "zolm/IR/DialectRegistry.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/raw_ostream.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

using namespace zolm;

namespace {

std::string generateIR(int64_t numOps) {
  std::string text;
  text.reserve(size_t(numOps) * 80);
  text += "func.func @bench(%a: vector<4xf32>, %b: vector<4xf32>, %i: index) {\n";
  std::string last = "%a";
  for (int64_t i = 0; i < numOps; ++i) {
    std::string id = "%v" + std::to_string(i);
    switch (i % 4) {
    case 0:
      text += "  " + id + " = arith.addf " + last + ", %b : vector<4xf32>\n";
      break;
    case 1:
      text += "  " + id + " = arith.mulf " + last + ", %a fastmath<nnan,contract> : vector<4xf32>\n";
      break;
    case 2:
      text += "  " + id + " = arith.constant dense<[" + std::to_string(i % 13) +
              ".0, 1.0, 2.0, 3.0]> : vector<4xf32>\n";
      break;
    default:
      text += "  " + id + " = \"test.prop_forms\"(" + last + ", %i) <{pos = " +
              std::to_string(i % 7) + " : i64}> : (vector<4xf32>, index) -> vector<4xf32>\n";
      break;
    }
    last = id;
  }
  text += "  func.return\n}\n";
  return text;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Timings {
  double parse = 0, write = 0, read = 0;
  size_t bytes = 0;
};

Timings measure(const std::string &text) {
  Timings result;
  ZolmContext context(getAllDialectsRegistry());
  auto start = std::chrono::steady_clock::now();
  Operation *module =
      parseSourceStringAsModule(text, ParserConfig(&context, /*verifyAfterParse=*/false), "bench.zir");
  result.parse = secondsSince(start);
  if (!module) std::abort();

  std::string bytes;
  bytes.reserve(text.size() / 2);
  start = std::chrono::steady_clock::now();
  {
    quarn::raw_string_ostream os(bytes);
    if (failed(writeBytecodeToFile(module, os))) std::abort();
  }
  result.write = secondsSince(start);
  result.bytes = bytes.size();
  module->destroy();

  ZolmContext readContext(getAllDialectsRegistry());
  start = std::chrono::steady_clock::now();
  Operation *read = readBytecodeFile(bytes, &readContext, "bench.zbc");
  result.read = secondsSince(start);
  if (!read) std::abort();
  read->destroy();
  return result;
}

void Bytecode(benchmark::State &state) {
  int64_t numOps = state.range(0);
  std::string text = generateIR(numOps);
  Timings sum;
  int64_t runs = 0;
  for (auto _ : state) {
    Timings t = measure(text);
    sum.parse += t.parse;
    sum.write += t.write;
    sum.read += t.read;
    sum.bytes = t.bytes;
    ++runs;
  }
  double perOp = 1e9 / double(numOps * runs);
  state.counters["parse_ns_per_op"] = sum.parse * perOp;
  state.counters["write_ns_per_op"] = sum.write * perOp;
  state.counters["read_ns_per_op"] = sum.read * perOp;
  state.counters["read_over_parse"] = sum.read / sum.parse;
  state.counters["read_over_parse_limit"] = 1.0 / 3.0;
  state.counters["bytes_over_text"] = double(sum.bytes) / double(text.size());
  state.counters["bytes_over_text_limit"] = 0.5;
}
BENCHMARK(Bytecode)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

/// Reading alone, over and over, for profiles of the reader.
void BytecodeRead(benchmark::State &state) {
  int64_t numOps = state.range(0);
  std::string bytes;
  {
    ZolmContext context(getAllDialectsRegistry());
    Operation *module = parseSourceStringAsModule(generateIR(numOps), ParserConfig(&context, false));
    quarn::raw_string_ostream os(bytes);
    if (!module || failed(writeBytecodeToFile(module, os))) std::abort();
    module->destroy();
  }
  for (auto _ : state) {
    ZolmContext context(getAllDialectsRegistry());
    Operation *module = readBytecodeFile(bytes, &context);
    if (!module) std::abort();
    module->destroy();
  }
  state.counters["read_ns_per_op"] =
      benchmark::Counter(double(numOps), benchmark::Counter::kIsIterationInvariantRate |
                                             benchmark::Counter::kInvert);
}
BENCHMARK(BytecodeRead)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

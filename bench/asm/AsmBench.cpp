// Parse, verify and print against lexing
//
// Over generated IR of N ops (N = 10^4, 10^5, 10^6), each run measures:
//
//   lex           the buffer split into tokens (the baseline);
//   parse_verify  the buffer parsed into a module and verified;
//   verify        verification alone;
//   print         the module printed into a string.
//
// Counters: nanoseconds per op of each, `parse_verify_over_lex` (limit 4) and
// `print_over_parse_verify` (limit 1). `Linearity` compares 10^6 ops with
// 10^5 ops for parse, verify and print (limit 12 each).
//
// The IR mixes registered ops with properties (test.prop_forms, when the
// test dialect is built) and ops in the generic form with attributes.


#include "zolm/AsmParser/Lexer.h"
#include "zolm/AsmParser/Parser.h"
#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/DialectRegistry.h"
#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/Verifier.h"
#include "zolm/IR/ZolmContext.h"

#ifdef ZOLM_HAS_TEST_DIALECT
#include "TestDialect.h"
#endif

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

using namespace zolm;

namespace {

/// N ops in chains of index values.
std::string generateIR(int64_t numOps) {
  std::string text;
  text.reserve(size_t(numOps) * 72);
  int64_t last = -1;
  for (int64_t i = 0; i < numOps; ++i) {
    std::string id = "%v" + std::to_string(i);
    if (last < 0 || i % 64 == 0) {
      text += id + " = \"test.source\"() {seed = " + std::to_string(i) + " : i64} : () -> index\n";
    } else if (i % 4 == 3) {
      text += "\"test.sink\"(%v" + std::to_string(last) + ") {tag = \"s\", flag} : (index) -> ()\n";
      continue;
    } else {
#ifdef ZOLM_HAS_TEST_DIALECT
      text += id + " = \"test.prop_forms\"(%v" + std::to_string(last) + ") <{pos = " +
              std::to_string(i % 97) + " : i64}> : (index) -> index\n";
#else
      text += id + " = \"test.step\"(%v" + std::to_string(last) + ") {pos = " +
              std::to_string(i % 97) + " : i64} : (index) -> index\n";
#endif
    }
    last = i;
  }
  return text;
}

DialectRegistry makeRegistry() {
  DialectRegistry registry;
#ifdef ZOLM_HAS_TEST_DIALECT
  registry.insert<test::TestDialect>();
#endif
  return registry;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Timings {
  double lex = 0, parseVerify = 0, verify = 0, print = 0;
};

Timings measure(const std::string &text) {
  Timings result;
  auto start = std::chrono::steady_clock::now();
  Lexer lexer(text);
  size_t tokens = 0;
  while (!lexer.lexToken().isAny(Token::eof, Token::error))
    ++tokens;
  benchmark::DoNotOptimize(tokens);
  result.lex = secondsSince(start);

  DialectRegistry registry = makeRegistry();
  ZolmContext context(registry);
  context.allowUnregisteredDialects();
  start = std::chrono::steady_clock::now();
  Operation *module = parseSourceStringAsModule(text, ParserConfig(&context), "bench.zir");
  result.parseVerify = secondsSince(start);
  if (!module) {
    std::abort();
  }

  start = std::chrono::steady_clock::now();
  if (failed(verify(module)))
    std::abort();
  result.verify = secondsSince(start);

  // The output buffer is the caller's: allocate it, and fault its pages in,
  // outside the printer's time (a fresh mapping of tens of megabytes would
  // otherwise charge the kernel's first-touch cost to printing).
  std::string printed(text.size() + text.size() / 4, '\0');
  printed.clear();
  start = std::chrono::steady_clock::now();
  {
    quarn::raw_string_ostream os(printed);
    printOperation(module, os, OpPrintingFlags(), /*assumeVerified=*/true);
  }
  result.print = secondsSince(start);
  benchmark::DoNotOptimize(printed.data());
  module->destroy();
  return result;
}

void Asm(benchmark::State &state) {
  int64_t numOps = state.range(0);
  std::string text = generateIR(numOps);
  Timings sum;
  int64_t runs = 0;
  for (auto _ : state) {
    Timings t = measure(text);
    sum.lex += t.lex;
    sum.parseVerify += t.parseVerify;
    sum.verify += t.verify;
    sum.print += t.print;
    ++runs;
  }
  double perOp = 1e9 / double(numOps * runs);
  state.counters["lex_ns_per_op"] = sum.lex * perOp;
  state.counters["parse_verify_ns_per_op"] = sum.parseVerify * perOp;
  state.counters["verify_ns_per_op"] = sum.verify * perOp;
  state.counters["print_ns_per_op"] = sum.print * perOp;
  state.counters["parse_verify_over_lex"] = sum.parseVerify / sum.lex;
  state.counters["parse_verify_over_lex_limit"] = 4;
  state.counters["print_over_parse_verify"] = sum.print / sum.parseVerify;
  state.counters["print_over_parse_verify_limit"] = 1;
}
BENCHMARK(Asm)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void Linearity(benchmark::State &state) {
  std::string small = generateIR(100000);
  std::string large = generateIR(1000000);
  Timings smallSum, largeSum;
  for (auto _ : state) {
    Timings s = measure(small);
    Timings l = measure(large);
    smallSum.parseVerify += s.parseVerify;
    smallSum.verify += s.verify;
    smallSum.print += s.print;
    largeSum.parseVerify += l.parseVerify;
    largeSum.verify += l.verify;
    largeSum.print += l.print;
  }
  state.counters["parse_verify_1e6_over_1e5"] = largeSum.parseVerify / smallSum.parseVerify;
  state.counters["verify_1e6_over_1e5"] = largeSum.verify / smallSum.verify;
  state.counters["print_1e6_over_1e5"] = largeSum.print / smallSum.print;
  state.counters["limit"] = 12;
}
BENCHMARK(Linearity)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();

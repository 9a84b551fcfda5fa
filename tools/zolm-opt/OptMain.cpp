// The zolm-opt driver
//
// zolm-opt [options] [input|-]: reads text or bytecode, verifies it, runs the
// passes named on the command line in their order (verifying after each) and
// prints the result.


#include "OptMain.h"

#include "DiagnosticVerifier.h"
#include "PassRegistry.h"
#include "Registration.h"

#include "zolm/AsmParser/Parser.h"
#include "zolm/AsmParser/SplitInputFile.h"
#include "zolm/IR/Diagnostics.h"
#include "zolm/IR/DialectRegistry.h"
#include "zolm/IR/OpImplementation.h"
#include "zolm/IR/Operation.h"
#include "zolm/IR/Verifier.h"
#include "zolm/IR/ZolmContext.h"

#include "quarn/raw_ostream.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using namespace zolm;
using quarn::StringRef;

namespace {

// Turns a command line into one run over an input buffer. `zolmOptMain` registers the passes,
// parses the options, loads the input into the SourceMgr and opens the output, then hands the
// buffer, whole or split, to a `Driver`. For each chunk the `Driver` creates a new context,
// installs one diagnostic handler, reads the IR, runs the pipeline and prints the result. The
// `Driver` keeps references to the options, the SourceMgr and the buffer name, so these must
// outlive it.
struct Options {
  std::string inputFile = "-";
  std::string outputFile = "-";
  bool splitInputFile = false;
  bool verifyDiagnostics = false;
  bool printGeneric = false;
  bool printDebugInfo = false;
  bool emitBytecode = false;
  std::optional<int64_t> bytecodeVersion;
  bool allowUnregisteredDialects = false;
  bool showHelp = false;
  // Passes in command-line order, each with the text after its `=`; a pass named twice runs twice.
  // The pointers refer to entries of the pass registry.
  std::vector<std::pair<const PassInfo *, std::string>> passes;
};

void printHelp(quarn::raw_ostream &os) {
  os << "usage: zolm-opt [options] [input|-]\n\n"
        "Reads IR (text or bytecode), verifies it, runs the given passes in order and\n"
        "prints the result.\n\n"
        "options:\n"
        "  -o FILE                        write the output to FILE (default: stdout)\n"
        "  --split-input-file             handle each '// -----' case on its own\n"
        "  --verify-diagnostics           check the diagnostics against expected-* comments\n"
        "  --print-generic                print every op in the generic form\n"
        "  --print-debuginfo              print locations\n"
        "  --emit-bytecode                write bytecode instead of text\n"
        "  --emit-bytecode-version=N      the bytecode version to write\n"
        "  --allow-unregistered-dialect   accept ops of unknown dialects\n"
        "  --help                         show this text\n";
  std::vector<const PassInfo *> passes = getRegisteredPasses();
  if (!passes.empty()) {
    os << "\npasses:\n";
    for (const PassInfo *pass : passes) {
      std::string flag = "  --" + pass->argument;
      os << flag;
      // Pads the flag to 33 characters: "  --canonicalize" has 16 and gets 17 spaces. A longer
      // flag still gets the single space written below.
      for (size_t i = flag.size(); i < 33; ++i)
        os << ' ';
      os << ' ' << pass->description << '\n';
    }
  }
}

/// Parses the command line; false after reporting an error.
bool parseOptions(int argc, char **argv, Options &options) {
  quarn::raw_ostream &err = quarn::errs();
  bool haveInput = false;
  for (int i = 1; i < argc; ++i) {
    StringRef arg = argv[i];
    if (arg == "-" || !arg.starts_with("-")) {
      // A separate flag is needed because `inputFile` is "-" both by default and when "-" was
      // given explicitly.
      if (haveInput) {
        err << "zolm-opt: more than one input file given ('" << options.inputFile << "' and '"
            << arg << "')\n";
        return false;
      }
      options.inputFile = arg.str();
      haveInput = true;
      continue;
    }
    if (arg == "-o") {
      if (i + 1 == argc) {
        err << "zolm-opt: -o needs a file name\n";
        return false;
      }
      // Takes the next argument as it is, even when it starts with a dash.
      options.outputFile = argv[++i];
      continue;
    }
    if (arg.starts_with("-o=")) {
      options.outputFile = arg.drop_front(3).str();
      continue;
    }
    // One dash or two are equivalent. The split is at the first `=`, so
    // "--canonicalize=max-iterations=4" yields the name "canonicalize" and the value
    // "max-iterations=4".
    StringRef flag = arg.drop_front(arg.starts_with("--") ? 2 : 1);
    auto [name, value] = flag.split('=');
    bool hasValue = flag.contains('=');
    // These switches take no value. Written with `=`, such a name falls through to the pass lookup
    // and is normally rejected as unknown. Without `=`, it wins over a pass of the same name.
    if (!hasValue) {
      if (name == "split-input-file") {
        options.splitInputFile = true;
        continue;
      }
      if (name == "verify-diagnostics") {
        options.verifyDiagnostics = true;
        continue;
      }
      if (name == "print-generic") {
        options.printGeneric = true;
        continue;
      }
      if (name == "print-debuginfo") {
        options.printDebugInfo = true;
        continue;
      }
      if (name == "emit-bytecode") {
        options.emitBytecode = true;
        continue;
      }
      if (name == "allow-unregistered-dialect") {
        options.allowUnregisteredDialects = true;
        continue;
      }
      if (name == "help" || name == "h") {
        options.showHelp = true;
        continue;
      }
    }
    if (name == "emit-bytecode-version" && hasValue) {
      int64_t version = 0;
      // getAsInteger returns true on failure. Negative numbers are refused because -1 later stands
      // for "no version requested".
      if (value.getAsInteger(10, version) || version < 0) {
        err << "zolm-opt: invalid bytecode version '" << value << "'\n";
        return false;
      }
      options.bytecodeVersion = version;
      continue;
    }
    if (const PassInfo *pass = lookupPass(name)) {
      options.passes.push_back({pass, value.str()});
      continue;
    }
    err << "zolm-opt: unknown option '" << arg << "' (see --help)\n";
    return false;
  }
  return true;
}

/// The whole input, or nullopt after reporting why it cannot be read.
std::optional<std::string> readInput(const std::string &file) {
  if (file == "-") {
    std::string contents((std::istreambuf_iterator<char>(std::cin)),
                         std::istreambuf_iterator<char>());
    return contents;
  }
  // Binary mode keeps bytecode intact on platforms that translate line endings.
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    quarn::errs() << "zolm-opt: cannot open '" << file << "': " << std::strerror(errno) << '\n';
    return std::nullopt;
  }
  std::ostringstream contents;
  // An empty file makes this insertion set failbit on `contents`, but str() still yields an empty
  // string, so empty input is not an error here.
  contents << stream.rdbuf();
  return contents.str();
}

class Driver {
public:
  Driver(const Options &options, SourceMgr &sourceMgr, StringRef bufferName)
      : options(options), sourceMgr(sourceMgr), bufferName(bufferName) {
    // Filled once and shared by the contexts of all chunks.
    registerAllDialects(registry);
  }

  /// Reads, transforms and prints one chunk of the buffer.
  quarn::LogicalResult processChunk(StringRef chunk, StringRef buffer, bool isBytecode,
                                    quarn::raw_ostream &os);

private:
  quarn::LogicalResult runPipeline(Operation *root);

  const Options &options;
  SourceMgr &sourceMgr;
  StringRef bufferName;
  DialectRegistry registry;
};

// Stops at the first failing pass or verification; an empty pass list succeeds.
quarn::LogicalResult Driver::runPipeline(Operation *root) {
  for (const auto &[pass, passOptions] : options.passes) {
    if (failed(pass->run(root, passOptions)))
      return quarn::failure();
    // Checking here keeps broken IR from reaching the next pass or the printer, which is told to
    // assume verified IR.
    if (failed(zolm::verify(root)))
      return quarn::failure();
  }
  return quarn::success();
}

quarn::LogicalResult Driver::processChunk(StringRef chunk, StringRef buffer, bool isBytecode,
                                          quarn::raw_ostream &os) {
  // A context per chunk keeps one case's state out of the next. It is declared before the handlers
  // so that it is destroyed after them.
  ZolmContext context(registry);
  if (options.allowUnregisteredDialects)
    context.allowUnregisteredDialects();

  // Exactly one of the two is constructed, in place and before reading starts, so that parse
  // errors reach it too.
  std::optional<DiagnosticVerifier> verifier;
  std::optional<SourceMgrDiagnosticHandler> printer;
  if (options.verifyDiagnostics)
    verifier.emplace(sourceMgr, bufferName, chunk, &context, quarn::errs());
  else
    printer.emplace(sourceMgr, &context, quarn::errs());

  Operation *root = nullptr;
  if (isBytecode) {
    root = getBytecodeHooks().read(chunk, bufferName, &context);
    // Bytecode is verified explicitly here; IR that fails is destroyed and then treated like a
    // failed read.
    if (root && failed(zolm::verify(root))) {
      root->destroy();
      root = nullptr;
    }
  } else {
    root = parseSourceStringAsModule(chunk, ParserConfig(&context), bufferName, buffer);
  }

  quarn::LogicalResult result = quarn::success(root != nullptr);
  if (root) {
    result = runPipeline(root);
    if (succeeded(result)) {
      if (options.emitBytecode) {
        // -1 makes the write hook leave the version in its configuration untouched.
        int64_t version = options.bytecodeVersion.value_or(-1);
        result = getBytecodeHooks().write(root, os, version);
      } else {
        OpPrintingFlags flags;
        flags.printGenericOpForm(options.printGeneric).enableDebugInfo(options.printDebugInfo);
        printOperation(root, os, flags, /*assumeVerified=*/true);
        os << '\n';
      }
    }
    // Runs after a failed pipeline as well, and while the context still exists.
    root->destroy();
  }
  // With a verifier its verdict replaces `result`: a chunk that fails to parse succeeds if its
  // errors were all expected, and one that prints fine fails on an unmet expectation.
  if (verifier)
    return verifier->verify();
  return result;
}

} // namespace

int zolm::zolmOptMain(int argc, char **argv) {
  // Must come before parseOptions, which looks up pass flags in the registry.
  registerAllPasses();
  Options options;
  if (!parseOptions(argc, argv, options))
    return 1;
  if (options.showHelp) {
    printHelp(quarn::outs());
    return 0;
  }
  const BytecodeHooks &hooks = getBytecodeHooks();
  // Tested before any input is read or output opened. A version alone is enough to require the
  // write hook, though only --emit-bytecode selects bytecode output.
  if ((options.emitBytecode || options.bytecodeVersion) && !hooks.write) {
    quarn::errs() << "zolm-opt: bytecode output is not available in this build\n";
    return 1;
  }

  // The input is read completely before the output is opened, so an unreadable input leaves an
  // existing output file alone, and both may name the same file.
  std::optional<std::string> contents = readInput(options.inputFile);
  if (!contents)
    return 1;
  std::string bufferName = options.inputFile == "-" ? "<stdin>" : options.inputFile;
  SourceMgr sourceMgr;
  unsigned bufferId = sourceMgr.addBuffer(std::move(*contents), bufferName);
  StringRef buffer = sourceMgr.getBufferContents(bufferId);
  // Calling an empty std::function throws, so the hooks are tested first; without them the input
  // is taken as text.
  bool isBytecode = hooks.isBytecode && hooks.read && hooks.isBytecode(buffer);

  std::error_code error;
  quarn::raw_fd_ostream output(options.outputFile, error);
  if (error) {
    quarn::errs() << "zolm-opt: cannot write '" << options.outputFile << "': " << error.message()
                  << '\n';
    return 1;
  }

  Driver driver(options, sourceMgr, bufferName);
  auto processChunk = [&](StringRef chunk, quarn::raw_ostream &os) {
    return driver.processChunk(chunk, buffer, isBytecode, os);
  };
  // Bytecode is never split, since the separator is a text comment.
  quarn::LogicalResult result = options.splitInputFile && !isBytecode
                                    ? splitAndProcessBuffer(buffer, processChunk, output)
                                    : processChunk(buffer, output);
  // Flushing first brings out errors of writes still buffered, so has_error can see them.
  output.flush();
  if (output.has_error()) {
    quarn::errs() << "zolm-opt: error writing '" << options.outputFile << "'\n";
    return 1;
  }
  return succeeded(result) ? 0 : 1;
}

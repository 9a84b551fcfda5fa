// bytecode-roundtrip-corpus [--seeds DIR] PATH...
//
// Every IR test input under PATH (files or directories, `Inputs` excepted)
// that parses and verifies is round-tripped text -> bytecode -> text and must
// print identically (RoundTrip.h). Files whose RUN lines split their input
// are round-tripped case by case. With --seeds, the bytecode of every case is
// also written to DIR, as the seed corpus of the bytecode fuzzer.

#include "RoundTrip.h"
#include "Registration.h"

#include "zolm/AsmParser/SplitInputFile.h"
#include "zolm/IR/DialectRegistry.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path &path) {
  std::ifstream stream(path, std::ios::binary);
  std::ostringstream contents;
  contents << stream.rdbuf();
  return contents.str();
}

bool splitsInput(const std::string &text) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    if (line.find("RUN:") != std::string::npos &&
        line.find("--split-input-file") != std::string::npos)
      return true;
  return false;
}

void collect(const fs::path &path, std::vector<fs::path> &files) {
  if (!fs::is_directory(path)) {
    files.push_back(path);
    return;
  }
  for (auto it = fs::recursive_directory_iterator(path); it != fs::recursive_directory_iterator();
       ++it) {
    if (it->is_directory() && it->path().filename() == "Inputs") {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file() && it->path().extension() == ".zir") files.push_back(it->path());
  }
}

} // namespace

int main(int argc, char **argv) {
  std::vector<fs::path> files;
  std::string seeds;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--seeds" && i + 1 < argc) {
      seeds = argv[++i];
      continue;
    }
    collect(arg, files);
  }
  if (files.empty()) {
    std::cerr << "usage: bytecode-roundtrip-corpus [--seeds DIR] PATH...\n";
    return 2;
  }
  std::sort(files.begin(), files.end());
  if (!seeds.empty()) fs::create_directories(seeds);

  zolm::DialectRegistry registry;
  zolm::registerAllDialects(registry);
  unsigned passed = 0, skipped = 0, failed = 0;
  for (const fs::path &file : files) {
    std::string text = readFile(file);
    quarn::SmallVector<quarn::StringRef, 8> chunks;
    if (splitsInput(text)) chunks = zolm::splitInputBuffer(text);
    else chunks.push_back(text);
    for (size_t k = 0; k < chunks.size(); ++k) {
      zolm::test::RoundTripResult result = zolm::test::roundTripText(chunks[k], registry);
      switch (result.kind) {
      case zolm::test::RoundTripResult::Skipped:
        ++skipped;
        continue;
      case zolm::test::RoundTripResult::Failed:
        ++failed;
        std::cout << "FAIL: " << file.string() << " (case " << k + 1 << "): " << result.message
                  << "\n";
        break;
      case zolm::test::RoundTripResult::Passed:
        ++passed;
        break;
      }
      if (!seeds.empty() && !result.bytecode.empty()) {
        // Numbered, since IR test files in different directories share names.
        std::string name = std::to_string(passed + failed) + "-" + file.filename().string() + "." +
                           std::to_string(k + 1) + ".zbc";
        std::ofstream(fs::path(seeds) / name, std::ios::binary) << result.bytecode;
      }
    }
  }
  std::cout << passed << " cases round-tripped, " << failed << " failed, " << skipped
            << " skipped (they do not parse or verify)\n";
  return failed == 0 && passed > 0 ? 0 : 1;
}

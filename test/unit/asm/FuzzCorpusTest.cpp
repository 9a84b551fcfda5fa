// The fuzzer's seed corpus as a test
//
// Runs the parser fuzzer's entry on every case of every IR test, and on
// prefixes of each case (cut anywhere, they leave strings, lists and regions
// unterminated). Any crash, leak or sanitizer report fails the test.


#include "zolm/AsmParser/SplitInputFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

void runInput(const std::string &text) {
  // A heap copy of exactly the input size lets ASan catch reads past the end.
  std::vector<uint8_t> bytes(text.begin(), text.end());
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

TEST(FuzzCorpus, EveryIRTestCaseAndItsPrefixes) {
  std::vector<std::filesystem::path> files;
  for (const auto &entry : std::filesystem::recursive_directory_iterator(ZOLM_IR_TEST_DIR))
    if (entry.is_regular_file() && entry.path().extension() == ".zir")
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());

  for (const auto &path : files) {
    SCOPED_TRACE(path.string());
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream contents;
    contents << stream.rdbuf();
    std::string text = contents.str();
    for (quarn::StringRef chunk : zolm::splitInputBuffer(text)) {
      constexpr size_t kCuts = 8;
      for (size_t cut = 1; cut <= kCuts; ++cut)
        runInput(chunk.substr(0, chunk.size() * cut / kCuts).str());
    }
  }
}

TEST(FuzzCorpus, HostileInputs) {
  const std::string deep(100000, '[');
  const std::string inputs[] = {
      std::string("\"t.a\"() {x = ") + deep + "} : () -> ()",
      std::string(100000, '('),
      "\"t.a\"() ({" + std::string(3000, '{'),
      "#a = affine_map<(d0) -> (" + std::string(5000, '-') + "d0)>",
      "\"t.a\"() {x = 99999999999999999999999999999999999999999 : i64} : () -> ()",
      "\"t.a\"() {x = 1e99999 : f32} : () -> ()",
      "%0:99999999 = \"t.a\"() : () -> ()",
      std::string("\"t.a\"() {x = \"") + std::string(1000, '\\'),
      "\"t.a\"(%0) : (i32) -> ()\n%0 = \"t.b\"(%0) : (i32) -> i32",
  };
  for (const std::string &input : inputs)
    runInput(input);
}

} // namespace

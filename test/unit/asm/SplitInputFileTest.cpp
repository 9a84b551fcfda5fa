// Independent cases in one file

#include "zolm/AsmParser/SplitInputFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zolm;

namespace {

// Copies each chunk into an owned string, so that whole results can be compared with `==` against
// literals.
std::vector<std::string> split(quarn::StringRef text) {
  std::vector<std::string> result;
  for (quarn::StringRef chunk : splitInputBuffer(text))
    result.push_back(chunk.str());
  return result;
}

TEST(SplitInputFile, Chunks) {
  EXPECT_EQ(split("a\n"), (std::vector<std::string>{"a\n"}));
  EXPECT_EQ(split("a\n// -----\nb\n"), (std::vector<std::string>{"a\n", "b\n"}));
  // Marker lines may be indented and longer; other comments are no markers.
  EXPECT_EQ(split("a\n  // --------  \nb\n// ----- x\nc"),
            (std::vector<std::string>{"a\n", "b\n// ----- x\nc"}));
  // Empty chunks are kept: two markers make three chunks, even with nothing before, between or
  // after them, and the last marker needs no newline.
  EXPECT_EQ(split("// -----\n// -----"), (std::vector<std::string>{"", "", ""}));
}

TEST(SplitInputFile, ChunksAreViewsOfTheBuffer) {
  std::string text = "a\n// -----\nb\n";
  auto chunks = splitInputBuffer(text);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[1].data(), text.data() + 11);
}

TEST(SplitInputFile, ProcessesEveryChunkAndJoinsOutputs) {
  std::string output;
  quarn::raw_string_ostream os(output);
  std::vector<std::string> seen;
  quarn::LogicalResult result = splitAndProcessBuffer(
      "x\n// -----\ny\n// -----\nz\n",
      [&](quarn::StringRef chunk, quarn::raw_ostream &out) {
        seen.push_back(chunk.str());
        out << "[" << chunk.trim() << "]\n";
        // Only the middle chunk fails. "z" must still be processed, and the overall result must
        // still be a failure.
        return quarn::success(chunk.trim() != "y");
      },
      os);
  EXPECT_TRUE(quarn::failed(result));
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(output, "[x]\n// -----\n[y]\n// -----\n[z]\n");
}

} // namespace

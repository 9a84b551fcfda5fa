// StringRef and raw_ostream
#include "quarn/SmallVector.h"
#include "quarn/StringRef.h"
#include "quarn/raw_ostream.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

using namespace quarn;

namespace {

TEST(StringRef, ComparisonAndSearch) {
  StringRef s = "vector.extract";
  EXPECT_TRUE(s == "vector.extract");
  EXPECT_TRUE(s == std::string("vector.extract"));
  EXPECT_TRUE(s != "Vector.extract"); // case sensitive
  EXPECT_TRUE(s.equals_insensitive("VECTOR.Extract"));
  // The results are exactly -1, 0 or 1, not merely negative or positive as with memcmp.
  EXPECT_EQ(StringRef("abc").compare("abd"), -1);
  EXPECT_EQ(StringRef("abd").compare("abc"), 1);
  // When one string is a prefix of the other, the shorter sorts first.
  EXPECT_EQ(StringRef("ab").compare("abc"), -1);
  EXPECT_EQ(StringRef("abc").compare("abc"), 0);
  EXPECT_TRUE(StringRef("a") < StringRef("b"));
  // A default-constructed StringRef and an empty literal are equal because both have length zero,
  // wherever their data pointers lead.
  EXPECT_TRUE(StringRef() == StringRef(""));
  EXPECT_TRUE(s.starts_with("vector.") && s.ends_with("extract") && !s.starts_with("extract"));
  // The dot is at index 6 and "extract" covers 7 to 13. The letter t occurs at 3, 9 and 13, which
  // explains the rfind and count results below.
  EXPECT_EQ(s.find('.'), 6u);
  EXPECT_EQ(s.find("ext"), 7u);
  EXPECT_EQ(s.find('z'), StringRef::npos);
  EXPECT_EQ(s.rfind('t'), 13u);
  EXPECT_TRUE(s.contains("or.ex"));
  EXPECT_EQ(s.count('t'), 3u);
  EXPECT_EQ(s.lower(), "vector.extract");
  EXPECT_EQ(StringRef("MiXed").upper(), "MIXED");
}

TEST(StringRef, SlicingAndSplitting) {
  StringRef s = "dialect.op.name";
  EXPECT_EQ(s.substr(8), "op.name");
  // substr takes a start and a length, slice a start and an end: (8, 2) and (8, 10) both select
  // "op".
  EXPECT_EQ(s.substr(8, 2), "op");
  EXPECT_EQ(s.substr(100), ""); // clamped, never out of bounds
  EXPECT_EQ(s.slice(8, 10), "op");
  EXPECT_EQ(s.slice(10, 8), ""); // an inverted slice is empty
  EXPECT_EQ(s.slice(3, 1000), "lect.op.name");
  EXPECT_EQ(s.drop_front(8).drop_back(5), "op");
  EXPECT_EQ(s.take_front(7), "dialect");
  EXPECT_EQ(s.take_back(4), "name");
  // Splits at the first separator and drops it, so later dots stay in the tail.
  auto [head, tail] = s.split('.');
  EXPECT_EQ(head, "dialect");
  EXPECT_EQ(tail, "op.name");
  // Without a match the whole string is the first half and the second is empty.
  auto [all, none] = s.split('#');
  EXPECT_EQ(all, s);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(s.split("op").second, ".name");
  EXPECT_EQ(s.rsplit('.').second, "name");
  StringRef c = "0x1F";
  EXPECT_TRUE(c.consume_front("0x"));
  // A failed consume leaves the string alone, so c is still "1F" after this call.
  EXPECT_FALSE(c.consume_front("0x"));
  EXPECT_EQ(c, "1F");
  EXPECT_TRUE(c.consume_back("F"));
  EXPECT_EQ(c, "1");
  EXPECT_EQ(StringRef("  pad \n").trim(), "pad");
  EXPECT_EQ(StringRef("   ").trim(), "");
  std::string_view view = s;
  EXPECT_EQ(view.size(), s.size());
  EXPECT_EQ(s.str(), std::string("dialect.op.name"));
}

TEST(StringRef, GetAsInteger) {
  struct Row {
    const char *text;
    unsigned radix;
    // The expected return value: getAsInteger returns true on failure, the reverse of the usual
    // success flag.
    bool error;
    int64_t value;
  } rows[] = {
      {"42", 10, false, 42},   {"-42", 10, false, -42}, {"0x2a", 0, false, 42},
      {"0b101", 0, false, 5},  {"ff", 16, false, 255},  {"", 10, true, 0},
      {"12x", 10, true, 0},    {"-", 10, true, 0},      {" 1", 10, true, 0},
      {"9223372036854775807", 10, false, INT64_MAX},
      {"-9223372036854775808", 10, false, INT64_MIN},
      {"9223372036854775808", 10, true, 0},
  };
  // The rows cover both ends of int64_t: 9223372036854775807 parses, one more is an error, and the
  // minimum parses although its magnitude does not fit as a positive value. Radix 0 takes the base
  // from the prefix, and the whole text must be a number, so "12x" and " 1" fail.
  for (const Row &r : rows) {
    int64_t v = 0;
    EXPECT_EQ(StringRef(r.text).getAsInteger(r.radix, v), r.error) << r.text;
    if (!r.error) {
      EXPECT_EQ(v, r.value) << r.text;
    }
  }
  uint8_t small = 0;
  // The limit is that of the destination type: 256 fits an int but not a uint8_t, whose maximum is
  // 255.
  EXPECT_TRUE(StringRef("256").getAsInteger(10, small));
  EXPECT_FALSE(StringRef("255").getAsInteger(10, small));
  EXPECT_EQ(small, 255);
  unsigned u = 0;
  EXPECT_TRUE(StringRef("-1").getAsInteger(10, u));
}

TEST(RawOstream, FormatsEveryIntegerWidthAndKind) {
  std::string out;
  raw_string_ostream os(out);
  // int8_t and uint8_t are character types in C++, so they need overloads of their own to print as
  // numbers while 'c' stays a letter. A bool prints as 1.
  os << int8_t(-5) << ' ' << uint8_t(250) << ' ' << int16_t(-300) << ' ' << uint16_t(65535) << ' '
     << int32_t(INT32_MIN) << ' ' << uint32_t(UINT32_MAX) << ' ' << int64_t(INT64_MIN) << ' '
     << uint64_t(UINT64_MAX) << ' ' << 'c' << ' ' << true << ' ' << (long long)-1 << ' '
     << (unsigned long)7;
  EXPECT_EQ(out, "-5 250 -300 65535 -2147483648 4294967295 -9223372036854775808 "
                 "18446744073709551615 c 1 -1 7");
  out.clear();
  // Floating-point values print in a short form: 0.1 shows no rounding digits and 2.0f no trailing
  // zeros.
  os << 1.5 << ' ' << 0.1 << ' ' << 1e300 << ' ' << 2.0f;
  EXPECT_EQ(out, "1.5 0.1 1e+300 2");
  out.clear();
  // The address is made up and never dereferenced; just its hex form is printed.
  os << static_cast<const void *>(reinterpret_cast<const char *>(0xbeef)) << ' ' << nullptr;
  EXPECT_EQ(out, "0xbeef 0x0");
  out.clear();
  // A null C string must print as nothing, where std::ostream has undefined behaviour.
  const char *nullText = nullptr;
  os << StringRef("ref") << std::string(" str") << " lit" << nullText << std::string_view(" sv");
  EXPECT_EQ(out, "ref str lit sv");
}

TEST(RawOstream, IndentEscapeAndHex) {
  std::string out;
  raw_string_ostream os(out);
  os.indent(3) << "x";
  os.indent(0);
  EXPECT_EQ(out, "   x");
  out.clear();
  // Bytes without a short escape become three octal digits: 0x01 gives \001 and 0xff gives \377.
  os.write_escaped(StringRef("a\"b\\c\n\t\x01\xff", 9));
  EXPECT_EQ(out, "a\\\"b\\\\c\\n\\t\\001\\377");
  out.clear();
  // Hex escapes are two uppercase digits after the backslash, with no x.
  os.write_escaped(StringRef("\x01\xff", 2), /*useHexEscapes=*/true);
  EXPECT_EQ(out, "\\01\\FF");
  out.clear();
  write_hex(os, 0x7fc00000, HexPrintStyle::PrefixUpper);
  os << ' ';
  // The last argument is a minimum digit count, so 0xab is padded to 00ab.
  write_hex(os, 0xab, HexPrintStyle::Lower, 4);
  os << ' ';
  write_hex(os, 0, HexPrintStyle::PrefixLower);
  os << ' ';
  os.write_hex(0xdeadbeefULL);
  EXPECT_EQ(out, "0x7FC00000 00ab 0x0 deadbeef");
  // out was cleared behind the stream's back several times, so tell() has to follow the string's
  // current size and not a running total.
  EXPECT_EQ(os.tell(), out.size());
}

TEST(RawOstream, SmallVectorStreamAndBufferedLargeWrites) {
  // "hello 42" is exactly eight characters, so it just fills the inline buffer.
  SmallVector<char, 8> buffer;
  raw_svector_ostream os(buffer);
  os << "hello " << 42;
  EXPECT_EQ(os.str(), "hello 42");
  // A buffered stream must deliver writes larger than and straddling its
  // buffer in order.
  std::string sink;
  struct Collecting : raw_ostream {
    std::string &sink;
    // Sixteen bytes is less than many of the pieces written below, which run up to 36 characters.
    explicit Collecting(std::string &s) : sink(s) { SetBuffered(16); }
    // The flush has to happen here: once the base destructor runs, virtual calls no longer reach
    // this write_impl.
    ~Collecting() override { flush(); }
    void write_impl(const char *data, size_t size) override { sink.append(data, size); }
    // Counts delivered bytes alone. The base class must add what is still buffered, which the
    // tell() check below relies on.
    uint64_t current_pos() const override { return sink.size(); }
  };
  std::string expected;
  {
    Collecting c(sink);
    for (int i = 0; i < 200; ++i) {
      // Lengths cycle from 0 to 36, so writes meet the buffer at changing fill levels; i = 36
      // writes 36 times 'k' and then "36".
      std::string piece(size_t(i % 37), char('a' + i % 26));
      c << piece << i;
      expected += piece + std::to_string(i);
    }
    EXPECT_EQ(c.tell(), expected.size());
  }
  EXPECT_EQ(sink, expected);
}

TEST(RawOstream, FileStreamWritesAndReportsErrors) {
  // A writable array, because mkstemp replaces the six X characters in place with the name it
  // chose.
  char path[] = "/tmp/quarn-fd-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  {
    std::error_code ec;
    raw_fd_ostream os(path, ec);
    ASSERT_FALSE(ec);
    std::string big(100000, 'z');
    os << "head " << 7 << '\n' << big;
    // Closing flushes what is buffered, so the error check that follows also covers the last
    // write.
    os.close();
    EXPECT_FALSE(os.has_error());
  }
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), "head 7\n" + std::string(100000, 'z'));
  std::remove(path);

  std::error_code ec;
  // The parent directory does not exist, so opening fails. Both ec and the stream itself must
  // record it.
  raw_fd_ostream bad("/nonexistent-dir/x/y", ec);
  EXPECT_TRUE(ec);
  EXPECT_TRUE(bad.has_error());
  bad << "dropped, not crashed";
  bad.flush();
}

TEST(RawOstream, StandardStreamsExist) {
  EXPECT_EQ(&outs(), &outs());
  EXPECT_NE(&outs(), &errs());
  nulls() << "discarded" << 1;
  // Nine characters of "discarded" plus the digit make 10: the text is dropped but still counted.
  // The count carries over between calls to nulls(), so this expects no earlier writes to it in
  // the process.
  EXPECT_EQ(nulls().tell(), 10u);
}

} // namespace

#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zolm::check {

// A buffer prepared for matching: every run of horizontal whitespace is collapsed to one space so that a
// pattern canonicalised the same way matches regardless of indentation. Lines keep their numbers, so the
// original text stays available for reports. Matches never span lines.
class InputText {
public:
  InputText(std::string name, std::string original);

  std::string_view name() const { return name_; }
  std::string_view text() const { return text_; }
  size_t size() const { return text_.size(); }

  size_t numLines() const { return lineStarts_.size(); }
  // The 0-based line holding `pos`; the end of the buffer belongs to the last line.
  size_t lineOf(size_t pos) const;
  size_t lineStart(size_t line) const { return lineStarts_[line]; }
  // The offset of the line's newline, or the end of the buffer for an unterminated last line.
  size_t lineEnd(size_t line) const;
  bool isLastLine(size_t line) const { return line + 1 >= lineStarts_.size(); }

  // For reports: the untouched line and the 0-based column there of a canonical position.
  std::string_view originalLine(size_t line) const;
  size_t originalColumn(size_t pos) const;

private:
  std::string name_;
  std::string original_;
  std::string text_;
  std::vector<size_t> lineStarts_;
  std::vector<size_t> originalLineStarts_;
};

// Horizontal whitespace as far as canonicalisation goes: newlines are the only separators that survive.
constexpr bool isHorizontalSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Collapses each run of horizontal whitespace to a single space.
std::string canonicaliseSpaces(std::string_view s);

} // namespace zolm::check

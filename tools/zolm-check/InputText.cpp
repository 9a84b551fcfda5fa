/*
 * Builds a whitespace-collapsed copy of a buffer for matching and maps offsets in that copy back
 * to the untouched text for reports. The constructor derives the copy and both tables of line
 * starts once; the lookups then only read them. Newlines survive the collapsing, so a line number
 * found through the copy's table also selects the right line of the original.
 */
#include "InputText.h"

#include <algorithm>

namespace zolm::check {

std::string canonicaliseSpaces(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t word = i;
    while (i < s.size() && !isHorizontalSpace(s[i]))
      ++i;
    out.append(s, word, i - word);
    if (i == s.size())
      break;
    out.push_back(' ');
    while (i < s.size() && isHorizontalSpace(s[i]))
      ++i;
  }
  return out;
}

namespace {
// Line starts of a buffer; a final newline does not open another (empty) line.
std::vector<size_t> computeLineStarts(std::string_view s) {
  std::vector<size_t> starts;
  if (s.empty())
    return starts;
  starts.push_back(0);
  for (size_t i = 0; i + 1 < s.size(); ++i)
    if (s[i] == '\n')
      starts.push_back(i + 1);
  return starts;
}
} // namespace

// The initialisers read the members original_ and text_, not the moved-from parameters, and run in
// declaration order, so both must stay declared before the tables built from them.
InputText::InputText(std::string name, std::string original)
    : name_(std::move(name)), original_(std::move(original)), text_(canonicaliseSpaces(original_)),
      lineStarts_(computeLineStarts(text_)), originalLineStarts_(computeLineStarts(original_)) {}

size_t InputText::lineOf(size_t pos) const {
  if (lineStarts_.empty())
    return 0;
  auto it = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), pos);
  return static_cast<size_t>(it - lineStarts_.begin()) - 1;
}

size_t InputText::lineEnd(size_t line) const {
  if (line + 1 < lineStarts_.size())
    return lineStarts_[line + 1] - 1;
  if (!text_.empty() && text_.back() == '\n')
    return text_.size() - 1;
  return text_.size();
}

std::string_view InputText::originalLine(size_t line) const {
  if (line >= originalLineStarts_.size())
    return {};
  size_t start = originalLineStarts_[line];
  size_t end = original_.find('\n', start);
  if (end == std::string::npos)
    end = original_.size();
  return std::string_view(original_).substr(start, end - start);
}

size_t InputText::originalColumn(size_t pos) const {
  if (lineStarts_.empty())
    return 0;
  size_t line = lineOf(pos);
  size_t column = std::min(pos, lineEnd(line)) - lineStarts_[line];
  std::string_view orig = originalLine(line);
  // Replay the canonicalisation over the original line until `column` canonical characters are consumed.
  size_t i = 0;
  // For the original "\t\tab" the copy holds " ab": canonical column 1 consumes both tabs and
  // yields 2.
  for (size_t j = 0; j < column && i < orig.size(); ++j) {
    if (!isHorizontalSpace(orig[i])) {
      ++i;
      continue;
    }
    while (i < orig.size() && isHorizontalSpace(orig[i]))
      ++i;
  }
  return i;
}

} // namespace zolm::check

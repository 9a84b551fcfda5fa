/*
 * Executes check directives against an input, reporting failures as it goes. run finds the labels
 * first, and a missing one ends the run before any block is checked. It then hands the text
 * between labels to runBlock, which moves a position forward as positive directives match.
 * Excluded patterns wait in a list until the next match, or the end of the block, fixes the region
 * they must be absent from. Searches share the variable table vars_, so a capture has to be stored
 * before a later directive that uses it is searched.
 */
#include "Matcher.h"

#include <algorithm>
#include <cctype>

namespace zolm::check {

void Matcher::define(const SearchResult &result) {
  for (const auto &[name, value] : result.definitions)
    vars_[name] = value;
}

bool Matcher::reportUnusable(const Directive &directive, const SearchResult &result) {
  if (result.status == SearchResult::Status::TooComplex) {
    report_.error(directive, "regex needs too many steps to match; simplify the pattern");
    return true;
  }
  if (result.status != SearchResult::Status::UndefinedVariable)
    return false;
  std::string message = "uses undefined variable '" + result.undefinedName + "'";
  // Lower-case names are more likely IR text such as `[[true]]` than a variable.
  const std::string &name = result.undefinedName;
  if (std::none_of(name.begin(), name.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)); }))
    message += " (write '{{\\[\\[}}' for literal brackets)";
  report_.error(directive, message);
  return true;
}

bool Matcher::find(const Directive &directive, size_t from, size_t to, SearchResult &result) {
  result = directive.pattern.search(input_, from, to, vars_);
  if (reportUnusable(directive, result))
    return false;
  if (!result.found()) {
    report_.error(directive, "expected string not found in input");
    report_.note(input_, from, "scanning from here");
    report_.nearestCandidate(input_, directive, vars_, from, to);
    return false;
  }
  return true;
}

void Matcher::reportLine(const Directive &directive, const SearchResult &match, size_t previousEnd,
                         std::string_view message, std::string_view matchNote) {
  report_.error(directive, message);
  report_.note(input_, match.start, matchNote, match.end - match.start);
  report_.note(input_, previousEnd, "previous match ended here");
}

bool Matcher::checkNots(std::vector<size_t> &pending, size_t from, size_t to) {
  bool ok = true;
  // A match has to end by `to`, so text that runs into the following positive match does not count
  // as excluded. The first failing pattern ends the check.
  for (size_t index : pending) {
    const Directive &directive = directives_[index];
    SearchResult result = directive.pattern.search(input_, from, to, vars_);
    if (reportUnusable(directive, result)) {
      ok = false;
      break;
    }
    if (result.found()) {
      report_.error(directive, "excluded string found in input");
      report_.note(input_, result.start, "found here", result.end - result.start);
      ok = false;
      break;
    }
  }
  // Emptied so that these patterns are not tested again over the region before a later match.
  pending.clear();
  return ok;
}

bool Matcher::matchDagGroup(size_t first, size_t last, size_t &pos, size_t blockEnd, size_t &earliestStart) {
  // Each pattern takes its leftmost match after the group's start that overlaps no earlier match of the group.
  std::vector<Range> taken;
  // The first search for each pattern begins at groupStart, so the matches may lie in any order.
  // If two patterns match [40, 45) and [10, 12), the group leaves pos at 45 and earliestStart at
  // 10.
  size_t groupStart = pos, furthestEnd = pos;
  earliestStart = blockEnd;
  for (size_t i = first; i < last; ++i) {
    const Directive &directive = directives_[i];
    SearchResult result;
    if (!find(directive, groupStart, blockEnd, result))
      return false;
    for (;;) {
      // Ranges are half-open, so [3, 6) and [6, 8) do not overlap. The equal-start test is needed
      // for empty matches: comparing [5, 5) with itself fails the first test.
      auto overlap = std::find_if(taken.begin(), taken.end(), [&](const Range &r) {
        return (result.start < r.end && r.start < result.end) || result.start == r.start;
      });
      if (overlap == taken.end())
        break;
      SearchResult overlapping = std::move(result);
      // The retry must pass both the taken range and the start of the rejected match. With [3, 6)
      // taken and [2, 5) found, it resumes at 6. With an empty [5, 5) taken and [5, 8) found, it
      // also resumes at 6; using the taken end alone would find the same match forever.
      size_t from = std::max(overlap->end, overlapping.start + 1);
      result = directive.pattern.search(input_, from, blockEnd, vars_);
      if (reportUnusable(directive, result))
        return false;
      if (!result.found()) {
        report_.error(directive, "expected string not found in input");
        report_.note(input_, groupStart, "scanning from here");
        report_.note(input_, overlapping.start, "match here overlaps an earlier match of the group",
                     overlapping.end - overlapping.start);
        return false;
      }
    }
    taken.push_back({result.start, result.end});
    earliestStart = std::min(earliestStart, result.start);
    furthestEnd = std::max(furthestEnd, result.end);
    // Stored at once, so that a later pattern of the same group can use what this one captured.
    define(result);
  }
  pos = furthestEnd;
  return true;
}

bool Matcher::matchEmpty(const Directive &directive, size_t &pos, size_t blockEnd, size_t &lineStart) {
  size_t line = input_.lineOf(pos);
  // The tests go from left to right: the start of the next line may be read only once that line is
  // known to exist.
  bool hasNext = input_.numLines() != 0 && !input_.isLastLine(line) && input_.lineStart(line + 1) <= blockEnd;
  if (hasNext && input_.lineStart(line + 1) == input_.lineEnd(line + 1)) {
    lineStart = pos = input_.lineStart(line + 1);
    return true;
  }
  report_.error(directive, "expected an empty line after the previous match");
  if (!hasNext) {
    report_.note(input_, pos, "no line follows the previous match");
    return false;
  }
  size_t next = input_.lineStart(line + 1);
  report_.note(input_, next, "this line is not empty", input_.lineEnd(line + 1) - next);
  for (size_t later = line + 2; later < input_.numLines() && input_.lineStart(later) <= blockEnd; ++later) {
    if (input_.lineStart(later) == input_.lineEnd(later)) {
      report_.note(input_, input_.lineStart(later), "first empty line after it is here");
      break;
    }
  }
  report_.note(input_, pos, "previous match ended here");
  return false;
}

bool Matcher::runBlock(size_t firstDirective, size_t lastDirective, size_t blockStart, size_t blockEnd) {
  std::vector<size_t> pendingNots;
  size_t pos = blockStart;
  for (size_t i = firstDirective; i < lastDirective; ++i) {
    const Directive &directive = directives_[i];
    switch (directive.kind) {
    case DirectiveKind::Not:
      pendingNots.push_back(i);
      break;
    case DirectiveKind::Dag: {
      size_t last = i;
      // A directive of another kind ends the group. With a Not between two Dag directives, the
      // second one searches only after the end of the first one's match.
      while (last < lastDirective && directives_[last].kind == DirectiveKind::Dag)
        ++last;
      size_t groupStart = pos, earliestStart = 0;
      if (!matchDagGroup(i, last, pos, blockEnd, earliestStart) ||
          !checkNots(pendingNots, groupStart, earliestStart))
        return false;
      // The loop's own increment then lands on the first directive after the group.
      i = last - 1;
      break;
    }
    case DirectiveKind::Empty: {
      size_t from = pos, lineStart = 0;
      if (!matchEmpty(directive, pos, blockEnd, lineStart) || !checkNots(pendingNots, from, lineStart))
        return false;
      break;
    }
    case DirectiveKind::Plain:
    case DirectiveKind::Next:
    case DirectiveKind::Same: {
      SearchResult result;
      if (!find(directive, pos, blockEnd, result))
        return false;
      size_t previousLine = input_.lineOf(pos), matchLine = input_.lineOf(result.start);
      if (directive.kind == DirectiveKind::Next && matchLine != previousLine + 1) {
        reportLine(directive, result, pos,
                   matchLine == previousLine ? "is on the same line as the previous match"
                                             : "is not on the line after the previous match",
                   "'next' match was here");
        return false;
      }
      if (directive.kind == DirectiveKind::Same && matchLine != previousLine) {
        reportLine(directive, result, pos, "is not on the same line as the previous match",
                   "'same' match was here");
        return false;
      }
      // Runs before define, so excluded patterns see the variable values from before this match.
      if (!checkNots(pendingNots, pos, result.start))
        return false;
      define(result);
      pos = result.end;
      break;
    }
    case DirectiveKind::Label:
      // Labels delimit blocks and never reach here.
      break;
    }
  }
  // Excluded patterns with no positive match after them must be absent up to the end of the block.
  return checkNots(pendingNots, pos, blockEnd);
}

bool Matcher::run() {
  struct LabelMatch {
    size_t directive;
    SearchResult match;
  };
  std::vector<LabelMatch> labels;
  size_t pos = 0;
  for (size_t i = 0; i < directives_.size(); ++i) {
    if (directives_[i].kind != DirectiveKind::Label)
      continue;
    SearchResult result;
    // Labels use no variables, so the empty table is all they need.
    if (!find(directives_[i], pos, input_.size(), result))
      return false;
    // The next label is searched only after this one, which keeps the block bounds in input order.
    pos = result.end;
    labels.push_back({i, std::move(result)});
  }

  size_t firstLabelDirective = labels.empty() ? directives_.size() : labels.front().directive;
  size_t firstBlockEnd = labels.empty() ? input_.size() : labels.front().match.start;
  bool ok = runBlock(0, firstLabelDirective, 0, firstBlockEnd);
  for (size_t k = 0; k < labels.size(); ++k) {
    bool isLast = k + 1 == labels.size();
    // Locals are cleared before the label's own captures are stored, or those would be erased as
    // well.
    clearLocalVariables(vars_);
    define(labels[k].match);
    size_t endDirective = isLast ? directives_.size() : labels[k + 1].directive;
    size_t blockEnd = isLast ? input_.size() : labels[k + 1].match.start;
    // `&=` still runs the block when an earlier one has failed, which a short-circuiting `&&`
    // would not. A failed block leaves its remaining captures unstored, so later uses of a `$`
    // variable may be reported as undefined.
    ok &= runBlock(labels[k].directive + 1, endDirective, labels[k].match.end, blockEnd);
  }
  return ok;
}

} // namespace zolm::check

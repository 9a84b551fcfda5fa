#include "Regex.h"

namespace zolm::check {

namespace {

constexpr size_t npos = std::string_view::npos;
// Bounds on one search: memory for the visited set, and steps when it cannot be used.
constexpr size_t kMaxVisitedBits = size_t(1) << 28;
constexpr uint64_t kMaxSteps = uint64_t(1) << 26;

} // namespace

struct Regex::Run {
  struct Frame {
    enum class Kind : uint8_t { Branch, RestoreCapture, RestoreMark };
    Kind kind;
    uint32_t index; // Branch: pc; otherwise the capture slot or register
    size_t value;   // Branch: position; otherwise the value to restore
  };

  const Regex &re;
  std::string_view line;
  size_t start, limit;
  std::vector<size_t> &captures;
  std::vector<size_t> marks;
  std::vector<uint64_t> visited;
  bool memoize;
  uint64_t steps = 0;
  bool tooComplex = false;
  std::vector<Frame> stack;

  // Whether (pc, pos) was tried before; marks it tried. Sound because, without back-references and
  // lookahead, what can follow from a pair does not depend on how it was reached.
  bool seen(uint32_t pc, size_t pos) {
    size_t bit = size_t(pc) * (limit - start + 1) + (pos - start);
    uint64_t mask = uint64_t(1) << (bit & 63);
    if (visited[bit >> 6] & mask)
      return true;
    visited[bit >> 6] |= mask;
    return false;
  }

  bool isWordAt(size_t pos) const { return pos < line.size() && isRegexWordByte(line[pos]); }

  // Runs the program from `pc` anchored at `pos`; on success the captures hold the match.
  bool matchFrom(uint32_t pc, size_t pos) {
    size_t base = stack.size();
    stack.push_back({Frame::Kind::Branch, pc, pos});
    while (stack.size() > base) {
      Frame frame = stack.back();
      stack.pop_back();
      if (frame.kind == Frame::Kind::RestoreCapture) {
        captures[frame.index] = frame.value;
        continue;
      }
      if (frame.kind == Frame::Kind::RestoreMark) {
        marks[frame.index] = frame.value;
        continue;
      }
      pc = frame.index;
      pos = frame.value;
      // Follow this thread until it fails; alternatives wait on the stack.
      for (bool alive = true; alive;) {
        if (memoize) {
          if (seen(pc, pos))
            break;
        } else if (++steps > kMaxSteps) {
          tooComplex = true;
          stack.resize(base);
          return false;
        }
        const Inst &inst = re.program_[pc];
        switch (inst.op) {
        case Op::Char:
          alive = pos < limit && static_cast<unsigned char>(line[pos]) == inst.x;
          ++pc, ++pos;
          break;
        case Op::Any:
          alive = pos < limit && line[pos] != '\n' && line[pos] != '\r';
          ++pc, ++pos;
          break;
        case Op::Class:
          alive = pos < limit && re.classes_[inst.x][static_cast<unsigned char>(line[pos])];
          ++pc, ++pos;
          break;
        case Op::Split:
          stack.push_back({Frame::Kind::Branch, inst.y, pos});
          pc = inst.x;
          break;
        case Op::Jump:
          pc = inst.x;
          break;
        case Op::Save:
          stack.push_back({Frame::Kind::RestoreCapture, inst.x, captures[inst.x]});
          captures[inst.x] = pos;
          ++pc;
          break;
        case Op::Mark:
          if (!memoize) {
            stack.push_back({Frame::Kind::RestoreMark, inst.x, marks[inst.x]});
            marks[inst.x] = pos;
          }
          ++pc;
          break;
        case Op::Progress:
          // With memoization a repeated (pc, pos) is cut off anyway, which also ends empty iterations.
          alive = memoize || marks[inst.x] != pos;
          ++pc;
          break;
        case Op::LineStart:
          alive = pos == 0;
          ++pc;
          break;
        case Op::LineEnd:
          alive = pos == line.size();
          ++pc;
          break;
        case Op::WordBoundary:
        case Op::NotWordBoundary: {
          bool boundary = (pos > 0 && isWordAt(pos - 1)) != isWordAt(pos);
          alive = boundary == (inst.op == Op::WordBoundary);
          ++pc;
          break;
        }
        case Op::BackRef: {
          size_t b = captures[2 * inst.x], e = captures[2 * inst.x + 1];
          // A group that did not take part matches the empty string.
          if (b != npos && e != npos) {
            size_t length = e - b;
            alive = pos + length <= limit && line.compare(pos, length, line.substr(b, length)) == 0;
            pos += length;
          }
          ++pc;
          break;
        }
        case Op::Lookahead:
        case Op::NegativeLookahead: {
          std::vector<size_t> saved = captures;
          bool matched = matchFrom(pc + 1, pos);
          if (tooComplex) {
            stack.resize(base);
            return false;
          }
          if (!matched || inst.op == Op::NegativeLookahead)
            captures = std::move(saved);
          alive = matched == (inst.op == Op::Lookahead);
          pc = inst.x;
          break;
        }
        case Op::Match:
          stack.resize(base);
          return true;
        }
      }
    }
    return false;
  }
};

Regex::Outcome Regex::search(std::string_view line, size_t start, size_t limit,
                             std::vector<size_t> &captures) const {
  captures.assign(2 * (size_t(groups_) + 1), npos);
  if (start > limit || limit > line.size())
    return Outcome::NoMatch;
  size_t bits = program_.size() * (limit - start + 1);
  bool memoize = memoizable_ && bits <= kMaxVisitedBits;
  Run run{*this, line, start, limit, captures, std::vector<size_t>(registers_, npos),
          memoize ? std::vector<uint64_t>(bits / 64 + 1) : std::vector<uint64_t>(), memoize, 0, false, {}};
  // The visited set stays valid across start positions: a pair that failed from one start fails from all.
  for (size_t pos = start; pos <= limit; ++pos) {
    if (pos == limit ? !firstBytes_.all() : !firstBytes_[static_cast<unsigned char>(line[pos])])
      continue;
    if (run.matchFrom(0, pos))
      return Outcome::Match;
    if (run.tooComplex)
      return Outcome::TooComplex;
  }
  return Outcome::NoMatch;
}

} // namespace zolm::check

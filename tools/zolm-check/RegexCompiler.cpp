/*
 * Turns pattern text into the instruction program that Regex::search runs. Parser reads the text
 * by recursive descent into a Node tree and, on the way, fills classes_, groups_ and memoizable_
 * of the Regex being built. Compiler then walks the tree, appends to program_ and hands out loop
 * registers. computeFirstBytes comes last because it follows jump targets, which are final once
 * the whole program has been emitted. Failure travels up as false, and compile returns nullopt
 * with the message in `error`.
 */
#include "Regex.h"

#include <cctype>

namespace zolm::check {

namespace {

constexpr size_t npos = std::string_view::npos;
// Bounds that keep hostile patterns from exhausting the stack or memory while compiling.
constexpr unsigned kMaxNesting = 200;
constexpr size_t kMaxProgram = 100000;
constexpr int kMaxRepeat = 1000;

int hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// The lower-case letter picks the set and an upper-case one flips it, so `\D` is all 256 bytes
// except the digits. For `\s` the range from '\t' to '\r' covers bytes 9 to 13.
std::bitset<256> classEscapeSet(char c) {
  std::bitset<256> set;
  for (int b = 0; b < 256; ++b) {
    unsigned char ch = static_cast<unsigned char>(b);
    switch (std::tolower(static_cast<unsigned char>(c))) {
    case 'd':
      set[b] = std::isdigit(ch) != 0;
      break;
    case 'w':
      set[b] = isRegexWordByte(static_cast<char>(ch));
      break;
    case 's':
      set[b] = ch == ' ' || (ch >= '\t' && ch <= '\r');
      break;
    }
  }
  if (std::isupper(static_cast<unsigned char>(c)))
    set.flip();
  return set;
}

bool isClassEscape(char c) { return std::string_view("dDwWsS").find(c) != npos; }

} // namespace

// Syntax tree between Parser and Compiler. Group, Repeat and the lookaheads hold exactly one
// child, which emit reads with front(); Alt holds at least two, and Concat may hold none, which
// matches the empty string.
struct Regex::Node {
  enum class Kind {
    Empty, Char, Any, Class, Concat, Alt, Group, Repeat, LineStart, LineEnd, WordBoundary, NotWordBoundary,
    BackRef, Lookahead, NegativeLookahead,
  };
  explicit Node(Kind k = Kind::Empty) : kind(k) {}

  Kind kind;
  uint32_t value = 0; // Char: byte; Class: index; Group: capture index (0: not capturing); BackRef: group
  int min = 0, max = 0; // Repeat; max < 0 is unbounded
  bool greedy = true;
  std::vector<Node> children;
};

// Recursive descent over the ECMAScript grammar; recursion follows the pattern's nesting, which is bounded.
class Regex::Parser {
public:
  Parser(std::string_view source, Regex &re) : s_(source), re_(re) {}

  bool parse(Node &root, std::string &error) {
    bool ok = disjunction(root, 0);
    if (ok && i_ < s_.size())
      ok = fail("unmatched ')'");
    // Checked after the whole pattern is read, when the final group count is known, so a reference
    // may precede its group: `\1(a)` is accepted and `(a)\2` is not.
    for (uint32_t group : backRefs_)
      if (ok && group > groups_)
        ok = fail("back-reference to a missing group");
    if (!ok)
      error = error_;
    re_.groups_ = groups_;
    return ok;
  }

private:
  // Keeps the first message, so an outer rule that also fails cannot replace the more precise
  // inner one. Returning false lets callers report and fail in one statement.
  bool fail(std::string message) {
    if (error_.empty())
      error_ = std::move(message);
    return false;
  }
  bool atEnd() const { return i_ >= s_.size(); }
  // Gives '\0' past the end, which lets callers look ahead without a bounds check. A real NUL byte
  // in the pattern looks the same, so loops that must tell the two apart use atEnd.
  char peek(size_t ahead = 0) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }
  bool eat(char c) {
    if (atEnd() || s_[i_] != c)
      return false;
    ++i_;
    return true;
  }

  bool disjunction(Node &out, unsigned depth) {
    // Each group or lookahead adds one to the depth, starting from 0 for the whole pattern: 200
    // nested groups pass and the 201st is refused.
    if (depth > kMaxNesting)
      return fail("regex nests too deeply");
    Node alt{Node::Kind::Alt};
    do {
      Node branch;
      if (!alternative(branch, depth))
        return false;
      alt.children.push_back(std::move(branch));
    } while (eat('|'));
    // A lone branch replaces the Alt node, so the compiler emits no split for it. An empty branch,
    // as in `a|`, stays as an empty Concat.
    out = alt.children.size() == 1 ? std::move(alt.children.front()) : std::move(alt);
    return true;
  }

  bool alternative(Node &out, unsigned depth) {
    out = Node{Node::Kind::Concat};
    // Stops at '|' or ')' without consuming it. The caller decides what it means: disjunction
    // takes the '|', the group takes its ')', and a ')' left over at the top level is reported by
    // parse.
    while (!atEnd() && peek() != '|' && peek() != ')')
      if (!term(out, depth))
        return false;
    return true;
  }

  bool term(Node &concat, unsigned depth) {
    auto assertion = [&](Node::Kind kind, size_t length) {
      i_ += length;
      concat.children.push_back(Node{kind});
      if (peek() == '*' || peek() == '+' || peek() == '?')
        return fail("nothing to repeat");
      return true;
    };
    if (peek() == '^')
      return assertion(Node::Kind::LineStart, 1);
    if (peek() == '$')
      return assertion(Node::Kind::LineEnd, 1);
    // `\b` and `\B` must be taken here, before parseAtom, because characterEscape rejects both
    // letters outside a class.
    if (peek() == '\\' && peek(1) == 'b')
      return assertion(Node::Kind::WordBoundary, 2);
    if (peek() == '\\' && peek(1) == 'B')
      return assertion(Node::Kind::NotWordBoundary, 2);
    if (peek() == '(' && peek(1) == '?' && (peek(2) == '=' || peek(2) == '!')) {
      Node look{peek(2) == '=' ? Node::Kind::Lookahead : Node::Kind::NegativeLookahead};
      i_ += 3;
      Node body;
      if (!disjunction(body, depth + 1))
        return false;
      if (!eat(')'))
        return fail("missing ')'");
      look.children.push_back(std::move(body));
      // A lookahead's result and captures depend on more than one (pc, position) pair, so the
      // search must fall back to its step budget instead of the visited set.
      re_.memoizable_ = false;
      concat.children.push_back(std::move(look));
      return true;
    }
    Node atom;
    if (!parseAtom(atom, depth))
      return false;
    int min = 0, max = 0;
    bool present = false;
    if (!quantifier(min, max, present))
      return false;
    if (!present) {
      concat.children.push_back(std::move(atom));
      return true;
    }
    Node repeat{Node::Kind::Repeat};
    repeat.min = min;
    repeat.max = max;
    // A '?' right after a quantifier makes it lazy, as in `a+?`. A further quantifier, as in
    // `a**`, reaches parseAtom as a new term and fails there.
    repeat.greedy = !eat('?');
    repeat.children.push_back(std::move(atom));
    concat.children.push_back(std::move(repeat));
    return true;
  }

  // `{n}`, `{n,}` or `{n,m}` at the cursor; anything else leaves `{` a literal character.
  bool braceQuantifier(int &min, int &max, size_t &length) const {
    // Works on its own index and leaves i_ alone, so parseAtom can use it as a pure test. For
    // `{2,5}` it yields min 2, max 5 and length 5; `{,5}` has no first number and stays literal.
    size_t j = i_ + 1;
    auto number = [&](int &value) {
      size_t start = j;
      long long v = 0;
      // Accumulation stops once the value passes kMaxRepeat, which keeps it from overflowing, and
      // the remaining digits are skipped. `{99999}` thus yields 1001, which still counts as a
      // quantifier and lets the caller report it as too large.
      while (j < s_.size() && std::isdigit(static_cast<unsigned char>(s_[j])) && v <= kMaxRepeat)
        v = v * 10 + (s_[j++] - '0');
      while (j < s_.size() && std::isdigit(static_cast<unsigned char>(s_[j])))
        ++j;
      value = v > kMaxRepeat ? kMaxRepeat + 1 : static_cast<int>(v);
      return j > start;
    };
    if (!number(min))
      return false;
    max = min;
    if (j < s_.size() && s_[j] == ',') {
      ++j;
      if (!number(max))
        max = -1;
    }
    if (j >= s_.size() || s_[j] != '}')
      return false;
    length = j + 1 - i_;
    return true;
  }

  bool quantifier(int &min, int &max, bool &present) {
    present = true;
    switch (peek()) {
    case '*':
      ++i_, min = 0, max = -1;
      return true;
    case '+':
      ++i_, min = 1, max = -1;
      return true;
    case '?':
      ++i_, min = 0, max = 1;
      return true;
    case '{': {
      size_t length = 0;
      // An ordinary '{' leaves the switch with `present` false. min and max may have been
      // overwritten by then, so callers must not read them in that case.
      if (!braceQuantifier(min, max, length))
        break;
      i_ += length;
      if (min > kMaxRepeat || max > kMaxRepeat)
        return fail("repetition count too large");
      if (max >= 0 && max < min)
        return fail("repetition range out of order");
      return true;
    }
    }
    present = false;
    return true;
  }

  bool parseAtom(Node &out, unsigned depth) {
    char c = peek();
    switch (c) {
    case '.':
      ++i_;
      out = Node{Node::Kind::Any};
      return true;
    case '(': {
      ++i_;
      Node group{Node::Kind::Group};
      if (peek() == '?') {
        if (peek(1) != ':')
          return fail("unsupported group syntax");
        i_ += 2;
      } else {
        // Numbered at the opening parenthesis, before the body is parsed, so in `((a)b)` the outer
        // group is 1 and the inner one 2.
        group.value = ++groups_;
      }
      Node body;
      if (!disjunction(body, depth + 1))
        return false;
      if (!eat(')'))
        return fail("missing ')'");
      group.children.push_back(std::move(body));
      out = std::move(group);
      return true;
    }
    case '[':
      ++i_;
      return characterClass(out);
    case '\\':
      ++i_;
      return atomEscape(out);
    case '*':
    case '+':
    case '?':
      return fail("nothing to repeat");
    case '{': {
      int min, max;
      size_t length;
      if (braceQuantifier(min, max, length))
        return fail("nothing to repeat");
      break;
    }
    }
    ++i_;
    out = charNode(static_cast<unsigned char>(c));
    return true;
  }

  static Node charNode(unsigned char c) {
    Node node{Node::Kind::Char};
    node.value = c;
    return node;
  }

  Node classNode(const std::bitset<256> &set) {
    Node node{Node::Kind::Class};
    // The node stores an index into classes_, so the copies that emitRepeat makes of an atom share
    // one set.
    node.value = static_cast<uint32_t>(re_.classes_.size());
    re_.classes_.push_back(set);
    return node;
  }

  // A character escape shared by atoms and classes: the byte it stands for, or -1 after an error.
  int characterEscape(bool inClass) {
    // The comma expression records the error and yields -1, which no valid escape returns: results
    // lie between 0 and 255.
    if (atEnd())
      return fail("trailing backslash"), -1;
    char c = s_[i_++];
    switch (c) {
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'v': return '\v';
    case '0':
      if (std::isdigit(static_cast<unsigned char>(peek())))
        return fail("invalid escape '\\0" + std::string(1, peek()) + "'"), -1;
      return 0;
    case 'c':
      if (!std::isalpha(static_cast<unsigned char>(peek())))
        return fail("invalid escape '\\c'"), -1;
      // Keeps the low five bits of the letter, so `\cA` and `\ca` both give 1 (65 % 32 and 97 %
      // 32).
      return s_[i_++] % 32;
    case 'x':
    case 'u': {
      int digits = c == 'x' ? 2 : 4, value = 0;
      for (int k = 0; k < digits; ++k) {
        int h = hexValue(peek());
        if (h < 0)
          return fail(std::string("invalid escape '\\") + c + "'"), -1;
        value = value * 16 + h;
        ++i_;
      }
      if (value > 0xff)
        return fail("escape beyond one byte"), -1;
      return value;
    }
    case 'b':
      if (inClass)
        return '\b';
      break;
    case '-':
      if (inClass)
        return '-';
      break;
    }
    // Unknown letters and digits are errors rather than literals; escaped punctuation such as `\.`
    // stands for itself.
    if (std::isalnum(static_cast<unsigned char>(c)))
      return fail(std::string("invalid escape '\\") + c + "'"), -1;
    return static_cast<unsigned char>(c);
  }

  bool atomEscape(Node &out) {
    if (isClassEscape(peek())) {
      out = classNode(classEscapeSet(s_[i_++]));
      return true;
    }
    if (peek() >= '1' && peek() <= '9') {
      uint32_t group = 0;
      // Takes all digits as one decimal number, so `\10` means group ten, not group one followed
      // by '0'. The bound keeps the value from overflowing on long digit runs.
      while (std::isdigit(static_cast<unsigned char>(peek())) && group < 100000)
        group = group * 10 + static_cast<uint32_t>(s_[i_++] - '0');
      out = Node{Node::Kind::BackRef};
      out.value = group;
      backRefs_.push_back(group);
      re_.memoizable_ = false;
      return true;
    }
    int c = characterEscape(false);
    if (c < 0)
      return false;
    out = charNode(static_cast<unsigned char>(c));
    return true;
  }

  // One class member: a byte (returned) or a class escape such as `\d` (merged into `set`, returns -1).
  bool classAtom(std::bitset<256> &set, int &byte) {
    if (atEnd())
      return fail("missing ']'");
    if (peek() != '\\') {
      byte = static_cast<unsigned char>(s_[i_++]);
      return true;
    }
    ++i_;
    if (isClassEscape(peek())) {
      set |= classEscapeSet(s_[i_++]);
      byte = -1;
      return true;
    }
    byte = characterEscape(true);
    return byte >= 0;
  }

  bool characterClass(Node &out) {
    bool negated = eat('^');
    std::bitset<256> set;
    // A ']' closes the class even in first place: `[]` matches no byte and `[^]` matches every
    // byte, line breaks included.
    while (!eat(']')) {
      int first = -1, last = -1;
      if (!classAtom(set, first))
        return false;
      // A '-' right before the closing ']' is no range, so `[a-]` holds 'a' and '-'.
      if (peek() == '-' && peek(1) != ']' && peek(1) != '\0') {
        ++i_;
        if (!classAtom(set, last))
          return false;
        if (first < 0 || last < 0) {
          // A range with a class escape at either end is just the members and a '-'.
          set['-'] = true;
          if (first >= 0)
            set[static_cast<size_t>(first)] = true;
          if (last >= 0)
            set[static_cast<size_t>(last)] = true;
          continue;
        }
        if (first > last)
          return fail("invalid range in character class");
        for (int b = first; b <= last; ++b)
          set[static_cast<size_t>(b)] = true;
        continue;
      }
      if (first >= 0)
        set[static_cast<size_t>(first)] = true;
    }
    // Flipped after all members are merged, so the negation also covers escapes: `[^\d_]` excludes
    // the digits and '_'.
    if (negated)
      set.flip();
    out = classNode(set);
    return true;
  }

  std::string_view s_;
  size_t i_ = 0;
  Regex &re_;
  std::string error_;
  uint32_t groups_ = 0;
  std::vector<uint32_t> backRefs_;
};

// Emits the program in tree order. Forward targets are unknown at first, so splits and jumps are
// added with placeholders and patched by index; a reference into program_ could dangle when it
// grows.
class Regex::Compiler {
public:
  explicit Compiler(Regex &re) : re_(re) {}

  bool compile(const Node &root, std::string &error) {
    // Slots 0 and 1 bracket the whole pattern and give captures their group 0.
    add({Op::Save, 0});
    bool ok = emit(root) && add({Op::Save, 1}) && add({Op::Match});
    if (!ok)
      error = "regex too large";
    return ok;
  }

private:
  size_t here() const { return re_.program_.size(); }
  bool add(Inst inst) {
    if (re_.program_.size() >= kMaxProgram)
      return false;
    re_.program_.push_back(inst);
    return true;
  }
  uint32_t pc() const { return static_cast<uint32_t>(here()); }

  bool emit(const Node &node) {
    using Kind = Node::Kind;
    switch (node.kind) {
    case Kind::Empty:
      return true;
    case Kind::Char:
      return add({Op::Char, node.value});
    case Kind::Any:
      return add({Op::Any});
    case Kind::Class:
      return add({Op::Class, node.value});
    case Kind::LineStart:
      return add({Op::LineStart});
    case Kind::LineEnd:
      return add({Op::LineEnd});
    case Kind::WordBoundary:
      return add({Op::WordBoundary});
    case Kind::NotWordBoundary:
      return add({Op::NotWordBoundary});
    case Kind::BackRef:
      return add({Op::BackRef, node.value});
    case Kind::Concat:
      for (const Node &child : node.children)
        if (!emit(child))
          return false;
      return true;
    case Kind::Alt: {
      std::vector<size_t> exits;
      // Every branch but the last gets a split before it and a jump after it. For `a|b`: 0 Save, 1
      // Split(2, 4), 2 Char a, 3 Jump 5, 4 Char b, 5 Save, 6 Match. The search tries x before y,
      // so earlier branches win.
      for (size_t k = 0; k + 1 < node.children.size(); ++k) {
        size_t split = here();
        if (!add({Op::Split, pc() + 1}) || !emit(node.children[k]))
          return false;
        exits.push_back(here());
        if (!add({Op::Jump}))
          return false;
        re_.program_[split].y = pc();
      }
      if (!emit(node.children.back()))
        return false;
      for (size_t exit : exits)
        re_.program_[exit].x = pc();
      return true;
    }
    case Kind::Group:
      if (node.value == 0)
        return emit(node.children.front());
      // Group k uses slots 2k and 2k+1, matching the pairs that BackRef reads. Copies of a
      // repeated group write the same slots, so the last iteration is the one kept.
      return add({Op::Save, 2 * node.value}) && emit(node.children.front()) &&
             add({Op::Save, 2 * node.value + 1});
    case Kind::Lookahead:
    case Kind::NegativeLookahead: {
      // The body ends in its own Match, which makes the nested matchFrom return, and x leads past
      // it. `(?=a)b` gives 1 Lookahead(4), 2 Char a, 3 Match, 4 Char b.
      size_t look = here();
      if (!add({node.kind == Kind::Lookahead ? Op::Lookahead : Op::NegativeLookahead}) ||
          !emit(node.children.front()) || !add({Op::Match}))
        return false;
      re_.program_[look].x = pc();
      return true;
    }
    case Kind::Repeat:
      return emitRepeat(node);
    }
    return false;
  }

  // Points a split at `body` and `exit`, in the order the quantifier prefers.
  void orderSplit(size_t split, uint32_t body, uint32_t exit, bool greedy) {
    re_.program_[split].x = greedy ? body : exit;
    re_.program_[split].y = greedy ? exit : body;
  }

  bool emitRepeat(const Node &node) {
    const Node &body = node.children.front();
    // The required iterations are plain copies of the body, so `a{3}` becomes three Char
    // instructions, and large counts use up kMaxProgram quickly.
    for (int k = 0; k < node.min; ++k)
      if (!emit(body))
        return false;
    if (node.max < 0) {
      // An iteration that consumes nothing ends the loop (Mark/Progress), as ECMAScript requires.
      uint32_t loop = pc(), reg = re_.registers_++;
      // Each emitted loop has its own register, since nested loops are active at the same time.
      // `a*` gives 1 Split(2, 6), 2 Mark, 3 Char a, 4 Progress, 5 Jump 1, with 6 as the exit; a
      // lazy loop swaps the split's two targets.
      if (!add({Op::Split}) || !add({Op::Mark, reg}) || !emit(body) || !add({Op::Progress, reg}) ||
          !add({Op::Jump, loop}))
        return false;
      orderSplit(loop, loop + 1, pc(), node.greedy);
      return true;
    }
    // Each optional copy has its own split, whose exit lies just past that copy. `a{0}` runs
    // neither loop and emits nothing.
    for (int k = node.min; k < node.max; ++k) {
      size_t split = here();
      if (!add({Op::Split}) || !emit(body))
        return false;
      orderSplit(split, static_cast<uint32_t>(split + 1), pc(), node.greedy);
    }
    return true;
  }

  Regex &re_;
};

std::optional<Regex> Regex::compile(std::string_view source, std::string &error) {
  Regex re;
  Node root;
  // The || stops after a failed parse, so the compiler never sees a partial tree.
  if (!Parser(source, re).parse(root, error) || !Compiler(re).compile(root, error))
    return std::nullopt;
  re.computeFirstBytes();
  return re;
}

// search skips each position whose byte is not in this set, so the set may be too large but must
// not miss a possible first byte. `a*b` gives 'a' and 'b': the walk follows both sides of the
// split.
void Regex::computeFirstBytes() {
  // Walk the instructions reachable from the start without consuming input.
  std::vector<bool> reached(program_.size());
  std::vector<uint32_t> work{0};
  while (!work.empty()) {
    uint32_t pc = work.back();
    work.pop_back();
    // Loops jump back to their split, so without this check the walk would not end.
    if (reached[pc])
      continue;
    reached[pc] = true;
    const Inst &inst = program_[pc];
    switch (inst.op) {
    case Op::Char:
      firstBytes_[inst.x] = true;
      break;
    case Op::Any:
      firstBytes_.set();
      firstBytes_['\n'] = firstBytes_['\r'] = false;
      break;
    case Op::Class:
      firstBytes_ |= classes_[inst.x];
      break;
    case Op::Split:
      work.push_back(inst.x);
      work.push_back(inst.y);
      break;
    case Op::Jump:
      work.push_back(inst.x);
      break;
    case Op::Save:
    case Op::Mark:
    case Op::Progress:
      // The next index exists because a compiled program ends in Match.
      work.push_back(pc + 1);
      break;
    default:
      // Assertions, back-references, lookahead and an empty match: any position may start a match.
      firstBytes_.set();
      return;
    }
  }
}


} // namespace zolm::check

// Qualified class names
#include "quarn/TypeName.h"

namespace quarn::detail {

std::string extractTypeName(StringRef signature) {
  // GCC: "... [with DesiredTypeName = ns::Foo; ...]" or "... = ns::Foo]".
  // Clang: "... [DesiredTypeName = ns::Foo]".
  StringRef key = "DesiredTypeName = ";
  size_t start = signature.find(key);
  if (start == StringRef::npos) return signature.str();
  StringRef rest = signature.substr(start + key.size());
  // The name ends at the first ';' or the closing ']' outside any brackets.
  size_t end = 0;
  int depth = 0;
  for (; end < rest.size(); ++end) {
    char c = rest[end];
    if (c == '<' || c == '(' || c == '[' || c == '{') ++depth;
    else if (c == '>' || c == ')' || c == '}') --depth;
    else if (c == ']' && depth-- == 0) break;
    else if (c == ';' && depth == 0) break;
  }
  StringRef name = rest.take_front(end).rtrim();

  // Spell the unnamed namespace the same way on every compiler.
  std::string result;
  result.reserve(name.size() + 16);
  StringRef gccSpelling = "{anonymous}";
  while (!name.empty()) {
    size_t pos = name.find(gccSpelling);
    if (pos == StringRef::npos) {
      result += name;
      break;
    }
    result += name.take_front(pos);
    result += "(anonymous namespace)";
    name = name.drop_front(pos + gccSpelling.size());
  }
  return result;
}

} // namespace quarn::detail

// zolm-check: verifies a tool's output against the check lines of a test file.
//   zolm-check [--check-prefix=P]... [--input-file=F] CHECKFILE      (input on stdin by default)
// Exit status: 0 when every check holds, 1 on a mismatch, 2 for usage errors and malformed check files.

#include "CheckFile.h"
#include "InputText.h"
#include "Matcher.h"
#include "Report.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace zolm::check;

namespace {

constexpr int kMismatch = 1;
constexpr int kUsageError = 2;

constexpr std::string_view kUsage =
    "usage: zolm-check [--check-prefix=P]... [--check-prefixes=P1,P2] [--input-file=F] CHECKFILE\n";

// Prints the message and the usage text, then returns the exit status, so callers can report and
// leave in one statement.
int usageError(const std::string &message) {
  std::fprintf(stderr, "zolm-check: error: %s\n%.*s", message.c_str(), static_cast<int>(kUsage.size()),
               kUsage.data());
  return kUsageError;
}

std::optional<std::string> readAll(std::FILE *file) {
  std::string out;
  char chunk[1 << 16];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    out.append(chunk, n);
  // fread returns 0 both at the end and on an error; this tells them apart, so a partial read is
  // not taken for the full contents. An empty file gives an empty string, not nullopt.
  if (std::ferror(file))
    return std::nullopt;
  return out;
}

std::optional<std::string> readFile(const std::string &path) {
  if (path == "-")
    return readAll(stdin);
  // Binary mode keeps line endings as they are in the file.
  std::FILE *file = std::fopen(path.c_str(), "rb");
  if (!file)
    return std::nullopt;
  auto contents = readAll(file);
  std::fclose(file);
  return contents;
}

bool isValidPrefix(std::string_view prefix) {
  if (prefix.empty() || !std::isalpha(static_cast<unsigned char>(prefix[0])))
    return false;
  for (char c : prefix)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
      return false;
  return true;
}

struct Options {
  std::vector<std::string> prefixes;
  std::string inputFile = "-";
  std::string checkFile;
};

// Accepts `--name=value` and `--name value`.
std::optional<std::string> optionValue(std::string_view name, std::string_view arg, int &i, int argc,
                                       char **argv, bool &missing) {
  // nullopt means either "not this option" or, with `missing` set, "this option without a value".
  // In the `--name value` form, `i` moves on so that the caller's loop skips the value.
  if (arg.substr(0, name.size()) != name)
    return std::nullopt;
  std::string_view rest = arg.substr(name.size());
  if (rest.empty()) {
    if (i + 1 >= argc) {
      missing = true;
      return std::nullopt;
    }
    return std::string(argv[++i]);
  }
  // Keeps a longer option from matching a shorter name: for `--check-prefixes=A` and the name
  // `--check-prefix` the rest is `es=A`, so the caller goes on to the next name.
  if (rest[0] != '=')
    return std::nullopt;
  return std::string(rest.substr(1));
}

// A returned number is the exit status to leave with, 0 after the help text; nullopt means that
// `options` is complete and checked.
std::optional<int> parseOptions(int argc, char **argv, Options &options) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
      return 0;
    }
    bool missing = false;
    if (auto value = optionValue("--check-prefix", arg, i, argc, argv, missing)) {
      options.prefixes.push_back(*value);
    } else if (auto list = optionValue("--check-prefixes", arg, i, argc, argv, missing)) {
      for (size_t start = 0;;) {
        // find gives npos after the last comma, and min turns that into the list's end. "A,B"
        // yields "A" and "B"; "A," also yields an empty name, which the validation below rejects.
        size_t comma = std::min(list->find(',', start), list->size());
        options.prefixes.push_back(list->substr(start, comma - start));
        if (comma == list->size())
          break;
        start = comma + 1;
      }
    } else if (auto file = optionValue("--input-file", arg, i, argc, argv, missing)) {
      options.inputFile = *file;
    } else if (missing) {
      // Tested after all the option names, since an option that lacks its value also comes back as
      // nullopt.
      return usageError("missing value for '" + std::string(arg) + "'");
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is not an option but a positional argument, which readFile takes as stdin.
      return usageError("unknown option '" + std::string(arg) + "'");
    } else {
      positional.emplace_back(arg);
    }
  }
  if (positional.size() != 1)
    return usageError(positional.empty() ? "no check file given" : "more than one check file given");
  options.checkFile = positional.front();
  if (options.prefixes.empty())
    options.prefixes.push_back("CHECK");
  // Runs after the default is filled in and covers both prefix options together, so a name
  // repeated across them is also caught.
  for (size_t i = 0; i < options.prefixes.size(); ++i) {
    const std::string &prefix = options.prefixes[i];
    if (!isValidPrefix(prefix))
      return usageError("invalid check prefix '" + prefix +
                        "': it must start with a letter and hold only letters, digits, '-' and '_'");
    for (size_t j = 0; j < i; ++j)
      if (options.prefixes[j] == prefix)
        return usageError("check prefix '" + prefix + "' given twice");
  }
  return std::nullopt;
}

} // namespace

int main(int argc, char **argv) {
  Options options;
  if (auto exitCode = parseOptions(argc, argv, options))
    return *exitCode;

  auto checkBuffer = readFile(options.checkFile);
  if (!checkBuffer)
    return usageError("cannot read check file '" + options.checkFile + "'");
  // The check file is parsed before the input is read, so a malformed one ends the run with status
  // 2 without touching the input.
  auto directives = parseCheckFile(options.checkFile, *checkBuffer, options.prefixes);
  if (!directives)
    return kUsageError;

  auto inputBuffer = readFile(options.inputFile);
  if (!inputBuffer)
    return usageError("cannot read input file '" + options.inputFile + "'");
  InputText input(options.inputFile == "-" ? "<stdin>" : options.inputFile, std::move(*inputBuffer));

  Report report(options.checkFile);
  return Matcher(input, *directives, report).run() ? 0 : kMismatch;
}

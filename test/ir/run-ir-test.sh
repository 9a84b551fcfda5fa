#!/usr/bin/env bash
# Runs the `// RUN:` lines of one IR test file: run-ir-test.sh FILE TOOLDIR...
#  - a RUN line ending in `\` continues on the next RUN line;
#  - `%s` is the file, `%S` its directory, `%t` a temporary path of this test, `%%` a literal `%`;
#  - each line runs under `bash -o pipefail -c` in an empty temporary directory, with the tool directories
#    first on PATH and `not CMD...` (succeeds exactly when CMD exits with a failure status; a crash, a signal
#    or a missing command stays a failure).
# Stops at the first failing line and prints it with its output. A file without RUN lines fails.
set -u

if (($# < 1)); then
  echo "usage: $0 FILE [TOOLDIR...]" >&2
  exit 2
fi
file="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
shift
if [[ ! -f $file ]]; then
  echo "error: no such test file: $file" >&2
  exit 1
fi

# Collect the RUN lines, joining continuations.
commands=()
lines=()
pending=""
pendingLine=0
lineNumber=0
runLine='^[[:space:]]*//[[:space:]]*RUN:(.*)$'
while IFS= read -r line || [[ -n $line ]]; do
  lineNumber=$((lineNumber + 1))
  [[ $line =~ $runLine ]] || continue
  part="${BASH_REMATCH[1]}"
  part="${part%"${part##*[![:space:]]}"}"
  if ((pendingLine)); then
    part="${part#"${part%%[![:space:]]*}"}"
  else
    pendingLine=$lineNumber
  fi
  if [[ $part == *\\ ]]; then
    pending+="${part%\\} "
    continue
  fi
  commands+=("$pending$part")
  lines+=("$pendingLine")
  pending=""
  pendingLine=0
done <"$file"
if ((pendingLine)); then
  echo "$file:$pendingLine: error: RUN line ends with '\\' but no RUN line follows" >&2
  exit 1
fi
if ((${#commands[@]} == 0)); then
  echo "$file: error: no RUN lines found" >&2
  exit 1
fi

tmp="$(mktemp -d "${TMPDIR:-/tmp}/zolm-ir.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/bin" "$tmp/work"
cat >"$tmp/bin/not" <<'NOT'
#!/usr/bin/env bash
"$@"
status=$?
if ((status == 0)); then
  exit 1
fi
# 126/127: not executable or not found; above 128: killed by a signal. Neither is an expected failure.
if ((status >= 126)); then
  echo "not: '$1' did not fail normally (exit status $status)" >&2
  exit "$status"
fi
exit 0
NOT
chmod +x "$tmp/bin/not"

toolPath=""
for dir in "$@"; do
  [[ -d $dir ]] && dir="$(cd "$dir" && pwd)"
  toolPath+="$dir:"
done
export PATH="$toolPath$tmp/bin:$PATH"
export LC_ALL=C
# Sanitizer reports must end the process with a signal, or `not` would take them for an expected failure.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}abort_on_error=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}abort_on_error=1"

substitute() {
  local s="$1" percent=$'\x01'
  local pp='%%' ps='%s' pS='%S' pt='%t'
  s="${s//"$pp"/"$percent"}"
  s="${s//"$ps"/"$file"}"
  s="${s//"$pS"/"$(dirname "$file")"}"
  s="${s//"$pt"/"$tmp/test.tmp"}"
  printf '%s' "${s//"$percent"/%}"
}

for i in "${!commands[@]}"; do
  command="$(substitute "${commands[$i]}")"
  (cd "$tmp/work" && bash -o pipefail -c "$command") </dev/null >"$tmp/output" 2>&1
  status=$?
  if ((status != 0)); then
    echo "FAIL: $file:${lines[$i]}: RUN line exited with status $status"
    echo "RUN: ${commands[$i]}"
    echo "command: $command"
    echo "--- output ---"
    cat "$tmp/output"
    exit 1
  fi
done
exit 0

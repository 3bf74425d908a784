#!/usr/bin/env bash
# completion_test.sh DIR: loads bash-completion and the scripts in DIR, completes command lines
# and compares what is offered with what each should offer.
set -u
dir=$1
source /usr/share/bash-completion/bash_completion || exit 1
for script in "$dir"/jex "$dir"/jex-pack "$dir"/jex-printer-sim "$dir"/jex-reg "$dir"/jex-history; do
  source "$script" || exit 1
done

cd "$(mktemp -d)" || exit 1
trap 'rm -rf "$PWD"' EXIT
mkdir pkg
touch pkg.reg

# Outside a real completion bash refuses compopt; what it would set is not under test here.
compopt() { :; }

checked=0
failed=0
# expect 'COMMAND LINE' 'WORDS OFFERED' (the line is completed at its end)
expect() {
  local line=$1 want=$2
  COMP_LINE=$line
  COMP_POINT=${#line}
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  local function
  function=$(complete -p "${COMP_WORDS[0]}" | sed -E 's/.*-F ([^ ]+).*/\1/')
  "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' ')
  checked=$((checked + 1))
  if [[ $got != "$want" ]]; then
    echo "FAILED: '$line' offers '$got', not '$want'"
    failed=$((failed + 1))
  fi
}

expect 'jex -m ' '1 2 3'
expect 'jex -m 2 -o ' 'json'
expect 'jex -m 2 -e ' '1 2'
expect 'jex --v' '--version'
expect 'jex -m 2 --v' ''
expect 'jex -m 2 -d ' ''
expect 'jex-pack --package p' 'pkg'
expect 'jex-pack --pa' '--package'
expect 'jex-printer-sim ' '--help --version mkfw serve'
expect 'jex-printer-sim serve --fault late' 'late-restart:'
expect 'jex-printer-sim mkfw --s' '--size'
expect 'jex-reg ' '--help --version delete export get import list set'
expect 'jex-reg set HKLM\Software\Talvern jexlog ' 'dword sz'
expect 'jex-reg import ' 'pkg pkg.reg'
expect 'jex-history -o ' 'json'
expect 'jex-history --d' '--db --device'

echo "$((checked - failed)) passed, $failed failed"
((failed == 0))

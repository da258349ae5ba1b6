#!/bin/sh
# Keeps the manual pages true to the programs: every option a program's --help lists appears in its
# page, vorlan-cli's page has a section for every sub-command with that sub-command's options and no
# option the sub-command has lost, and man reads every page without a warning.
#   check-manpages.sh PROGRAM_DIR SOURCE_DIR WITH_QT
set -eu
bin=$1 source=$2 with_qt=$3
fail() { echo "FAIL: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The options in a text, one a line: words that start with - or -- and a letter, after a space, a
# comma, a bracket or a bar. Man pages write - as \- and switch fonts with \fX.
options() {
  sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' |
    grep -oE '(^|[][[:space:],|(])--?[A-Za-z][A-Za-z0-9-]*' | sed 's/^[^-]*//' | sort -u
}
# The text of a page with the escapes removed, for word matches.
plain() { sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' "$1"; }
has_option() { grep -Eq -- "(^|[^A-Za-z0-9-])$2([^A-Za-z0-9-]|\$)" "$1"; }

check_page() {  # page help-text-file what [options left out]
  for option in $(options <"$2"); do
    case " ${4:-} " in *" $option "*) continue ;; esac
    has_option "$1" "$option" || fail "$3 lists $option, its manual page does not"
  done
}

pages=$source/data/man
programs="vorlan-cli qztr"
[ "$with_qt" = ON ] && programs="$programs vorlan"
for program in $programs; do
  page=$pages/$program.1
  [ -s "$page" ] || fail "$program has no manual page"
  plain "$page" >"$work/$program.txt"
  QT_QPA_PLATFORM=offscreen "$bin/$program" --help >"$work/$program.help" 2>&1 || fail "$program --help failed"
  [ "$(options <"$work/$program.help" | wc -l)" -gt 0 ] || fail "no option found in $program --help"
  check_page "$work/$program.txt" "$work/$program.help" "$program --help"
  if command -v man >/dev/null; then
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>"$work/man.log" >/dev/null || fail "man cannot read $page"
    [ ! -s "$work/man.log" ] || fail "man warns about $program.1: $(head -n 3 "$work/man.log")"
  fi
done

# vorlan-cli: one section a sub-command, ".SS "name ...", holding that sub-command's options.
"$bin/vorlan-cli" --help | sed -n '/^[Ss][Uu][Bb][Cc][Oo][Mm][Mm][Aa][Nn][Dd][Ss]:/,$p' | sed -n 's/^  \([a-z][a-z0-9-]*\) .*/\1/p' >"$work/commands"
[ "$(wc -l <"$work/commands")" -ge 10 ] || fail "too few sub-commands in vorlan-cli --help: $(cat "$work/commands")"
while read -r command; do
  awk -v name="$command" '
    /^\.S[SH] / { inside = ($1 == ".SS" && ($2 == "\"" name || $2 == "\"" name "\"")); next }
    inside { print }' "$pages/vorlan-cli.1" >"$work/section.raw"
  [ -s "$work/section.raw" ] || fail "vorlan-cli.1 has no section for the sub-command $command"
  plain "$work/section.raw" >"$work/section.txt"
  "$bin/vorlan-cli" "$command" --help >"$work/command.help" 2>&1 || fail "vorlan-cli $command --help failed"
  # -h and --help, which every sub-command takes, are described once for all.
  check_page "$work/section.txt" "$work/command.help" "vorlan-cli $command --help" "-h --help"
  for option in $(options <"$work/section.raw"); do
    has_option "$work/command.help" "$option" || fail "vorlan-cli.1 describes $option of $command, which $command does not take"
  done
done <"$work/commands"
echo "manual pages: every check passed"

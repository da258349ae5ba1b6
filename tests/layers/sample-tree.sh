# Sourced by the catch tests of the tree checks: the check given as $1 (made absolute), an empty sample
# tree that goes when the test ends, and put FILE LINE, which appends a line to a file of the tree.
check=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
put() {
  mkdir -p "$tree/$(dirname "$1")"
  printf '%s\n' "$2" >>"$tree/$1"
}

#!/bin/sh
# Makes the Debian package from the build tree the suite has just built (cpack installs that tree, it
# builds nothing) and inspects it: the control fields, the dependencies dpkg-shlibdeps found beside the
# ones named by hand, the files, their owners, no path of the build machine inside any file, stripped
# programs; then lintian, when it is installed: no errors, and no warning that packaging/lintian-warnings
# does not list with its reason.
#   check-package.sh CPACK BUILD_DIR WORK_DIR SOURCE_DIR WITH_QT VERSION
set -eu
cpack=$1 build=$2 work=$3 source=$4 with_qt=$5 version=$6
fail() { echo "FAIL: $*"; exit 1; }
command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null ||
  { echo "package: dpkg-deb or dpkg-shlibdeps is missing, nothing checked"; exit 77; }

rm -rf "$work"
mkdir -p "$work"
"$cpack" --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || fail "cpack: $(tail -n 5 "$work/cpack.log")"
deb=$work/vorlan_${version}_amd64.deb
[ -s "$deb" ] || fail "cpack made no $(basename "$deb"): $(ls "$work")"

# The control fields.
dpkg-deb -f "$deb" >"$work/control"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vorlan ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = graphics ] || fail "Section: $(field Section)"
field Maintainer | grep -q '<.*@.*>' || fail "Maintainer: $(field Maintainer)"
[ "$(field Description | wc -l)" -gt 5 ] || fail "no long description: $(field Description)"
# Dependencies: libraries with the lowest versions dpkg-shlibdeps derives from the symbols the programs
# use (no hand-written list carries those), and the plugins named by hand.
depends=$(field Depends)
echo "$depends" | tr ',' '\n' | sed 's/^ *//' >"$work/depends"
depends_on() { grep -q "^$1\( (>= [^)]*)\)\{0,1\}\$" "$work/depends"; }
versioned() { grep -q "^$1 (>= [^)]*)\$" "$work/depends"; }
for library in libc6 libstdc++6 libfmt9 libexpat1 libfreetype6 libfontconfig1 libpolyclipping22; do
  versioned "$library" || fail "Depends lacks $library (>= ...) from the symbols used: $depends"
done
depends_on libpotrace0 || fail "Depends lacks libpotrace0: $depends"
if [ "$with_qt" = ON ]; then
  for library in libqt6core6 libqt6gui6 libqt6widgets6; do
    versioned "$library" || fail "Depends lacks $library: $depends"
  done
  grep -qx libqt6svg6 "$work/depends" || fail "Depends lacks the SVG plugins (libqt6svg6): $depends"
fi

# The files, all root's, all below /usr.
dpkg-deb -c "$deb" >"$work/contents"
programs="vorlan-cli qztr"
pages="vorlan-cli.1.gz qztr.1.gz"
if [ "$with_qt" = ON ]; then
  programs="vorlan $programs"
  pages="vorlan.1.gz $pages"
fi
expected="./usr/share/doc/vorlan/copyright ./usr/share/doc/vorlan/changelog.gz
  ./usr/share/vorlan/languages/english.lng ./usr/share/vorlan/pst/GRBL_mm.pst ./usr/share/vorlan/RomanC.fnd
  ./usr/share/vorlan/SFonts/Block.fnd ./usr/share/vorlan/SFonts/LICENSE.hershey ./usr/share/vorlan/Library.blk
  ./usr/share/vorlan/tools/Tools_mm.tlb ./usr/share/vorlan/help/index.html ./usr/share/mime/packages/vorlan.xml"
[ "$with_qt" = ON ] && expected="$expected ./usr/share/metainfo/org.vorlan.Vorlan.metainfo.xml
  ./usr/share/applications/vorlan.desktop ./usr/share/icons/hicolor/scalable/apps/vorlan.svg"
for program in $programs; do expected="$expected ./usr/bin/$program"; done
for page in $pages; do expected="$expected ./usr/share/man/man1/$page"; done
for file in $expected; do
  grep -q " $file\$" "$work/contents" || fail "the package lacks $file"
done
awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' "$work/contents" >"$work/owners" ||
  fail "files not owned by root: $(head -n 3 "$work/owners")"
awk '$6 !~ /^\.\/usr\// && $6 != "./" { print $6; bad = 1 } END { exit bad }' "$work/contents" >"$work/outside" ||
  fail "files outside /usr: $(head -n 3 "$work/outside")"
# No path of the build machine in any file, and the programs carry no debug information.
dpkg-deb -x "$deb" "$work/root"
for tree in "$source" "$build"; do
  if grep -rlF "$tree" "$work/root" >"$work/paths"; then
    fail "files name the folder $tree: $(head -n 3 "$work/paths" | sed "s|$work/root||")"
  fi
done
for program in $programs; do
  if readelf -S "$work/root/usr/bin/$program" | grep -q '\.debug_'; then fail "usr/bin/$program is not stripped"; fi
done

# lintian's verdict.
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
  if grep '^E: ' "$work/lintian.log" >"$work/lintian.errors"; then fail "lintian errors: $(cat "$work/lintian.errors")"; fi
  accepted=$(sed -n 's/^\([a-z0-9][a-z0-9-]*\)[[:space:]].*/\1/p' "$source/packaging/lintian-warnings")
  grep '^W: ' "$work/lintian.log" | while read -r _ _ tag _; do
    echo "$accepted" | grep -qx "$tag" || echo "$tag"
  done >"$work/lintian.new"
  [ ! -s "$work/lintian.new" ] || fail "lintian warnings not in packaging/lintian-warnings: $(cat "$work/lintian.new")"
else
  echo "package: lintian is not installed, its checks were left out"
fi
rm -rf "$work"
echo "package: every check passed"

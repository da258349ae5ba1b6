#!/bin/sh
# Installs a build tree into a fresh prefix and checks what a desktop gets from it: the programs in bin,
# the data in share/vorlan, the desktop entry, the icon and the project file type; then runs the
# INSTALLED programs from a moved copy of the prefix, so that they can only have found their data where
# an installation keeps it.
#   check-install.sh CMAKE BUILD_DIR WORK_DIR SOURCE_DIR WITH_QT VERSION
set -eu
cmake=$1 build=$2 work=$3 source=$4 with_qt=$5 version=$6
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work"
mkdir -p "$work"
prefix=$work/first
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install: $(tail -n 3 "$work/install.log")"

programs="vorlan-cli qztr"
[ "$with_qt" = ON ] && programs="vorlan $programs"
for program in $programs; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is missing"
  # Nothing at run time may point into the build tree.
  if readelf -d "$prefix/bin/$program" | grep -E 'RPATH|RUNPATH' | grep -qF "$build"; then
    fail "bin/$program keeps a run path into the build tree"
  fi
done
data=$prefix/share/vorlan
for file in languages/english.lng pst/Fanuc_mm.pst pst/Heidenhain_mm.pst SFonts/Block.fnd SFonts/LICENSE.hershey \
            RomanC.fnd Library.blk tools/Tools_mm.tlb help/index.html help/guide.css; do
  [ -s "$data/$file" ] || fail "share/vorlan/$file is missing"
done
# Every picture the guide shows is installed with it.
for image in $(grep -o 'images/[a-z0-9-]*\.png' "$data/help/index.html" | sort -u); do
  [ -s "$data/help/$image" ] || fail "the guide shows $image, which is not installed"
done
[ ! -e "$prefix/bin/languages" ] || fail "data was installed beside the programs"

desktop=$prefix/share/applications/vorlan.desktop
icon=$prefix/share/icons/hicolor/scalable/apps/vorlan.svg
mime=$prefix/share/mime/packages/vorlan.xml
[ -s "$mime" ] || fail "$mime is missing"
xmllint --noout "$mime" || fail "the MIME package is not well-formed XML"
# The desktop entry and its icon come with the desktop program, and only with it.
if [ "$with_qt" = ON ]; then
  for file in "$desktop" "$icon"; do [ -s "$file" ] || fail "$file is missing"; done
  desktop-file-validate "$desktop" || fail "desktop-file-validate refuses vorlan.desktop"
  grep -qx 'Exec=vorlan %F' "$desktop" || fail "the desktop entry does not start vorlan with the files"
  grep -qx 'Icon=vorlan' "$desktop" || fail "the desktop entry does not name the icon"
  grep -q '^MimeType=.*application/x-vorlan-project;' "$desktop" || fail "the desktop entry does not take projects"
  xmllint --noout "$icon" || fail "the icon is not well-formed XML"
else
  [ ! -e "$desktop" ] || fail "a build without the desktop program installs its desktop entry"
fi
# What a software centre shows: AppStream data that names the desktop entry it describes.
if [ "$with_qt" = ON ]; then
  metainfo=$prefix/share/metainfo/org.vorlan.Vorlan.metainfo.xml
  [ -s "$metainfo" ] || fail "$metainfo is missing"
  grep -q '<launchable type="desktop-id">vorlan.desktop</launchable>' "$metainfo" ||
    fail "the AppStream data does not launch vorlan.desktop"
  grep -q '<mediatype>application/x-vorlan-project</mediatype>' "$metainfo" || fail "the AppStream data lacks the project type"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "the AppStream data lacks the release $version"
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
      fail "appstreamcli validate: $(cat "$work/appstream.log")"
  else
    echo "install: appstreamcli is not installed, the AppStream data was not validated"
  fi
fi
# The MIME package compiles, with the glob and the version tag a project starts with.
update-mime-database "$prefix/share/mime" >"$work/mime.log" 2>&1 || fail "update-mime-database: $(cat "$work/mime.log")"
grep -qx '50:application/x-vorlan-project:\*\.fwp' "$prefix/share/mime/globs2" || fail "no *.fwp glob"
grep -aq 'QZ-001' "$prefix/share/mime/magic" || fail "no project magic"
grep -aq 'QZ-002' "$prefix/share/mime/magic" || fail "no magic for projects whose toolpaths move in Z"
head -c 6 "$source/tests/data/machining/three-operations.fwp" | grep -qx 'QZ-001' ||
  fail "a project no longer starts with the magic of the MIME package"

# The installed programs run from another place than where they were installed.
mv "$prefix" "$work/moved"
prefix=$work/moved
unset VORLAN_PROGRAM_PATH
export VORLAN_USER_PATH="$work/user"
cp "$source/tests/data/machining/three-operations.fwp" "$work/"
# post reads the installed definition and writes the golden program.
"$prefix/bin/vorlan-cli" post "$work/three-operations.fwp" --pst Fanuc_mm >"$work/post.json" || fail "post: $(cat "$work/post.json")"
grep -q "\"definition\": \"$prefix/share/vorlan/pst/Fanuc_mm.pst\"" "$work/post.json" ||
  fail "post used another definition: $(cat "$work/post.json")"
cmp "$work/three-operations.nc" "$source/tests/data/nc/Fanuc_mm.expected" || fail "the installed post wrote another program"
# Single-line text needs the installed SFonts; trace needs the installed tracer.
"$prefix/bin/vorlan-cli" text Vorlan "$work/text.fwp" --single-line 0 >"$work/text.json" || fail "text failed"
grep -q '"polylines": 20' "$work/text.json" || fail "text: $(cat "$work/text.json")"
"$prefix/bin/vorlan-cli" trace "$source/tests/data/machining/logo.bmp" "$work/logo.fwp" >"$work/trace.json" ||
  fail "trace failed"
grep -q '"polylines": [1-9]' "$work/trace.json" || fail "trace: $(cat "$work/trace.json")"
if [ "$with_qt" = ON ]; then
  QT_QPA_PLATFORM=offscreen "$prefix/bin/vorlan" --version >"$work/version.txt" 2>&1 || fail "vorlan --version failed"
  grep -qx 'Vorlan [0-9][0-9.]*' "$work/version.txt" || fail "vorlan --version: $(cat "$work/version.txt")"
fi
rm -rf "$work"
echo "install: every check passed"

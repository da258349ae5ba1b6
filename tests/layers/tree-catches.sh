#!/bin/sh
# scripts/check-tree on a small tree with one place of each kind it must refuse (and some it must let
# through): it names each bad one with its file and line and fails; without them it passes.
set -eu
. "$(dirname "$0")/sample-tree.sh"
put src/platform/Language.cpp 'std::string Warning() { return Lookup("String", "450"); }'
put src/editing/Trim.cpp 'Services.MessageBox(program.LangString(LangKey::WarningCaption), "");'
put src/shell/CMakeLists.txt 'vorlan_layer(shell RECURSE)'
put src/shell/main/MainWindow.cpp 'label->setText("3");'
put src/shell/machining/Tree.cpp 'item->setData(0, Qt::UserRole, QVariant::fromValue(&op));'
put tests/support/WindowFixture.h 'inline void ClickAt(TMainWindow& window, double x, double y) {
  Click(window, x, y);
}'
put tests/shell/PanelsTest.cpp '  std::string Bytes() { return SavedBytes(window.Document()); }'
put tests/editing/TrimTest.cpp '  std::string Bytes() { return SavedBytes(h.Doc); }'
put tests/nc/ProcessTest.cpp 'ASSERT_TRUE(process->Wait(10s));'
sh_ok=$(cd "$tree" && "$check" . 2>&1) || { echo "a clean tree failed:"; echo "$sh_ok"; exit 1; }

put src/editing/Trim.cpp 'Services.MessageBox(program.Lookup("String", "463"), "");'
put src/files/Dxf.cpp 'const std::string caption = language.LangString(static_cast<LangKey>(450));'
put src/shell/machining/Tree.cpp 'return static_cast<TOpManagerField*>(item->data(0, Qt::UserRole).value<void*>());'
put src/interaction/Prg.h '  void* UserObject = nullptr;'
put src/shell/Panels.cpp '// a panel'
put tests/shell/ViewTest.cpp 'void ClickAt(TMainWindow& window, double x, double y) {
  Click(window, x, y);
}'
put tests/files/VectorizeTest.cpp 'EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);'
put tests/shell/OpenTest.cpp '  QElapsedTimer timer;'
status=0
out=$(cd "$tree" && "$check" . 2>&1) || status=$?
expected='src/editing/Trim.cpp:2: a language text by its number; name it in platform/LanguageKeys.h
src/files/Dxf.cpp:1: a language text by its number; name it in platform/LanguageKeys.h
src/interaction/Prg.h:1: an untyped pointer for an object; give it its type
src/shell/machining/Tree.cpp:2: an untyped pointer for an object; give it its type
src/shell/Panels.cpp: a source file of shell/ outside its rooms (main/, panels/, machining/, simulation/, editor/, machine/, dialogs/)
tests/files/VectorizeTest.cpp:1: a timing assertion in a test; measure it in bench/
tests/shell/OpenTest.cpp:1: a timing assertion in a test; measure it in bench/
tests/shell/ViewTest.cpp, tests/support/WindowFixture.h: both define ClickAt(TMainWindow& window, double x, double y); keep one, in tests/support
check-tree: 8 place(s) against the rules of the tree'
if [ "$status" -ne 1 ] || [ "$out" != "$expected" ]; then
  echo "status $status, output:"
  echo "$out"
  echo "expected status 1 and:"
  echo "$expected"
  exit 1
fi
echo "check-tree caught all 8"

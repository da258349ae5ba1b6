#!/bin/sh
# scripts/check-layers on a small tree with one include of each kind it must refuse (and some it must
# let through): it names each bad one with its file and line and fails; without them it passes.
set -eu
. "$(dirname "$0")/sample-tree.sh"
put src/geometry/Chains.cpp '#include "geometry/ACurva.h"'
put src/machining/Toolpath.cpp '#include "geometry/Chains.h"'
put src/machining/Toolpath.cpp '  #  include "model/QZCmp2D.h"'
put src/shell/Window.cpp '#include <QWidget>'
put src/render/Canvas.cpp '#include <QtGui/QImage>'
put apps/vorlan/main.cpp '#include <QApplication>'
put apps/vorlan-cli/CliRender.cpp '#include "interaction/QZViewport2D.h"'
put tests/editing/Test.cpp '#include "support/InteractionHarness.h"'
sh_ok=$(cd "$tree" && "$check" . 2>&1) || { echo "a clean tree failed:"; echo "$sh_ok"; exit 1; }

put src/geometry/Chains.cpp '#include "editing/Chains.h"'
put src/machining/Toolpath.cpp '#include "interaction/QZViewport2D.h"'
put src/machining/Toolpath.h '#include "display/ChainDisplay.h"'
put src/nc/Writer.cpp '#include <QString>'
put src/files/Dxf.cpp '#include "nc/PostProcessor.h"'
put apps/vorlan-cli/CliCam.cpp '#include "interaction/QZViewport2D.h"'
put apps/vorlan-cli/CliChains.cpp '#include "editing/Chains.h"'
put apps/vorlan-cli/CliRender.cpp '#include <QImage>'
put tests/machining/Test.cpp '#include "support/InteractionHarness.h"'
put src/cam/Generator.cpp '#include "geometry/Chains.h"'
status=0
out=$(cd "$tree" && "$check" . 2>&1) || status=$?
expected='src/geometry/Chains.cpp:2: includes editing/Chains.h: editing/ lies above geometry/
src/files/Dxf.cpp:1: includes nc/PostProcessor.h: nc/ lies above files/
src/machining/Toolpath.cpp:3: includes interaction/QZViewport2D.h: the CAM core does not depend on interaction/
src/machining/Toolpath.h:1: includes display/ChainDisplay.h: the CAM core does not depend on display/
tests/machining/Test.cpp:1: includes support/InteractionHarness.h: the CAM core does not depend on interaction/
src/nc/Writer.cpp:1: Qt header <QString> outside render/, shell/ and apps/vorlan
src/cam: a folder of src/ that is no layer of scripts/check-layers
apps/vorlan-cli/CliCam.cpp:1: includes interaction/QZViewport2D.h: the CAM core does not depend on interaction/
apps/vorlan-cli/CliChains.cpp:1: includes editing/Chains.h: vorlan-cli does not depend on editing/
apps/vorlan-cli/CliRender.cpp:2: Qt header <QImage> outside render/, shell/ and apps/vorlan
check-layers: 10 include(s) against the layers in 13 files'
if [ "$status" -ne 1 ] || [ "$out" != "$expected" ]; then
  echo "status $status, output:"
  echo "$out"
  echo "expected status 1 and:"
  echo "$expected"
  exit 1
fi
echo "check-layers caught all 10"

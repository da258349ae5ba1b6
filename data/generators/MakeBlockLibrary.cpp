// Writes the block library shipped with the program: a few shapes a CNC user places often.
//   CROSS    a registration cross with a ring, 20 wide, centred on the origin
//   BOLTS6   six bolt holes of diameter 6.6 on a circle of diameter 50, and the centre bore of 20
//   SLOT     a slot 40 long (centre to centre) and 8 wide, centred on the origin

#include <cmath>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "platform/Stream.h"

using namespace vorlan;

namespace {

using TMembers = std::vector<std::unique_ptr<TObject2D>>;

TMembers Cross() {
  TMembers m;
  m.push_back(std::make_unique<TLine2D>(0, MakePoint2D(-10, 0), MakePoint2D(10, 0)));
  m.push_back(std::make_unique<TLine2D>(1, MakePoint2D(0, -10), MakePoint2D(0, 10)));
  m.push_back(std::make_unique<TCerchio2D>(2, MakePoint2D(0, 0), MakePoint2D(6, 0)));
  return m;
}

TMembers BoltCircle() {
  TMembers m;
  const double pitch = 25, hole = 3.3;
  for (int i = 0; i < 6; ++i) {
    const double a = i * Pi / 3;
    const TPoint2D c = MakePoint2D(pitch * std::cos(a), pitch * std::sin(a));
    m.push_back(std::make_unique<TCerchio2D>(i, c, MakePoint2D(c.X + hole, c.Y)));
  }
  m.push_back(std::make_unique<TCerchio2D>(6, MakePoint2D(0, 0), MakePoint2D(10, 0)));
  return m;
}

TMembers Slot() {
  TMembers m;
  const double half = 20, r = 4;
  m.push_back(std::make_unique<TLine2D>(0, MakePoint2D(-half, -r), MakePoint2D(half, -r)));
  m.push_back(std::make_unique<TArco2D>(1, MakePoint2D(half, 0), MakePoint2D(half + r, 0), -Pi / 2, Pi / 2));
  m.push_back(std::make_unique<TLine2D>(2, MakePoint2D(half, r), MakePoint2D(-half, r)));
  m.push_back(std::make_unique<TArco2D>(3, MakePoint2D(-half, 0), MakePoint2D(-half + r, 0), Pi / 2, 3 * Pi / 2));
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.blk\n", argv[0]);
    return 2;
  }
  try {
    TQZCmp2D doc;
    auto add = [&](const char* name, TMembers members) {
      auto block = std::make_unique<TSourceBlock2D>(0, std::move(members), name);
      block->IsLibraryBlock = true;
      doc.AddSourceBlock(-1, std::move(block));
    };
    add("CROSS", Cross());
    add("BOLTS6", BoltCircle());
    add("SLOT", Slot());
    TAtomicFileStream file(argv[1]);
    doc.SaveLibrary(file);
    file.Commit();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    return 1;
  }
  return 0;
}

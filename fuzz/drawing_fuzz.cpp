// Fuzz target: any bytes as a drawing stream (the body of a project file) and as a block library. A
// load must end with the drawing read or with the reader's errors (ECADFileNotValid, the stream's read
// error, ECADObjClassNotFound for a container member of an unknown class), and a load that fails must
// leave the document exactly as it was. A drawing that was read must write a stream
// that reads back to the same stream.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "model/Entities.h"
#include "model/QZCmp2D.h"
#include "model/TesrakException.h"
#include "model/VectFont.h"
#include "platform/Stream.h"

namespace {

using namespace vorlan;

std::string Save(TQZCmp2D& document) {
  TMemoryStream stream;
  document.SaveToStream(stream);
  return stream.TakeBytes();
}

std::string SaveLibrary(TQZCmp2D& document) {
  TMemoryStream stream;
  document.SaveLibrary(stream);
  return stream.TakeBytes();
}

// A document that already holds something for a failed load to keep.
void Fill(TQZCmp2D& document) {
  document.Layers.Item(3).SetName("Kept");
  std::vector<std::unique_ptr<TObject2D>> members;
  members.push_back(std::make_unique<TLine2D>(0, MakePoint2D(0, 0), MakePoint2D(1, 0)));
  auto* block = document.AddSourceBlock(-1, std::make_unique<TSourceBlock2D>(0, std::move(members), "B"));
  document.AddObject(-1, std::make_unique<TCerchio2D>(0, MakePoint2D(0, 0), MakePoint2D(2, 0)));
  document.AddObject(-1, std::make_unique<TBlock2D>(0, block));
}

// Runs a load; true when it succeeded, false when it raised one of the errors a damaged file may raise.
template <typename Load>
bool Try(Load load) {
  try {
    load();
    return true;
  } catch (const ECADFileNotValid&) {
  } catch (const EStreamError&) {
  } catch (const ECADObjClassNotFound&) {
  }
  return false;
}

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "drawing_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Texts name their font by index; one registered font lets them be written back.
  static TVectFontRegistry* registry = [] {
    auto* r = new TVectFontRegistry();
    r->RegisterFont(0, std::make_unique<TVectFont>());
    return r;
  }();
  static TFontRegistryScope scope(registry);
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  {
    TQZCmp2D document;
    Fill(document);
    const std::string before = Save(document);
    TMemoryStream stream(bytes);
    if (Try([&] { document.LoadFromStream(stream); })) {
      const std::string first = Save(document);
      TQZCmp2D again;
      TMemoryStream written(first);
      if (!Try([&] { again.LoadFromStream(written); })) Fault("a written drawing does not read back");
      const std::string second = Save(again);
      TQZCmp2D third;
      TMemoryStream rewritten(second);
      if (!Try([&] { third.LoadFromStream(rewritten); })) Fault("a rewritten drawing does not read back");
      if (Save(third) != second) Fault("a drawing read back writes a different stream");
    } else if (Save(document) != before) {
      Fault("a failed load changed the drawing");
    }
  }
  {
    TQZCmp2D document;
    Fill(document);
    const std::string before = Save(document);
    TMemoryStream stream(bytes);
    if (!Try([&] { document.MergeFromStream(stream); }) && Save(document) != before)
      Fault("a failed merge changed the drawing");
  }
  {
    TQZCmp2D library;
    Fill(library);
    const std::string before = SaveLibrary(library) + Save(library);
    TMemoryStream stream(bytes);
    if (!Try([&] { library.LoadLibrary(stream); }) && SaveLibrary(library) + Save(library) != before)
      Fault("a failed library load changed the blocks");
  }
  return 0;
}

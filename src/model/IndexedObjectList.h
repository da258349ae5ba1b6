#pragma once
// A small array of object slots addressed by index (the glyphs of a font, the strokes of a glyph).

#include <cstdint>
#include <memory>
#include <vector>

#include "model/TesrakException.h"

namespace vorlan {

template <typename T>
class TIndexedObjectList {
 public:
  explicit TIndexedObjectList(std::int32_t count = 0) { SetCount(count); }
  ~TIndexedObjectList() { Clear(); }
  TIndexedObjectList(const TIndexedObjectList&) = delete;
  TIndexedObjectList& operator=(const TIndexedObjectList&) = delete;

  bool FreeOnClear = true;

  std::int32_t Count() const { return static_cast<std::int32_t>(Objects.size()); }

  void SetCount(std::int32_t n) {
    if (n < 0) n = 0;
    if (n == Count()) return;
    if (FreeOnClear)
      for (std::int32_t i = n; i < Count(); ++i) delete Objects[static_cast<std::size_t>(i)];
    if (n == 0) {
      std::vector<T*>().swap(Objects);
    } else {
      Objects.resize(static_cast<std::size_t>(n), nullptr);
    }
  }

  // Stores the object without freeing the one it replaces; the list owns it when FreeOnClear is set.
  void SetObject(std::int32_t index, T* object) {
    if (Objects.empty()) {
      if (FreeOnClear) delete object;  // nowhere to keep it: an owning list must not leak it
      return;
    }
    if (index < 0 || index >= Count()) throw ECADOutOfBound("TIndexedObjectList.SetObject: Index out of bounds.");
    Objects[static_cast<std::size_t>(index)] = object;
  }
  void SetObject(std::int32_t index, std::unique_ptr<T> object) {
    if (!Objects.empty() && (index < 0 || index >= Count()))
      throw ECADOutOfBound("TIndexedObjectList.SetObject: Index out of bounds.");
    SetObject(index, object.release());
  }

  T* GetObject(std::int32_t index) const {
    if (Objects.empty()) return nullptr;
    if (index < 0 || index >= Count()) throw ECADOutOfBound("TIndexedObjectList.GetObject: Index out of bounds.");
    return Objects[static_cast<std::size_t>(index)];
  }

  void Clear() {
    if (!FreeOnClear) return;
    for (T*& object : Objects) {
      delete object;
      object = nullptr;
    }
  }

 private:
  std::vector<T*> Objects;
};

}  // namespace vorlan

#pragma once
// The class registry: 512 slots mapping the 16-bit class index stored in drawing streams and undo
// snapshots to a graphic class. The built-in classes sit at fixed indices (ModelClasses()); tests and
// tools may build registries of their own.

#include <array>
#include <string_view>
#include <unordered_map>

#include "model/GraphicObject.h"

namespace vorlan {

class TClassRegistry {
 public:
  static constexpr int Size = 512;

  void Register(int index, const TGraphicObjectClass& cls);
  const TGraphicObjectClass& FindByIndex(int index) const;
  int FindIndex(std::string_view className) const;
  const TGraphicObjectClass& FindByName(std::string_view className) const;
  bool IsRegistered(int index) const { return index >= 0 && index < Size && Slots[std::size_t(index)]; }

  // Creates an empty object of the class at the index, ready to read its fields.
  std::unique_ptr<TGraphicObject> CreateObject(int index) const;

 private:
  std::array<const TGraphicObjectClass*, Size> Slots{};
  std::unordered_map<std::string_view, int> IndexByName;  // the lowest index of each name
};

void TesrakRegisterClass(TClassRegistry& registry, int index, const TGraphicObjectClass& cls);
const TGraphicObjectClass& TesrakFindClassByIndex(const TClassRegistry& registry, int index);
int TesrakFindClassIndex(const TClassRegistry& registry, std::string_view className);
const TGraphicObjectClass& TesrakFindClassByName(const TClassRegistry& registry, std::string_view className);

// The registry of the drawing model, filled once with every built-in class at its fixed index and
// read-only afterwards.
const TClassRegistry& ModelClasses();

}  // namespace vorlan

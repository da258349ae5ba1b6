/*
 * Maps class indices to graphic classes in a fixed table of pointers, and keeps a second map from
 * each class name to its lowest index. Register fills both tables, and the Find functions read
 * them and throw on unknown input. FindByName passes the result of the name lookup to the index
 * lookup, and CreateObject builds an empty object through the class's Create factory. The Tesrak
 * functions only forward to the registry they are given.
 */
#include "model/ClassRegistry.h"

#include <fmt/format.h>

#include "model/TesrakException.h"

namespace vorlan {

void TClassRegistry::Register(int index, const TGraphicObjectClass& cls) {
  // Negative indices and indices of Size or more are refused before the table is touched.
  if (index < 0 || index >= Size) throw ECADOutOfBound("TesrakRegisterClass: Out of bound registration index");
  if (const TGraphicObjectClass* occupant = Slots[std::size_t(index)])
    throw ECADObjClassNotFound(
        fmt::format("TesrakRegisterClass: Index {} already allocated by {}", index, occupant->Name));
  // Only a pointer is kept, and the name map's key views cls.Name rather than copying it, so each
  // registered class must outlive the registry.
  Slots[std::size_t(index)] = &cls;
  auto [it, inserted] = IndexByName.emplace(cls.Name, index);
  // A name registered twice keeps its lowest index: registered at 7 and then at 3, the entry
  // becomes 3; registered at 3 and then at 7, it stays 3.
  if (!inserted && index < it->second) it->second = index;
}

const TGraphicObjectClass& TClassRegistry::FindByIndex(int index) const {
  // A negative index read from a file is refused like one beyond the table.
  if (index < 0 || index >= Size) throw ECADOutOfBound("TesrakRegisterClass: Out of bound registration index");
  const TGraphicObjectClass* cls = Slots[std::size_t(index)];
  // An index inside the table whose slot was never filled.
  if (!cls) throw ECADObjClassNotFound("TesrakFindClassByIndex: Index not registered");
  return *cls;
}

int TClassRegistry::FindIndex(std::string_view className) const {
  const auto it = IndexByName.find(className);
  if (it == IndexByName.end())
    throw ECADObjClassNotFound(fmt::format("TesrakFindClassIndex: {} graphic class not found", className));
  return it->second;
}

const TGraphicObjectClass& TClassRegistry::FindByName(std::string_view className) const {
  return FindByIndex(FindIndex(className));
}

std::unique_ptr<TGraphicObject> TClassRegistry::CreateObject(int index) const {
  const TGraphicObjectClass& cls = FindByIndex(index);
  // A class with no factory is reported in the same way as an unregistered index.
  if (!cls.Create) throw ECADObjClassNotFound("TesrakFindClassByIndex: Index not registered");
  return cls.Create();
}

void TesrakRegisterClass(TClassRegistry& registry, int index, const TGraphicObjectClass& cls) {
  registry.Register(index, cls);
}

const TGraphicObjectClass& TesrakFindClassByIndex(const TClassRegistry& registry, int index) {
  return registry.FindByIndex(index);
}

int TesrakFindClassIndex(const TClassRegistry& registry, std::string_view className) {
  return registry.FindIndex(className);
}

const TGraphicObjectClass& TesrakFindClassByName(const TClassRegistry& registry, std::string_view className) {
  return registry.FindByName(className);
}

}  // namespace vorlan

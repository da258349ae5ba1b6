#pragma once
// The base of every stored drawing item, and the class descriptors that play the part of class
// references: the registry maps the 16-bit index written in drawing streams to a descriptor, a
// descriptor creates an empty object that then reads its fields, and "is of class X" tests walk the
// descriptor's parents (a polygon counts as a polyline).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace vorlan {

class TStream;
class TGraphicObject;
class TQZCmp2D;

struct TGraphicObjectClass {
  std::string_view Name;
  const TGraphicObjectClass* Parent = nullptr;
  // Creates an empty object ready to read its fields from a stream; none for abstract classes.
  std::unique_ptr<TGraphicObject> (*Create)() = nullptr;

  bool InheritsFrom(const TGraphicObjectClass& other) const {
    for (const TGraphicObjectClass* c = this; c; c = c->Parent)
      if (c == &other) return true;
    return false;
  }
};

// Declares the class descriptor of a graphic class; pair it with VORLAN_DEFINE_GRAPHIC_CLASS.
#define VORLAN_GRAPHIC_CLASS(T)                                 \
 public:                                                        \
  static const ::vorlan::TGraphicObjectClass& StaticClass();    \
  const ::vorlan::TGraphicObjectClass& Class() const override { \
    return StaticClass();                                       \
  }                                                             \
                                                                \
 private:

#define VORLAN_DEFINE_GRAPHIC_CLASS(T, Base)                                                      \
  const ::vorlan::TGraphicObjectClass& T::StaticClass() {                                         \
    static const ::vorlan::TGraphicObjectClass descriptor{#T, &Base::StaticClass(),               \
                                                          ::vorlan::detail::GraphicFactory<T>()}; \
    return descriptor;                                                                            \
  }

namespace detail {
template <typename T>
constexpr auto GraphicFactory() -> std::unique_ptr<TGraphicObject> (*)() {
  if constexpr (std::is_abstract_v<T>) {
    return nullptr;
  } else {
    return []() -> std::unique_ptr<TGraphicObject> { return std::make_unique<T>(); };
  }
}
}  // namespace detail

// Opaque handle of the node that shows an object in the geometry tree; owned by the shell.
using TTreeNodeHandle = void*;

class TGraphicObject {
 public:
  TGraphicObject() = default;
  virtual ~TGraphicObject() = default;
  TGraphicObject(const TGraphicObject&) = delete;
  TGraphicObject& operator=(const TGraphicObject&) = delete;

  static const TGraphicObjectClass& StaticClass();
  virtual const TGraphicObjectClass& Class() const { return StaticClass(); }
  std::string_view ClassName() const { return Class().Name; }
  bool InheritsFrom(const TGraphicObjectClass& cls) const { return Class().InheritsFrom(cls); }
  template <typename T>
  bool Is() const {
    return InheritsFrom(T::StaticClass());
  }

  std::int32_t ID = 0;
  TTreeNodeHandle TreeNode = nullptr;
  std::uint8_t Layer = 0;
  bool Visible = true;
  bool Enabled = true;
  bool ToBeSaved = true;
  bool Regular = true;  // false for auxiliary objects (chain outlines)
  TQZCmp2D* OwnerCAD = nullptr;

  // Recomputes derived data such as the extent.
  virtual void UpdateExtent() = 0;
  // Reads the persisted fields; version is the stream's 6-character tag. Subclasses call the base first.
  virtual void LoadFromStream(TStream& stream, const std::string& version);
  // Writes the persisted fields; subclasses call the base first.
  virtual void SaveToStream(TStream& stream);
  // Copies Visible, Enabled and ToBeSaved (not ID, not Layer); subclasses extend it.
  virtual void Assign(const TGraphicObject& source);

  // Whether the object may be freed now (a referenced source block may not); CheckCanBeFreed raises
  // the refusal with its message. Lists ask before they unlink an object they own.
  virtual bool CanBeFreed() const { return true; }
  virtual void CheckCanBeFreed() const {}
  // Drops references to other objects so that it can be freed in any order (used only when a list is
  // torn down with references that cannot be resolved, such as source blocks that use each other).
  virtual void ReleaseReferences() {}

  void UpdateAndNotify() { UpdateExtent(); }
};

}  // namespace vorlan

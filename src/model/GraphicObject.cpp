/*
 * Gives the base class its root descriptor, which has no parent and no factory. It also defines
 * the stream layout every subclass begins with: the 32-bit ID, the layer byte and one flags byte.
 */
#include "model/GraphicObject.h"

#include "platform/Stream.h"

namespace vorlan {

const TGraphicObjectClass& TGraphicObject::StaticClass() {
  static const TGraphicObjectClass descriptor{"TGraphicObject", nullptr, nullptr};
  return descriptor;
}

void TGraphicObject::LoadFromStream(TStream& stream, const std::string& /*version*/) {
  ID = stream.ReadI32();
  Layer = stream.ReadU8();
  const std::uint8_t flags = stream.ReadU8();
  Visible = (flags & 1) != 0;
  Enabled = (flags & 2) != 0;
  // Bit 4 is inverted, since setting it means the object is not saved. A visible, enabled object
  // that is to be saved writes the flags byte 3.
  ToBeSaved = (flags & 4) == 0;
}

void TGraphicObject::SaveToStream(TStream& stream) {
  stream.WriteI32(ID);
  stream.WriteU8(Layer);
  stream.WriteU8(static_cast<std::uint8_t>((Visible ? 1 : 0) | (Enabled ? 2 : 0) | (ToBeSaved ? 0 : 4)));
}

void TGraphicObject::Assign(const TGraphicObject& source) {
  if (&source == this) return;
  Visible = source.Visible;
  Enabled = source.Enabled;
  ToBeSaved = source.ToBeSaved;
}

}  // namespace vorlan

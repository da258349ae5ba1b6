/*
 * Reads and writes a layer's record in drawing streams and hands a layer's settings to the canvas.
 * PadVersionTag pads version tags to six bytes, and string comparison of the tags decides what an
 * older record holds, while the writer always produces the newest layout. The setters and the
 * reader mark a layer modified, which SetDefaultLayersColor respects.
 */
#include "model/Layer.h"

#include <fmt/format.h>

#include "model/TesrakException.h"
#include "platform/Stream.h"

namespace vorlan {

std::string PadVersionTag(std::string tag) {
  // Shorter tags are padded with spaces and longer ones are cut, so "CAD3" becomes "CAD3  ", which
  // sorts below "CAD33 " because a space comes before any digit.
  tag.resize(6, ' ');
  return tag;
}

void TLayer::SetName(const std::string& name) {
  // The name is cut before the comparison, so setting the same cut name again leaves Modified
  // alone.
  const std::string cut = name.substr(0, MaxNameLength);
  if (cut == NameValue) return;
  NameValue = cut;
  Modified = true;
}

void TLayer::SetPen(const TPen& pen) {
  Pen = pen;
  Modified = true;
}

void TLayer::SetBrush(const TBrush& brush) {
  Brush = brush;
  Modified = true;
}

void TLayer::SaveToStream(TStream& stream) const {
  stream.WriteU32(Pen.Color);
  stream.WriteU8(static_cast<std::uint8_t>(Pen.Style));
  stream.WriteU8(static_cast<std::uint8_t>(Pen.Mode));
  stream.WriteI32(Pen.Width);
  stream.WriteU32(Brush.Color);
  stream.WriteU8(static_cast<std::uint8_t>(Brush.Style));
  stream.WriteI32(static_cast<std::int32_t>(Pattern.size()));
  for (bool on : Pattern) stream.WriteU8(on ? 1 : 0);
  stream.WriteBool(Active);
  stream.WriteBool(Visible);
  stream.WriteBool(Opaque);
  stream.WriteBool(Streamable);
  // The name goes out as a fixed 32-byte field: a length byte, then up to 31 characters,
  // zero-filled.
  char name[1 + MaxNameLength] = {};
  name[0] = static_cast<char>(NameValue.size());
  NameValue.copy(name + 1, MaxNameLength);
  stream.Write(name, sizeof name);
}

void TLayer::LoadFromStream(TStream& stream, const std::string& version) {
  const std::string v = PadVersionTag(version);
  auto invalid = [] { return ECADFileNotValid("TLayers.LoadFromStream: Invalid layer record"); };
  Pen.Color = stream.ReadU32();
  const std::uint8_t penStyle = stream.ReadU8();
  const std::uint8_t penMode = stream.ReadU8();
  // Styles and modes are checked against their ranges before the casts, so a corrupt byte throws
  // instead of giving an out-of-range enum.
  if (penStyle > 6 || penMode > 15) throw invalid();
  Pen.Style = static_cast<TPenStyle>(penStyle);
  Pen.Mode = static_cast<TPenMode>(penMode);
  Pen.Width = stream.ReadI32();
  Brush.Color = stream.ReadU32();
  const std::uint8_t brushStyle = stream.ReadU8();
  if (brushStyle > 7) throw invalid();
  Brush.Style = static_cast<TBrushStyle>(brushStyle);
  if (v < "CAD422") stream.ReadI32();  // a field of old streams that nothing uses
  Pattern.clear();
  if (!(v < "CAD41 ")) {
    const std::int32_t length = stream.ReadI32();
    // The length is checked against the bytes left in the stream before anything is read for it.
    if (length < 0 || std::uint64_t(length) > stream.Remaining()) throw invalid();
    const std::string flags = stream.ReadBytes(static_cast<std::size_t>(length));
    for (char c : flags) Pattern.push_back(c != 0);
  }
  Active = stream.ReadBool();
  Visible = v < "CAD4  " ? true : stream.ReadBool();
  Opaque = stream.ReadBool();
  // The exact tag CAD3 must be tested before the range test, because "CAD3  " also sorts below
  // "CAD33 ". Records without a name field are named from the index, for example "Layer 5".
  if (v == "CAD3  ") {
    Streamable = stream.ReadBool();
    NameValue = fmt::format("Layer {}", Index);
  } else if (v < "CAD33 ") {
    Streamable = true;
    NameValue = fmt::format("Layer {}", Index);
  } else {
    Streamable = stream.ReadBool();
    char name[1 + MaxNameLength];
    stream.Read(name, sizeof name);
    // The length byte can be up to 255, so it is clamped to the 31 characters the field holds.
    const std::size_t length = std::min<std::size_t>(static_cast<std::uint8_t>(name[0]), MaxNameLength);
    NameValue.assign(name + 1, length);
  }
  // A loaded layer counts as changed, so SetDefaultLayersColor leaves its pen colour alone.
  Modified = true;
}

TLayers::TLayers() {
  for (int i = 0; i < Count; ++i) {
    TLayer& layer = Layers[static_cast<std::size_t>(i)];
    layer.Index = static_cast<std::uint8_t>(i);
    layer.NameValue = fmt::format("Layer_{}", i);
  }
}

void TLayers::SetDefaultLayersColor(TColor color) {
  for (TLayer& layer : Layers)
    if (!layer.Modified) layer.Pen.Color = color;
}

bool TLayers::ApplyLayer(TCanvas& canvas, int index) const {
  const TLayer& layer = Item(index);
  // A hidden layer returns before touching the canvas, and an index outside 0 to 255 throws from
  // Item.
  if (!layer.Visible) return false;
  // Called for every object of a redraw: only what differs is handed over.
  if (!(canvas.Pen() == layer.Pen)) canvas.SetPen(layer.Pen);
  if (!(canvas.Brush() == layer.Brush)) canvas.SetBrush(layer.Brush);
  if (canvas.Font().Color != layer.Pen.Color) canvas.SetFontColor(layer.Pen.Color);
  canvas.SetBackgroundOpaque(layer.Opaque);
  if (canvas.Pattern() != layer.Pattern) canvas.SetPattern(layer.Pattern);
  return true;
}

}  // namespace vorlan

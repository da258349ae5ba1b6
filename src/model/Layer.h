#pragma once
// The 256 layers of a drawing: pen, brush, dash pattern, name and the flags that decide whether a
// layer's objects are drawn, picked and saved.

#include <array>
#include <string>
#include <vector>

#include "model/GraphicObject.h"
#include "platform/Canvas.h"

namespace vorlan {

class TStream;

class TLayer {
 public:
  static constexpr std::size_t MaxNameLength = 31;

  TPen Pen;
  TBrush Brush;
  std::vector<bool> Pattern;  // one on/off flag per pixel step; empty for plain lines
  bool Active = true;         // objects can be picked and selected
  bool Visible = true;        // objects are drawn, picked and counted in the extent
  bool Opaque = false;        // text backgrounds are filled
  bool Modified = false;      // written to drawing files only when set
  bool Streamable = true;     // objects are written to drawing files
  std::uint8_t Index = 0;
  TTreeNodeHandle TreeNode = nullptr;

  const std::string& Name() const { return NameValue; }
  // Names longer than 31 characters are cut; a changed name marks the layer modified.
  void SetName(const std::string& name);
  void SetPen(const TPen& pen);
  void SetBrush(const TBrush& brush);

  // The current record layout of drawing files, and the reader of every older layout.
  void SaveToStream(TStream& stream) const;
  void LoadFromStream(TStream& stream, const std::string& version);

 private:
  friend class TLayers;
  std::string NameValue;
};

class TLayers {
 public:
  static constexpr int Count = 256;
  TLayers();
  TLayer& Item(int index) { return Layers.at(static_cast<std::size_t>(index)); }
  const TLayer& Item(int index) const { return Layers.at(static_cast<std::size_t>(index)); }
  // Recolours the pens of the layers the user has not changed.
  void SetDefaultLayersColor(TColor color);
  TColor GetDefaultLayersColor() const { return Layers[0].Pen.Color; }
  // Sets the canvas from the layer: pen, brush, font colour, background mode and dash pattern. A
  // hidden layer changes nothing and answers false.
  bool ApplyLayer(TCanvas& canvas, int index) const;

 private:
  std::array<TLayer, Count> Layers;
};

// Version tags of drawing streams compare as their 6 bytes (older tags are space padded).
std::string PadVersionTag(std::string tag);

}  // namespace vorlan

#pragma once
// Groups of objects: a container owns its members and behaves as one object; a source block is a
// named container kept in the document's block list (a block definition); a block reference places a
// source block in the drawing with a transform of its own.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/GraphicObjList.h"
#include "model/Object2D.h"

namespace vorlan {

class TSourceBlock2D;

// A block name as drawings store it: a length byte and 12 characters, zero-padded.
class TBlockName {
 public:
  static constexpr std::size_t MaxLength = 12;
  TBlockName() = default;
  // Names longer than 12 characters are cut to 12 (see MakeUniqueBlockName for names that then clash).
  explicit TBlockName(std::string_view text);
  std::string Text() const { return std::string(Chars, Length); }
  bool operator==(const TBlockName& other) const { return Text() == other.Text(); }
  void Read(TStream& stream);
  void Write(TStream& stream) const;

 private:
  std::uint8_t Length = 0;
  char Chars[MaxLength] = {};
};

// A name for a block that fits the 12 stored characters and differs from every name in use: long
// names that would clash once cut get a numbered tail ("VERYLONGNA~1"), so a reference never
// resolves to the wrong definition.
std::string MakeUniqueBlockName(std::string_view wanted, const std::vector<std::string>& inUse);

// Containers, source blocks and block references nest at most this many levels deep in a drawing read
// from a file: far more than any drawing uses, and few enough that reading, drawing, picking and
// freeing such a tree cannot run out of stack.
constexpr int MaxNestingDepth = 256;

// The depth of each source block measured so far. Valid while the blocks do not change.
using TNestingDepthCache = std::unordered_map<const TSourceBlock2D*, int>;

// The levels of containers and blocks an object holds: 0 for a primitive, one more than its deepest
// member for a container (source blocks included), and for a block reference the depth of the block it
// places (an unresolved reference counts 0). The walk stops once the depth passes MaxNestingDepth and
// then answers some number above it, so it never goes deeper than that itself.
int NestingDepth(const TObject2D& object, TNestingDepthCache& cache);

class TContainer2D : public TObject2D {
  VORLAN_GRAPHIC_CLASS(TContainer2D)
 public:
  TContainer2D() = default;
  TContainer2D(std::int32_t id, std::vector<std::unique_ptr<TObject2D>> objects);

  TGraphicObjList Objects;
  TPoint2D ReferencePoint{0, 0, 1};
  void SetReferencePoint(const TPoint2D& p) { ReferencePoint = {p.X, p.Y, 1}; }

  void UpdateExtent() override;
  void Draw(const TMatrix2D& view, TCanvas& canvas, int drawMode, const TRect2D& clip) override;
  // A hit on a member answers the member's ID (a number >= 0).
  int PickTest(const TPoint2D& p, double aperture, double& distance) override;
  void DrawControlPoints(const TMatrix2D& view, TCanvas& canvas, const TRect2D& clip, int pointSize) override;
  void Assign(const TGraphicObject& source) override;
  void LoadFromStream(TStream& stream, const std::string& version) override;
  // Reads the container as the level-th of the containers around it (1 for one that is in none);
  // a level past MaxNestingDepth raises ECADFileNotValid before anything is read.
  virtual void LoadNested(TStream& stream, const std::string& version, int level);
  void SaveToStream(TStream& stream) override;
  void ReleaseReferences() override;

  // Resolves the block references among the members (nested containers included) against the given
  // source blocks.
  void UpdateSourceReferences(TGraphicObjList& sourceBlocks);
};

class TSourceBlock2D : public TContainer2D {
  VORLAN_GRAPHIC_CLASS(TSourceBlock2D)
 public:
  TSourceBlock2D() = default;
  TSourceBlock2D(std::int32_t id, std::vector<std::unique_ptr<TObject2D>> objects, std::string_view name);

  std::uint32_t References = 0;
  TBlockName Name;
  bool IsLibraryBlock = false;

  bool CanBeFreed() const override { return References == 0; }
  void CheckCanBeFreed() const override;
  void Assign(const TGraphicObject& source) override;
  void LoadNested(TStream& stream, const std::string& version, int level) override;
  void SaveToStream(TStream& stream) override;
};

class TBlock2D : public TObject2D {
  VORLAN_GRAPHIC_CLASS(TBlock2D)
 public:
  TBlock2D() = default;
  TBlock2D(std::int32_t id, TSourceBlock2D* source);
  ~TBlock2D() override;

  TSourceBlock2D* SourceBlock() const { return Source; }
  TBlockName SourceName;
  TPoint2D OriginPoint{0, 0, 1};

  // Links the block to the first source block of that name; raises when there is none.
  void UpdateReference(TGraphicObjList& sourceBlocks);

  void UpdateExtent() override;
  void Draw(const TMatrix2D& view, TCanvas& canvas, int drawMode, const TRect2D& clip) override;
  int PickTest(const TPoint2D& p, double aperture, double& distance) override;
  void DrawControlPoints(const TMatrix2D& view, TCanvas& canvas, const TRect2D& clip, int pointSize) override;
  void Assign(const TGraphicObject& source) override;
  void LoadFromStream(TStream& stream, const std::string& version) override;
  void SaveToStream(TStream& stream) override;
  void ReleaseReferences() override;

 private:
  TSourceBlock2D* Source = nullptr;
};

}  // namespace vorlan

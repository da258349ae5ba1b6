#pragma once
// Where interactive tasks record their undo steps. The undo manager (editing layer) implements it and
// the program is given it; without one nothing is recorded.

#include <cstdint>
#include <span>

namespace vorlan {

class TUndoRecorder {
 public:
  virtual ~TUndoRecorder() = default;
  // Records a step of the kind for the entities with these IDs, before the drawing changes.
  virtual void Record(std::uint8_t kind, std::span<const std::int32_t> ids) = 0;
};

// The kinds of step; the IDs a step is recorded with and how it is undone depend on the kind.
namespace UndoKind {
inline constexpr std::uint8_t Delete = 0;             // deleted entities: re-add each
inline constexpr std::uint8_t TrimLines = 1;          // both lines: restore each
inline constexpr std::uint8_t TrimLineArc = 2;        // line, arc: restore both
inline constexpr std::uint8_t TrimArcs = 3;           // both arcs: restore each
inline constexpr std::uint8_t FilletLines = 4;        // line, line, new arc: restore, restore, remove
inline constexpr std::uint8_t FilletLineArc = 5;      // line, arc, new arc
inline constexpr std::uint8_t FilletArcs = 6;         // arc, arc, new arc
inline constexpr std::uint8_t Break = 7;              // both entities, then the pieces: re-add two, remove the rest
inline constexpr std::uint8_t Divide = 8;             // entity, new half: restore, remove
inline constexpr std::uint8_t Join = 9;               // kept entity, absorbed entity: restore, re-add
inline constexpr std::uint8_t Extend = 10;            // entity: restore
inline constexpr std::uint8_t Explode = 11;           // exploded entity, then its parts: re-add, remove the rest
inline constexpr std::uint8_t NodeEdit = 12;          // entity: restore
inline constexpr std::uint8_t TransformCopy = 13;     // copies: remove each
inline constexpr std::uint8_t TransformMove = 14;     // moved entities: restore each
inline constexpr std::uint8_t TransformReplace = 15;  // pairs (old, new): re-add the old, remove the new
inline constexpr std::uint8_t OffsetMove = 16;        // new entities, then the source: remove, re-add the last
inline constexpr std::uint8_t OffsetCopy = 17;        // new entities: remove each
inline constexpr std::uint8_t MoveToLayer = 18;       // pairs (entity ID, previous layer): set the layer back
inline constexpr std::uint8_t Simplify = 19;          // pairs (old, new): re-add the old, remove the new
inline constexpr std::uint8_t Create = 20;            // new entities: remove each
inline constexpr std::uint8_t Action = 21;            // a step of a higher layer: its own undo action
}  // namespace UndoKind

}  // namespace vorlan

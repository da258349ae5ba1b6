#pragma once
// Where interactive tasks record their undo steps. The undo manager (editing layer) implements it and
// the program is given it; without one nothing is recorded.

#include <cstdint>
#include <vector>

namespace vorlan {

class TUndoRecorder {
 public:
  virtual ~TUndoRecorder() = default;
  // Records a step of the kind for the entities with these IDs, before the drawing changes.
  virtual void Record(std::uint8_t kind, const std::vector<std::int32_t>& ids) = 0;
};

// Undo kinds the interaction tasks record.
namespace UndoKind {
constexpr std::uint8_t Delete = 0;
constexpr std::uint8_t NodeEdit = 12;
constexpr std::uint8_t TransformCopy = 13;
constexpr std::uint8_t Added = 20;
}  // namespace UndoKind

}  // namespace vorlan

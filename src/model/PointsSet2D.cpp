/*
 * Keeps up to MaxPoints points in one contiguous block. The first four slots live inside the
 * object, and larger sets move to a heap block that Storage then points at. Single-point writers
 * (Put, Add, Insert) grow by roughly doubling and obey GrowingEnabled. Bulk loaders (Assign,
 * Overwrite) size storage to the exact count and send no notification. Each change to the points
 * clears ExtentValid so that Extent recomputes its box, and SetPoint, Add, AddPoints, Delete,
 * Insert and CopyFrom end in Notify.
 */
#include "model/PointsSet2D.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "model/TesrakException.h"

namespace vorlan {

namespace {

// Uninitialised room for count points. TPoint2D is a plain aggregate: its objects begin to exist in
// the storage as the copies write them.
TPoint2D* AllocatePoints(std::uint32_t count) {
  // The byte size is computed in size_t, so count times sizeof(TPoint2D) does not wrap in 32 bits.
  return static_cast<TPoint2D*>(::operator new[](std::size_t(count) * sizeof(TPoint2D)));
}

}  // namespace

TPointsSet2D::TPointsSet2D(std::uint16_t capacity) {
  // A capacity of 0 leaves the set empty on its inline slots, 1 to 4 stay inline, and more go to
  // the heap; every slot made here is (0, 0, 1).
  Grow(capacity);
}

void TPointsSet2D::Grow(std::uint32_t newCapacity) {
  newCapacity = std::min<std::uint32_t>(newCapacity, MaxPoints);
  if (newCapacity <= CapacityValue) return;
  // Inline room suffices, so only the newly counted slots are set.
  if (newCapacity <= InlineCapacity && Storage == InlineSlots) {
    std::fill(Storage + CapacityValue, Storage + newCapacity, TPoint2D{0, 0, 1});
    CapacityValue = static_cast<std::uint16_t>(newCapacity);
    return;
  }
  // Heap takes the new block only after the copy, so the old block that Storage points into stays
  // readable and is freed by the move. For example, 4 inline slots grown to 9 copy 4 points and
  // set slots 4 to 8 to (0, 0, 1).
  std::unique_ptr<TPoint2D[], TStorageDeleter> grown(AllocatePoints(newCapacity));
  // All old capacity slots are copied, not just the counted ones, so slots that an earlier Grow
  // set keep their values.
  if (CapacityValue > 0) std::memcpy(grown.get(), Storage, std::size_t(CapacityValue) * sizeof(TPoint2D));
  std::fill(grown.get() + CapacityValue, grown.get() + newCapacity, TPoint2D{0, 0, 1});
  Heap = std::move(grown);
  Storage = Heap.get();
  CapacityValue = static_cast<std::uint16_t>(newCapacity);
}

void TPointsSet2D::Reserve(std::uint32_t count) {
  if (count <= CapacityValue) return;
  // The inline slots keep their old contents and only the capacity widens.
  if (count <= InlineCapacity && Storage == InlineSlots) {
    CapacityValue = static_cast<std::uint16_t>(count);
    return;
  }
  // Old heap points are dropped without a copy, because the caller writes every slot next.
  Heap.reset(AllocatePoints(count));
  Storage = Heap.get();
  CapacityValue = static_cast<std::uint16_t>(count);
}

TPoint2D TPointsSet2D::Get(std::uint32_t index) const {
  // The bound is the count, not the capacity.
  if (index >= CountValue) throw ECADOutOfBound("TPointsSet2D.Get: Index out of bound");
  return Storage[index];
}

void TPointsSet2D::Put(std::uint32_t index, const TPoint2D& point) {
  if (index >= MaxPoints) throw ECADOutOfBound("TPointsSet2D.Put: Vector out of bound");
  if (index >= CapacityValue) {
    if (!GrowingEnabled) throw ECADOutOfBound("TPointsSet2D.Put: Vector out of bound");
    // Grows to index + 1 or to twice the capacity plus one, whichever is more. Capacity 4 with
    // index 10 gives max(11, 9) = 11 slots, and capacity 4 with index 4 gives 9.
    Grow(std::max<std::uint32_t>(index + 1, 2u * CapacityValue + 1));
  }
  Storage[index] = point;
  // Writing past the count extends it to index + 1, and any slots between the old count and the
  // index become counted with whatever they held.
  if (index >= CountValue) CountValue = static_cast<std::uint16_t>(index + 1);
  ExtentValid = false;
}

void TPointsSet2D::SetPoint(std::uint32_t index, const TPoint2D& point) {
  Put(index, point);
  Notify();
}

void TPointsSet2D::Add(const TPoint2D& point) {
  SetPoint(CountValue, point);
}

void TPointsSet2D::AddPoints(const std::vector<TPoint2D>& points) {
  AddPoints(points.data(), points.size());
}

void TPointsSet2D::AddPoints(const TPoint2D* points, std::size_t count) {
  if (count == 0) return;
  // Computed in 64 bits so that a huge count cannot wrap below MaxPoints.
  const std::uint64_t lastIndex = std::uint64_t(CountValue) + count - 1;
  if ((!GrowingEnabled && CapacityValue < lastIndex) || lastIndex >= MaxPoints)
    throw ECADOutOfBound("TPointsSet2D.AddPoints: Vector out of bound");
  // Because lastIndex is below MaxPoints, the cap inside Grow still leaves room for all count
  // points after the current capacity.
  if (GrowingEnabled) Grow(std::uint32_t(CapacityValue) + static_cast<std::uint32_t>(count));
  // A set that may not grow and has room for all but the last point takes what fits, as one Put
  // after the other would, and refuses the rest.
  const std::size_t fits = std::min<std::size_t>(count, CapacityValue - CountValue);
  std::memcpy(Storage + CountValue, points, fits * sizeof(TPoint2D));
  CountValue = static_cast<std::uint16_t>(CountValue + fits);
  ExtentValid = false;
  // When this throws, the points that fit stay added, the extent is already stale and OnChange
  // does not run. For example, a set with capacity 10 and count 8 given 3 points copies 2 and
  // raises.
  if (fits < count) throw ECADOutOfBound("TPointsSet2D.Put: Vector out of bound");
  Notify();
}

void TPointsSet2D::Assign(const TPoint2D* points, std::size_t count) {
  if (count > MaxPoints) throw ECADOutOfBound("TPointsSet2D.Put: Vector out of bound");
  const auto n = static_cast<std::uint32_t>(count);
  // An inline set of capacity 2 given 3 points keeps them inline and its capacity becomes 3.
  if (n <= CapacityValue || (n <= InlineCapacity && Storage == InlineSlots)) {
    if (count > 0) std::memmove(Storage, points, count * sizeof(TPoint2D));  // the points may be this set's own
    CapacityValue = std::max(CapacityValue, static_cast<std::uint16_t>(n));
  } else {
    // The new block is filled before Heap releases the old one, so points taken from this set's
    // own heap are read first.
    std::unique_ptr<TPoint2D[], TStorageDeleter> storage(AllocatePoints(n));
    std::memcpy(storage.get(), points, count * sizeof(TPoint2D));
    Heap = std::move(storage);
    Storage = Heap.get();
    CapacityValue = static_cast<std::uint16_t>(n);
  }
  CountValue = static_cast<std::uint16_t>(n);
  ExtentValid = false;
}

TPoint2D* TPointsSet2D::Overwrite(std::uint32_t count) {
  if (count > MaxPoints) throw ECADOutOfBound("TPointsSet2D.Put: Vector out of bound");
  // Reserve may drop the old points, and the slots hold unspecified data until the caller writes
  // them.
  Reserve(count);
  CountValue = static_cast<std::uint16_t>(count);
  ExtentValid = false;
  return Storage;
}

void TPointsSet2D::Delete(std::uint32_t index) {
  if (index >= CountValue) throw ECADOutOfBound("TPointsSet2D.Delete: Vector out of bound");
  std::copy(Storage + index + 1, Storage + CountValue, Storage + index);
  --CountValue;
  ExtentValid = false;
  Notify();
}

void TPointsSet2D::Insert(std::uint32_t index, const TPoint2D& point) {
  // Only an existing index is accepted; appending goes through Add.
  if (index >= CountValue) throw ECADOutOfBound("TPointsSet2D.Insert: Vector out of bound");
  // Put first appends the point at the end, growing or raising by GrowingEnabled before anything
  // moves. For example, at count 3, inserting at 1 moves slots 1 and 2 to 2 and 3, and slot 1 then
  // takes the point.
  Put(CountValue, point);  // grows when needed
  std::copy_backward(Storage + index, Storage + CountValue - 1, Storage + CountValue);
  Storage[index] = point;
  Notify();
}

void TPointsSet2D::Expand(std::uint32_t n) {
  // Grows whatever GrowingEnabled says.
  if (CapacityValue < n) Grow(n);
}

void TPointsSet2D::CopyFrom(const TPointsSet2D& source, std::uint32_t first, std::uint32_t last) {
  Expand(last + 1);
  // Point by point, the copy would stop at the first index the source does not have or this set
  // cannot hold; the points before it go over in one block.
  const std::uint64_t end =
      std::min({std::uint64_t(last) + 1, std::uint64_t(source.Count()), std::uint64_t(CapacityValue)});
  // For example, last 9 with a source count of 6 and a capacity of 8 gives end 6, so indices first
  // to 5 are copied.
  if (end > first) {
    std::memmove(Storage + first, source.Storage + first, std::size_t(end - first) * sizeof(TPoint2D));
    if (end > CountValue) CountValue = static_cast<std::uint16_t>(end);
    ExtentValid = false;
  }
  // Runs even when nothing was copied.
  Notify();
}

TRect2D TPointsSet2D::Extent() const {
  // An empty set answers (0, 0, 0, 0) and caches nothing.
  if (CountValue == 0) return MakeRect2D(0, 0, 0, 0);
  if (!ExtentValid) {
    // Each point is normalised before the comparisons, so the box is in normalised coordinates.
    const TPoint2D first = NormalizePoint2D(Storage[0]);
    double left = first.X, right = first.X, bottom = first.Y, top = first.Y;
    for (std::uint32_t i = 1; i < CountValue; ++i) {
      const TPoint2D p = NormalizePoint2D(Storage[i]);
      left = std::min(left, p.X);
      right = std::max(right, p.X);
      bottom = std::min(bottom, p.Y);
      top = std::max(top, p.Y);
    }
    ExtentBox[0] = left;
    ExtentBox[1] = bottom;
    ExtentBox[2] = right;
    ExtentBox[3] = top;
    ExtentValid = true;
  }
  return MakeRect2D(ExtentBox[0], ExtentBox[1], ExtentBox[2], ExtentBox[3]);
}

void TPointsSet2D::Notify() {
  if (NotificationsOff || !OnChange) return;
  // Notify returns at once while this is set, so a handler that changes the points does not call
  // itself again.
  NotificationsOff = true;
  try {
    OnChange();
  } catch (...) {
    // Restored before rethrowing, so a failing handler does not leave notifications off for good.
    NotificationsOff = false;
    throw;
  }
  NotificationsOff = false;
}

}  // namespace vorlan

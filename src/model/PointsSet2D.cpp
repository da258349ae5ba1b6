#include "model/PointsSet2D.h"

#include <algorithm>

#include "model/TesrakException.h"

namespace vorlan {

TPointsSet2D::TPointsSet2D(std::uint16_t capacity) {
  Grow(capacity);
}

void TPointsSet2D::Grow(std::uint32_t newCapacity) {
  newCapacity = std::min<std::uint32_t>(newCapacity, MaxPoints);
  if (newCapacity <= CapacityValue) return;
  if (newCapacity <= InlineCapacity && Storage == InlineSlots) {
    std::fill(Storage + CapacityValue, Storage + newCapacity, TPoint2D{0, 0, 1});
    CapacityValue = static_cast<std::uint16_t>(newCapacity);
    return;
  }
  auto grown = std::make_unique<TPoint2D[]>(newCapacity);  // new slots are (0, 0, 1)
  std::copy(Storage, Storage + CapacityValue, grown.get());
  Heap = std::move(grown);
  Storage = Heap.get();
  CapacityValue = static_cast<std::uint16_t>(newCapacity);
}

TPoint2D TPointsSet2D::Get(std::uint32_t index) const {
  if (index >= CountValue) throw ECADOutOfBound("TPointsSet2D.Get: Index out of bound");
  return Storage[index];
}

void TPointsSet2D::Put(std::uint32_t index, const TPoint2D& point) {
  if (index >= MaxPoints) throw ECADOutOfBound("TPointsSet2D.Put: Vector out of bound");
  if (index >= CapacityValue) {
    if (!GrowingEnabled) throw ECADOutOfBound("TPointsSet2D.Put: Vector out of bound");
    Grow(std::max<std::uint32_t>(index + 1, 2u * CapacityValue + 1));
  }
  Storage[index] = point;
  if (index >= CountValue) CountValue = static_cast<std::uint16_t>(index + 1);
}

void TPointsSet2D::SetPoint(std::uint32_t index, const TPoint2D& point) {
  Put(index, point);
  Notify();
}

void TPointsSet2D::Add(const TPoint2D& point) {
  SetPoint(CountValue, point);
}

void TPointsSet2D::AddPoints(const std::vector<TPoint2D>& points) {
  if (points.empty()) return;
  const std::uint64_t lastIndex = std::uint64_t(CountValue) + points.size() - 1;
  if ((!GrowingEnabled && CapacityValue < lastIndex) || lastIndex >= MaxPoints)
    throw ECADOutOfBound("TPointsSet2D.AddPoints: Vector out of bound");
  if (GrowingEnabled) Grow(std::uint32_t(CapacityValue) + static_cast<std::uint32_t>(points.size()));
  for (const TPoint2D& p : points) Put(CountValue, p);
  Notify();
}

void TPointsSet2D::Delete(std::uint32_t index) {
  if (index >= CountValue) throw ECADOutOfBound("TPointsSet2D.Delete: Vector out of bound");
  std::copy(Storage + index + 1, Storage + CountValue, Storage + index);
  --CountValue;
  Notify();
}

void TPointsSet2D::Insert(std::uint32_t index, const TPoint2D& point) {
  if (index >= CountValue) throw ECADOutOfBound("TPointsSet2D.Insert: Vector out of bound");
  Put(CountValue, point);  // grows when needed
  std::copy_backward(Storage + index, Storage + CountValue - 1, Storage + CountValue);
  Storage[index] = point;
  Notify();
}

void TPointsSet2D::Expand(std::uint32_t n) {
  if (CapacityValue < n) Grow(n);
}

void TPointsSet2D::CopyFrom(const TPointsSet2D& source, std::uint32_t first, std::uint32_t last) {
  Expand(last + 1);
  try {
    for (std::uint32_t i = first; i <= last; ++i) Put(i, source.Get(i));
  } catch (const ECADOutOfBound&) {
    // The first point that cannot be copied ends the copy.
  }
  Notify();
}

TRect2D TPointsSet2D::Extent() const {
  if (CountValue == 0) return MakeRect2D(0, 0, 0, 0);
  const TPoint2D first = NormalizePoint2D(Storage[0]);
  double left = first.X, right = first.X, bottom = first.Y, top = first.Y;
  for (std::uint32_t i = 1; i < CountValue; ++i) {
    const TPoint2D p = NormalizePoint2D(Storage[i]);
    left = std::min(left, p.X);
    right = std::max(right, p.X);
    bottom = std::min(bottom, p.Y);
    top = std::max(top, p.Y);
  }
  return MakeRect2D(left, bottom, right, top);
}

void TPointsSet2D::Notify() {
  if (NotificationsOff || !OnChange) return;
  NotificationsOff = true;
  try {
    OnChange();
  } catch (...) {
    NotificationsOff = false;
    throw;
  }
  NotificationsOff = false;
}

}  // namespace vorlan

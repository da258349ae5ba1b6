#pragma once
// The growable point array that primitives own as their control points and curves as their profile.
// It holds at most 65535 points (its count is stored in 16 bits in drawing files).

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/Geometry2D.h"

namespace vorlan {

class TPointsSet2D {
 public:
  static constexpr std::uint32_t MaxPoints = 65535;

  explicit TPointsSet2D(std::uint16_t capacity = 0);
  virtual ~TPointsSet2D() = default;
  TPointsSet2D(const TPointsSet2D&) = delete;
  TPointsSet2D& operator=(const TPointsSet2D&) = delete;

  virtual TPoint2D Get(std::uint32_t index) const;
  virtual void Put(std::uint32_t index, const TPoint2D& point);

  TPoint2D operator[](std::uint32_t index) const { return Get(index); }
  void SetPoint(std::uint32_t index, const TPoint2D& point);
  void Add(const TPoint2D& point);
  void AddPoints(const std::vector<TPoint2D>& points);
  void AddPoints(const TPoint2D* points, std::size_t count);
  // Replaces the points by the given ones in one copy; storage grows to exactly count points when it
  // must, whatever GrowingEnabled says. No notification. More than MaxPoints raises like Put.
  void Assign(const TPoint2D* points, std::size_t count);
  // Makes the set hold count points whose values the caller writes next, every one of them, through
  // the storage returned (a stream reader fills it in one read); the old points are gone. No
  // notification. More than MaxPoints raises like Put.
  TPoint2D* Overwrite(std::uint32_t count);
  void Delete(std::uint32_t index);
  void Insert(std::uint32_t index, const TPoint2D& point);
  void Clear() {
    CountValue = 0;
    ExtentValid = false;
  }
  void Expand(std::uint32_t n);
  void CopyFrom(const TPointsSet2D& source, std::uint32_t first, std::uint32_t last);
  // Kept once computed, until the points change: a big drawing asks for it several times per load.
  TRect2D Extent() const;

  std::uint16_t Count() const { return CountValue; }
  std::uint16_t Capacity() const { return CapacityValue; }
  bool GrowingEnabled = true;
  bool NotificationsDisabled() const { return NotificationsOff; }
  void DisableNotifications(bool flag) { NotificationsOff = flag; }
  std::function<void()> OnChange;

  // Direct read access for drawing loops; valid for indices below Count.
  const TPoint2D* Data() const { return Storage; }

  // Calls OnChange once, with notifications off while it runs so that the handler cannot recurse.
  void Notify();

 private:
  // Frees heap storage without running anything over the points (they are plain values).
  struct TStorageDeleter {
    void operator()(TPoint2D* points) const noexcept { ::operator delete[](points); }
  };
  // Storage of at least newCapacity slots (capped at MaxPoints) that keeps the old ones; the slots it
  // adds are (0, 0, 1).
  void Grow(std::uint32_t newCapacity);
  // Storage of at least count slots whose content does not matter (it is about to be overwritten).
  void Reserve(std::uint32_t count);

  // Small sets (points, lines, circles, arcs: up to four points) keep their points inside the object:
  // a redraw of a million lines then touches one allocation per line instead of two.
  static constexpr std::uint16_t InlineCapacity = 4;
  TPoint2D InlineSlots[InlineCapacity];
  // Heap slots are allocated without being initialised: bulk copies write every slot once.
  std::unique_ptr<TPoint2D[], TStorageDeleter> Heap;
  TPoint2D* Storage = InlineSlots;  // Capacity slots
  std::uint16_t CapacityValue = 0;
  std::uint16_t CountValue = 0;
  bool NotificationsOff = false;
  mutable bool ExtentValid = false;
  mutable double ExtentBox[4] = {};  // left, bottom, right, top
};

}  // namespace vorlan

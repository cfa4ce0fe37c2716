// Handles: references to objects and components that read as empty once the target is gone.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/check.h"

namespace hh {

class Object;
class Component;

// A slot table of live pointers. Every allocation takes a fresh serial from one counter shared by
// all tables, so a handle never matches a later occupant of its slot, even in a new engine.
template <class Base>
class SlotTable {
 public:
  struct Id {
    uint32_t slot = 0;
    uint32_t serial = 0;  // 0 = empty
  };
  Id add(Base* p) {
    uint32_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      slot = static_cast<uint32_t>(ptr_.size());
      ptr_.push_back(nullptr);
      serial_.push_back(0);
    }
    ptr_[slot] = p;
    serial_[slot] = next_serial();
    return {slot, serial_[slot]};
  }
  void remove(Id id) {
    if (id.serial != 0 && id.slot < ptr_.size() && serial_[id.slot] == id.serial) {
      ptr_[id.slot] = nullptr;
      serial_[id.slot] = 0;
      free_.push_back(id.slot);
    }
  }
  Base* get(Id id) const {
    if (id.serial != 0 && id.slot < ptr_.size() && serial_[id.slot] == id.serial) return ptr_[id.slot];
    return nullptr;
  }
  // Never destroyed: handles held by statics are read by their destructors at exit.
  static SlotTable& global() {
    static auto* t = new SlotTable();
    return *t;
  }

 private:
  static uint32_t next_serial() {
    static uint32_t s = 0;
    if (++s == 0) ++s;
    return s;
  }
  std::vector<Base*> ptr_;
  std::vector<uint32_t> serial_;
  std::vector<uint32_t> free_;
};

using ObjectTable = SlotTable<Object>;
using ComponentTable = SlotTable<Component>;

template <class T>
struct TableFor {
  using type = ComponentTable;
};
template <>
struct TableFor<Object> {
  using type = ObjectTable;
};

// Ref<T>: a weak handle to an Object or a Component (or a subclass of Component).
template <class T>
class Ref {
 public:
  using Table = typename TableFor<T>::type;
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p);  // defined in object.h once the types are complete
  T* get() const { return static_cast<T*>(Table::global().get(id_)); }
  // Reaching through an empty handle is a caller's mistake: test it first (`if (ref)`), or take
  // get() and check for null. A failed check reaches a stand-in instead: an object of the world
  // that is never part of the scene (not found, drawn, updated or saved), with a component of
  // the handle's type, so the mistaken call changes nothing anyone sees (object.h).
  T* operator->() const { return checked(); }
  T& operator*() const { return *checked(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return id_.slot == o.id_.slot && id_.serial == o.id_.serial; }
  void reset() { id_ = {}; }
  typename Table::Id id() const { return id_; }

 private:
  T* checked() const;  // object.h
  typename Table::Id id_{};
};

}  // namespace hh

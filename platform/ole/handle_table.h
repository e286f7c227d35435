// Objects that cross the automation boundary (sheets, category nodes, subsets) travel as 32-bit
// handles, never as pointers cut to 32 bits. Every incoming handle is looked up for the kind of
// object the caller expects before the object is touched.
//
// Handles are positive and nonzero, stay the same for the object's whole life, and are not given
// out again while an object holds them. They are dealt from a counter, so a handle of an object
// that is gone stays invalid until the counter has wrapped past two thousand million handles.
#pragma once

#include <cstdint>
#include <typeindex>
#include <unordered_map>

namespace ole {

using Handle = std::int32_t;
inline constexpr Handle kNoHandle = 0;

class HandleTable {
public:
  // The process's table of live objects.
  static HandleTable& Instance();

  template <class T>
  Handle Add(T* object) {
    return AddEntry(object, typeid(T));
  }

  void Remove(Handle handle) { entries_.erase(handle); }

  // The object behind the handle when it is live and was entered as a T; null otherwise.
  template <class T>
  T* Find(Handle handle) const {
    return static_cast<T*>(FindEntry(handle, typeid(T)));
  }

  // Whether the handle names any live object, of whatever kind.
  bool Contains(Handle handle) const { return entries_.contains(handle); }

  std::size_t size() const { return entries_.size(); }

  // Where the next handle search starts; lets a test reach the wrap-around.
  void SetNextForTesting(Handle next) { next_ = next; }

private:
  struct Entry {
    void* object;
    std::type_index kind;
  };

  Handle AddEntry(void* object, std::type_index kind);
  void* FindEntry(Handle handle, std::type_index kind) const;

  std::unordered_map<Handle, Entry> entries_;
  Handle next_ = 1;
};

// Gives an object a handle for its whole life: a member built in the owner's constructor enters
// the owner, and its destructor removes it, so no handle outlives its object.
template <class T>
class HandleRegistration {
public:
  explicit HandleRegistration(T* owner) : handle_(HandleTable::Instance().Add(owner)) {}
  ~HandleRegistration() { HandleTable::Instance().Remove(handle_); }
  HandleRegistration(const HandleRegistration&) = delete;
  HandleRegistration& operator=(const HandleRegistration&) = delete;

  Handle handle() const { return handle_; }

private:
  Handle handle_;
};

}  // namespace ole

// A device of the software runtime for work off screen: windowed, with no window.
#pragma once

#include "ut.h"

namespace uttex {

class Device {
 public:
  Device() = default;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  ~Device();

  HRESULT Create();
  IDirect3DDevice9* get() const { return device_; }

 private:
  IDirect3DDevice9* device_ = nullptr;
};

// Releases a COM object at the end of a scope.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() {
    if (p_) p_->Release();
  }
  T** out() { return &p_; }
  T* get() const { return p_; }
  // Hands the reference over to the caller.
  T* release() {
    T* p = p_;
    p_ = nullptr;
    return p;
  }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

}  // namespace uttex

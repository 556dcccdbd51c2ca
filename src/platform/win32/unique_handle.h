// RAII for Win32 handles and COM pointers: every handle the program opens is closed by the
// object that holds it, on every path.
#pragma once

#include <windows.h>

#include <utility>

namespace dimwell::win32 {

// `Traits` gives Invalid() and Close(handle).
template <typename Handle, typename Traits>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  // Takes ownership. The result of a failed create call can be wrapped as it is: it equals
  // Invalid(), so the object is empty and tests false.
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    // Release empties the source before Reset closes the old handle, so two objects never own the
    // same one.
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  Handle Get() const { return handle_; }
  explicit operator bool() const { return handle_ != Traits::Invalid(); }
  // Gives the handle up without closing it; from here on the caller has to close it.
  Handle Release() { return std::exchange(handle_, Traits::Invalid()); }
  // Closes the held handle before storing the new one, so passing the handle already held would
  // keep a closed value. Without an argument the object ends up empty, and the destructor then
  // closes nothing.
  void Reset(Handle handle = Traits::Invalid()) {
    if (handle_ != Traits::Invalid()) Traits::Close(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_ = Traits::Invalid();
};

struct WindowTraits {
  static HWND Invalid() { return nullptr; }
  // DestroyWindow works only on the thread that created the window, so the owner must be destroyed
  // or reset there.
  static void Close(HWND window) { DestroyWindow(window); }
};
using UniqueWindow = UniqueHandle<HWND, WindowTraits>;

// Threads, events and other kernel objects closed with CloseHandle.
struct KernelHandleTraits {
  // Null is what CreateEvent and CreateThread return on failure. INVALID_HANDLE_VALUE, the failure
  // result of CreateFile, would count as a held handle here.
  static HANDLE Invalid() { return nullptr; }
  static void Close(HANDLE handle) { CloseHandle(handle); }
};
using UniqueKernelHandle = UniqueHandle<HANDLE, KernelHandleTraits>;

struct RegKeyTraits {
  static HKEY Invalid() { return nullptr; }
  static void Close(HKEY key) { RegCloseKey(key); }
};
using UniqueRegKey = UniqueHandle<HKEY, RegKeyTraits>;

struct ServiceHandleTraits {
  static SC_HANDLE Invalid() { return nullptr; }
  static void Close(SC_HANDLE handle) { CloseServiceHandle(handle); }
};
using UniqueServiceHandle = UniqueHandle<SC_HANDLE, ServiceHandleTraits>;

struct GdiObjectTraits {
  static HGDIOBJ Invalid() { return nullptr; }
  // DeleteObject fails while the object is selected into a DC, so select the previous one back
  // first.
  static void Close(HGDIOBJ object) { DeleteObject(object); }
};
using UniqueGdiObject = UniqueHandle<HGDIOBJ, GdiObjectTraits>;

struct DcTraits {
  static HDC Invalid() { return nullptr; }
  // For DCs made with CreateCompatibleDC or CreateDC; one from GetDC needs ReleaseDC instead.
  static void Close(HDC dc) { DeleteDC(dc); }
};
using UniqueDc = UniqueHandle<HDC, DcTraits>;

struct IconTraits {
  static HICON Invalid() { return nullptr; }
  static void Close(HICON icon) { DestroyIcon(icon); }
};
using UniqueIcon = UniqueHandle<HICON, IconTraits>;

struct MenuTraits {
  static HMENU Invalid() { return nullptr; }
  // Submenus go with their menu, and a window's menu bar goes with its window: Release a menu once
  // it is attached to either.
  static void Close(HMENU menu) { DestroyMenu(menu); }
};
using UniqueMenu = UniqueHandle<HMENU, MenuTraits>;

// A COM interface pointer that releases its reference.
template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { Reset(); }
  ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    // Without this test a self-move would release the reference and leave the pointer null.
    if (this != &other) {
      Reset();
      ptr_ = std::exchange(other.ptr_, nullptr);
    }
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;

  // Borrowed: no reference is added, so the pointer is good only as long as this object holds it.
  Interface* Get() const { return ptr_; }
  Interface* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  // For out-parameters of creation functions: releases the old pointer first.
  Interface** Put() {
    // The callee overwrites the pointer without looking at it, so a reference still held would
    // leak.
    Reset();
    return &ptr_;
  }
  void Reset() {
    if (ptr_) ptr_->Release();
    ptr_ = nullptr;
  }

 private:
  Interface* ptr_ = nullptr;
};

}  // namespace dimwell::win32

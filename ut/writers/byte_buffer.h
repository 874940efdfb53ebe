// ByteBuffer: the library's UtBuffer, a reference-counted block of bytes that can grow.
#pragma once

#include "ut_save.h"

class ByteBuffer final : public UtBuffer {
 public:
  // A new buffer of `size` bytes (contents unset) with one reference, or null when memory is
  // short.
  static ByteBuffer* Create(DWORD size);

  HRESULT QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG AddRef() override;
  ULONG Release() override;
  LPVOID GetData() override { return bytes_; }
  DWORD GetSize() override { return size_; }

  // Makes the buffer `size` bytes long, keeping its bytes; a size not above the current one
  // changes nothing. E_OUTOFMEMORY with the old bytes untouched.
  HRESULT Grow(DWORD size);

 private:
  ByteBuffer() = default;
  ~ByteBuffer();

  ULONG references_ = 1;
  DWORD size_ = 0;
  BYTE* bytes_ = nullptr;
};

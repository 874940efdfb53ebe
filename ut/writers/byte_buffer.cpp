/*
 * Holds a UtBuffer's bytes behind a reference count: Create makes a buffer with one reference,
 * each Release that brings the count to zero deletes it, and Grow replaces the block with a larger
 * one that starts with the old bytes.
 */
#include "ut/writers/byte_buffer.h"

#include <cstring>
#include <new>

const IID IID_UtBuffer = {0x932E6A7E, 0xC68E, 0x45DD, {0xA7, 0xBF, 0x53, 0xD1, 0x9C, 0x86, 0xDB, 0x1F}};

ByteBuffer* ByteBuffer::Create(DWORD size) {
  ByteBuffer* buffer = new (std::nothrow) ByteBuffer;
  if (!buffer) return nullptr;
  // Even an empty buffer has an address to hand out.
  buffer->bytes_ = new (std::nothrow) BYTE[size ? size : 1];
  if (!buffer->bytes_) {
    delete buffer;
    return nullptr;
  }
  buffer->size_ = size;
  return buffer;
}

ByteBuffer::~ByteBuffer() { delete[] bytes_; }

HRESULT ByteBuffer::QueryInterface(REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_UtBuffer) {
    *ppvObject = static_cast<UtBuffer*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

ULONG ByteBuffer::AddRef() { return ++references_; }

ULONG ByteBuffer::Release() {
  const ULONG left = --references_;
  // The count is read before the delete, so no member is touched afterwards.
  if (left == 0) delete this;
  return left;
}

HRESULT ByteBuffer::Grow(DWORD size) {
  if (size <= size_) return S_OK;
  BYTE* bytes = new (std::nothrow) BYTE[size];
  if (!bytes) return E_OUTOFMEMORY;
  // Only the old size is copied; the new tail is left unset.
  std::memcpy(bytes, bytes_, size_);
  delete[] bytes_;
  bytes_ = bytes;
  size_ = size;
  return S_OK;
}

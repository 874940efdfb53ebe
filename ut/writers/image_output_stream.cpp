/*
 * Implements the stream's two sinks. OpenFile and OpenMemory each begin with Close, so a stream
 * can be opened again. Write either stages bytes in the 64 KiB block and sends whole blocks to the
 * temporary file, or appends them to a buffer that doubles as it fills. Fail keeps only the first
 * failure in status_, and Write, Flush and Finish return it from then on. Finish flushes, then
 * commits the file or hands over the buffer; Close resets every field.
 */
#include "ut/writers/image_output_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

HRESULT ImageOutputStream::OpenFile(const void* path, BOOL wide) {
  Close();
  // The staging block exists only in file mode. It is released again if the file can't be created,
  // which leaves mode_ at kNone.
  staging_.reset(new (std::nothrow) BYTE[kStagingBytes]);
  if (!staging_) return E_OUTOFMEMORY;
  const HRESULT hr = file_.Create(path, wide);
  if (FAILED(hr)) {
    staging_.reset();
    return hr;
  }
  mode_ = kFile;
  return S_OK;
}

HRESULT ImageOutputStream::OpenMemory() {
  Close();
  ByteBuffer* buffer = ByteBuffer::Create(kInitialMemoryBytes);
  if (!buffer) return E_OUTOFMEMORY;
  growing_.Attach(buffer);
  mode_ = kMemory;
  return S_OK;
}

HRESULT ImageOutputStream::WriteToFile(const BYTE* bytes, DWORD count) {
  DWORD written = 0;
  // A short write also counts as a failure. total_ counts only bytes that reached the file.
  if (!WriteFile(file_.handle(), bytes, count, &written, nullptr) || written != count) return Fail(E_FAIL);
  total_ += count;
  return S_OK;
}

HRESULT ImageOutputStream::Write(const void* data, size_t count) {
  if (FAILED(status_)) return status_;
  const BYTE* bytes = static_cast<const BYTE*>(data);
  switch (mode_) {
    case kNone:
      return S_OK;
    case kFile: {
      // Written as a subtraction so it can't overflow, since staged_ never exceeds kStagingBytes.
      if (count <= kStagingBytes - staged_) {
        std::memcpy(staging_.get() + staged_, bytes, count);
        staged_ += static_cast<DWORD>(count);
        return S_OK;
      }
      // Top up the block and write it, write whole blocks straight from the caller's bytes,
      // then stage the rest.
      const size_t topUp = kStagingBytes - staged_;
      // E.g. with staged_ 60000 and count 200000, 5536 bytes top up the block, two whole blocks
      // (131072 bytes) go straight out, and 63392 are staged. When nothing is staged, no top-up is
      // written.
      if (staged_ > 0) {
        std::memcpy(staging_.get() + staged_, bytes, topUp);
        bytes += topUp;
        count -= topUp;
        staged_ = 0;
        if (FAILED(WriteToFile(staging_.get(), kStagingBytes))) return status_;
      }
      while (count >= kStagingBytes) {
        if (FAILED(WriteToFile(bytes, kStagingBytes))) return status_;
        bytes += kStagingBytes;
        count -= kStagingBytes;
      }
      std::memcpy(staging_.get(), bytes, count);
      staged_ = static_cast<DWORD>(count);
      return S_OK;
    }
    case kMemory: {
      // Sizes are 32-bit: a file that would need more can't be made.
      const uint64_t needed = total_ + count;
      if (needed > 0xFFFFFFFFu) return Fail(E_OUTOFMEMORY);
      const uint64_t size = growing_->GetSize();
      if (needed > size) {
        // Doubles the buffer, but takes at least what is needed and at most 0xFFFFFFFF. E.g. a
        // 1024-byte buffer receiving 3000 bytes grows to 3000, and then to 6000 on the next
        // overflow.
        const uint64_t grown = std::min<uint64_t>(std::max(size * 2, needed), 0xFFFFFFFFu);
        if (FAILED(growing_->Grow(static_cast<DWORD>(grown)))) return Fail(E_OUTOFMEMORY);
      }
      if (count) std::memcpy(static_cast<BYTE*>(growing_->GetData()) + total_, bytes, count);
      // total_ is the logical size of the file; the buffer itself may be larger.
      total_ = needed;
      return S_OK;
    }
  }
  return Fail(E_FAIL);
}

void ImageOutputStream::Reserve(uint64_t totalBytes) {
  if (mode_ != kMemory || FAILED(status_) || totalBytes > 0xFFFFFFFFu) return;
  growing_->Grow(static_cast<DWORD>(totalBytes));  // on failure it grows later, or fails then
}

HRESULT ImageOutputStream::Flush() {
  if (FAILED(status_)) return status_;
  if (mode_ == kFile && staged_ > 0) {
    // staged_ is cleared before the write, so a second Flush does not send the same bytes again.
    const DWORD staged = staged_;
    staged_ = 0;
    return WriteToFile(staging_.get(), staged);
  }
  return S_OK;
}

HRESULT ImageOutputStream::Finish(UtBuffer** buffer) {
  // A failed flush, or an earlier failed write, is reported here as E_FAIL rather than as the
  // stored status.
  if (FAILED(Flush())) return E_FAIL;
  // In file mode *buffer is left untouched.
  if (mode_ == kFile) return file_.Commit();
  if (mode_ == kMemory) {
    if (growing_->GetSize() == total_) {
      // Already exactly the file: handed over as it is.
      *buffer = growing_.Detach();
      return S_OK;
    }
    // Otherwise the bytes are copied into a new buffer of exactly total_ bytes. The growing buffer
    // stays with the stream and is released at Close.
    ByteBuffer* exact = ByteBuffer::Create(static_cast<DWORD>(total_));
    if (!exact) return E_OUTOFMEMORY;
    std::memcpy(exact->GetData(), growing_->GetData(), static_cast<size_t>(total_));
    *buffer = exact;
  }
  return S_OK;
}

void ImageOutputStream::Close() {
  // What is staged is not worth writing: a file that was not put in place is removed anyway.
  file_.Discard();
  growing_ = nullptr;
  staging_.reset();
  staged_ = 0;
  total_ = 0;
  status_ = S_OK;
  mode_ = kNone;
}

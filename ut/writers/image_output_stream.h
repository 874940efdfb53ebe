// ImageOutputStream: the byte sink the file writers emit through, either a file (through a
// 64 KiB staging block) or a growing buffer in memory. The first failure sticks: every later
// write and the final flush report it, so a writer that does not look at each write's result
// still can't end in success with bytes missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "ut/writers/byte_buffer.h"
#include "ut/writers/replacing_file.h"
#include "win32/com_ptr.h"

class ImageOutputStream {
 public:
  static constexpr DWORD kStagingBytes = 65536;
  static constexpr DWORD kInitialMemoryBytes = 1024;

  enum Mode { kNone = 0, kFile = 1, kMemory = 2 };

  ImageOutputStream() = default;
  ~ImageOutputStream() { Close(); }
  ImageOutputStream(const ImageOutputStream&) = delete;
  ImageOutputStream& operator=(const ImageOutputStream&) = delete;

  // Opens the stream on a new file for `path` (narrow, or wide when `wide`), which takes the
  // destination's place at Finish. E_OUTOFMEMORY, D3DERR_INVALIDCALL or UTERR_INVALIDDATA.
  HRESULT OpenFile(const void* path, BOOL wide);
  // Opens the stream on a growing buffer in memory. E_OUTOFMEMORY.
  HRESULT OpenMemory();

  // Appends `count` bytes. S_OK, or the stream's first failure: E_FAIL for a failed file write,
  // E_OUTOFMEMORY when the buffer can't grow.
  HRESULT Write(const void* bytes, size_t count);
  // Tells the stream how many bytes the whole file will take, when the writer knows it: in
  // memory mode the buffer takes that size at once, so it need not grow and is handed over at
  // the finish without a copy. Only a hint: nothing fails.
  void Reserve(uint64_t totalBytes);
  // Writes what is staged to the file. The stream's first failure, if any.
  HRESULT Flush();
  // The first failure of a write or flush, S_OK while there is none.
  HRESULT status() const { return status_; }

  // Ends a successful save: flushes and puts the file in place, or copies exactly the bytes
  // written into a new buffer stored in *buffer (memory mode). E_FAIL for a failed flush.
  HRESULT Finish(UtBuffer** buffer);
  // Releases everything; a file that was not put in place is removed.
  void Close();

  Mode mode() const { return mode_; }
  uint64_t total() const { return total_; }

 private:
  HRESULT Fail(HRESULT hr) {
    if (SUCCEEDED(status_)) status_ = hr;
    return status_;
  }
  HRESULT WriteToFile(const BYTE* bytes, DWORD count);

  ReplacingFile file_;
  Mode mode_ = kNone;
  ComPtr<ByteBuffer> growing_;
  std::unique_ptr<BYTE[]> staging_;
  DWORD staged_ = 0;
  uint64_t total_ = 0;
  HRESULT status_ = S_OK;
};

// ReplacingFile: a file written under a temporary name beside its destination and put in
// place only when all of it has been written, so a failed save neither destroys the file that
// was there nor leaves a partial one under the destination's name.
#pragma once

#include <string>

#include "win32/win32.h"

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile() { Discard(); }
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the temporary file for `path`, a narrow string, or a wide one when `wide` is TRUE.
  // D3DERR_INVALIDCALL for a null path; UTERR_INVALIDDATA when no file can be created there.
  HRESULT Create(const void* path, BOOL wide);
  HANDLE handle() const { return file_; }
  // Closes the file and puts it in place of the destination. UTERR_INVALIDDATA when it can't
  // be put there; the temporary file is gone either way.
  HRESULT Commit();
  // Closes and removes the temporary file, if there is one.
  void Discard();

 private:
  HANDLE file_ = INVALID_HANDLE_VALUE;
  bool wide_ = false;
  std::string narrowDestination_, narrowTemporary_;
  std::wstring wideDestination_, wideTemporary_;
};

/*
 * Implements ReplacingFile on Win32. Create picks a fresh temporary name beside the destination
 * and opens it exclusively; Commit closes it and moves it over the destination; Discard deletes
 * whatever temporary is still recorded. Narrow and wide strings are kept apart, and wide_ chooses
 * which pair Commit uses. A temporary name is cleared once the file has been moved, so a later
 * Discard never deletes what now carries the destination's name.
 */
#include "ut/writers/replacing_file.h"

#include <unistd.h>

#include <atomic>
#include <string>

#include "ut_image.h"

namespace {

bool IsWindowsNt() {
  OSVERSIONINFOA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  // Decides only whether the wide file calls can be used; outside the NT family the wide path is
  // converted instead.
  return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

std::atomic<unsigned> g_temporaryCounter{0};

// A name beside the destination, in the same folder (so the final rename stays within one
// file system), that no other save of this or another process picks at the same time.
template <class Char>
std::basic_string<Char> TemporaryName(const std::basic_string<Char>& destination, unsigned attempt) {
  // E.g. process 412, with the counter at 4 and attempt 0, gives the destination name followed by
  // ".~412-4.tmp".
  const std::string suffix = ".~" + std::to_string(static_cast<unsigned>(getpid())) + "-" +
                             std::to_string(g_temporaryCounter.fetch_add(1) + attempt) + ".tmp";
  // The suffix is ASCII, so copying it char by char into a wide string keeps it intact.
  return destination + std::basic_string<Char>(suffix.begin(), suffix.end());
}

HANDLE CreateNew(const std::string& path) {
  // CREATE_NEW fails when the name already exists, which sends CreateTemporary on to another name.
  // Share mode 0 keeps others from opening the file meanwhile.
  return CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
}
HANDLE CreateNew(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
}

template <class Char>
HANDLE CreateTemporary(const std::basic_string<Char>& destination, std::basic_string<Char>* temporary) {
  for (unsigned attempt = 0; attempt < 16; ++attempt) {
    *temporary = TemporaryName(destination, attempt);
    const HANDLE file = CreateNew(*temporary);
    if (file != INVALID_HANDLE_VALUE) return file;
    // Only a clash of names is retried, up to 16 times. Any other error, such as a missing folder
    // or no access, ends the search at once.
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  temporary->clear();
  return INVALID_HANDLE_VALUE;
}

}  // namespace

HRESULT ReplacingFile::Create(const void* path, BOOL wide) {
  if (!path) return D3DERR_INVALIDCALL;
  // Any earlier temporary file is removed first, so one object holds at most one.
  Discard();
  if (wide && !IsWindowsNt()) {
    // Systems outside the NT family have no wide file calls: the path goes as UTF-8.
    const int length = WideCharToMultiByte(CP_UTF8, 0, static_cast<LPCWSTR>(path), -1, nullptr, 0, nullptr, nullptr);
    // The length counts the terminating null, which pop_back removes after the conversion.
    if (length <= 0) return UTERR_INVALIDDATA;
    std::string narrow(static_cast<size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, static_cast<LPCWSTR>(path), -1, narrow.data(), length, nullptr, nullptr) !=
        length) {
      return UTERR_INVALIDDATA;
    }
    narrow.pop_back();
    narrowDestination_ = std::move(narrow);
    wide = FALSE;
  } else if (wide) {
    wideDestination_ = static_cast<LPCWSTR>(path);
  } else {
    narrowDestination_ = static_cast<LPCSTR>(path);
  }
  wide_ = wide;
  file_ = wide_ ? CreateTemporary(wideDestination_, &wideTemporary_)
                : CreateTemporary(narrowDestination_, &narrowTemporary_);
  return file_ == INVALID_HANDLE_VALUE ? UTERR_INVALIDDATA : S_OK;
}

HRESULT ReplacingFile::Commit() {
  if (file_ == INVALID_HANDLE_VALUE) return E_FAIL;
  CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
  // MOVEFILE_REPLACE_EXISTING lets the move overwrite a destination that already exists.
  const BOOL moved = wide_ ? MoveFileExW(wideTemporary_.c_str(), wideDestination_.c_str(), MOVEFILE_REPLACE_EXISTING)
                           : MoveFileExA(narrowTemporary_.c_str(), narrowDestination_.c_str(),
                                         MOVEFILE_REPLACE_EXISTING);
  if (moved) {
    wideTemporary_.clear();
    narrowTemporary_.clear();
    return S_OK;
  }
  // When the move fails, the temporary file is deleted as well.
  Discard();
  return UTERR_INVALIDDATA;
}

void ReplacingFile::Discard() {
  if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  file_ = INVALID_HANDLE_VALUE;
  if (!wideTemporary_.empty()) DeleteFileW(wideTemporary_.c_str());
  if (!narrowTemporary_.empty()) DeleteFileA(narrowTemporary_.c_str());
  wideTemporary_.clear();
  narrowTemporary_.clear();
}

/*
 * Emulates Win32 file handles on POSIX descriptors. CreateFile maps access, sharing and
 * disposition onto open flags, records the open's sharing mode through win32::AcquireShareAccess,
 * and stores a FileObject behind a handle table entry. ReadFile, WriteFile, SetFilePointer,
 * GetFileSize and FlushFileBuffers look that object up by handle and work through read or pread,
 * write or pwrite, lseek, fstat and fsync, turning errno into Win32 errors with SetLastError.
 * DeleteFile consults the sharing records before it unlinks, and MoveFileEx builds replacing and
 * non-replacing renames on rename and renameat2.
 */
#include "win32/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>

#include <cerrno>
#include <climits>

#include "win32/errno_error.h"
#include "win32/file_sharing.h"
#include "win32/last_error.h"
#include "win32/text_encoding.h"

namespace {

// Holds the descriptor and the access granted at open. ReadFile, WriteFile and FlushFileBuffers
// check read_ and write_ rather than the descriptor's mode, which is read-write even for a handle
// opened only for writing.
class FileObject : public win32::KernelObject {
 public:
  FileObject(int fd, bool read, bool write, bool overlapped, std::string deleteOnClose)
      : fd_(fd), read_(read), write_(write), overlapped_(overlapped), deleteOnClose_(std::move(deleteOnClose)) {}
  ~FileObject() override {
    // deleteOnClose_ is empty unless FILE_FLAG_DELETE_ON_CLOSE was given, so an ordinary handle
    // only closes.
    if (!deleteOnClose_.empty()) unlink(deleteOnClose_.c_str());
    close(fd_);
  }
  int fd() const { return fd_; }
  bool read() const { return read_; }
  bool write() const { return write_; }
  bool overlapped() const { return overlapped_; }

 private:
  int fd_;
  bool read_;
  bool write_;
  bool overlapped_;  // opened with FILE_FLAG_OVERLAPPED: positioned I/O leaves the pointer alone
  std::string deleteOnClose_;
};

// Only separators change: "dir\sub/a.txt" becomes "dir/sub/a.txt".
std::string ToFileSystemPath(std::string utf8) {
  for (char& c : utf8) {
    if (c == '\\') c = '/';
  }
  return utf8;
}

// Lets a failure path set the last error and return FALSE in one statement.
bool Fail(DWORD error) {
  SetLastError(error);
  return false;
}

// Opens the file, refuses folders, records sharing, and only then truncates. In that order, an
// open refused by another handle's share mode never empties the file.
HANDLE OpenPath(const std::string& path, DWORD desired, DWORD shareMode, DWORD disposition,
                DWORD flags) {
  if (path.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Validation comes before any file-system call, so a bad disposition or share bit fails with
  // nothing created. Valid dispositions run from 1 to 5, and valid share bits are only the three
  // FILE_SHARE_ flags.
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING ||
      (shareMode & ~static_cast<DWORD>(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // Example: GENERIC_READ | GENERIC_WRITE gives read and write, FILE_APPEND_DATA alone gives
  // write, and DELETE or FILE_FLAG_DELETE_ON_CLOSE gives remove.
  const bool read = desired & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA);
  const bool write = desired & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA);
  const bool remove = (desired & (DELETE | GENERIC_ALL)) || (flags & FILE_FLAG_DELETE_ON_CLOSE);
  if (disposition == TRUNCATE_EXISTING && !write) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  // CREATE_ALWAYS and TRUNCATE_EXISTING empty the file through ftruncate after the share check, so
  // O_TRUNC is never passed to open.
  const bool mayTruncate = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;

  // OPEN_EXISTING and TRUNCATE_EXISTING add no creation flag, so a missing file fails in open.
  // CREATE_NEW fails on an existing file through O_EXCL.
  int oflags = O_CLOEXEC;
  if (disposition == CREATE_NEW) oflags |= O_CREAT | O_EXCL;
  if (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) oflags |= O_CREAT;
  if (flags & FILE_FLAG_WRITE_THROUGH) oflags |= O_DSYNC;

  // Checked before open can create the file, so the result tells a created file from an opened one
  // for the ERROR_ALREADY_EXISTS report.
  bool existed = true;
  if (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) {
    struct stat st;
    existed = stat(path.c_str(), &st) == 0;
  }
  // Read access is always asked of the system: the sharing records are read locks.
  int fd = open(path.c_str(), oflags | ((write || mayTruncate) ? O_RDWR : O_RDONLY), 0666);
  bool tracked = true;
  if (fd < 0 && errno == EACCES && (write || mayTruncate)) {
    // A file that may be written but not read: it can't take part in sharing records.
    fd = open(path.c_str(), oflags | O_WRONLY, 0666);
    tracked = false;
  }
  if (fd < 0) {
    SetLastError(win32::ErrorFromErrnoForPath(errno, path.c_str()));
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  // A folder opens fine read-only under POSIX, so it is refused here unless
  // FILE_FLAG_BACKUP_SEMANTICS asks for it.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && !(flags & FILE_FLAG_BACKUP_SEMANTICS)) {
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  if (tracked) {
    win32::ShareAccess access;
    access.read = read;
    access.write = write || mayTruncate;  // replacing the contents is writing them
    access.remove = remove;
    access.shareMode = shareMode;
    // A conflict with another open's access or share mode comes back as a Win32 status, which
    // becomes the last error.
    const DWORD status = win32::AcquireShareAccess(fd, access);
    if (status != ERROR_SUCCESS) {
      close(fd);
      SetLastError(status);
      return INVALID_HANDLE_VALUE;
    }
  }
  // Reached only after the share check has passed. A failure here closes the descriptor and
  // returns no handle.
  if (mayTruncate && ftruncate(fd, 0) != 0) {
    const int error = errno;
    close(fd);
    SetLastError(win32::ErrorFromErrno(error));
    return INVALID_HANDLE_VALUE;
  }
  // The path is kept, in its file-system form, only when the file must be removed on close.
  auto object = std::make_shared<FileObject>(fd, read, write, (flags & FILE_FLAG_OVERLAPPED) != 0,
                                             (flags & FILE_FLAG_DELETE_ON_CLOSE) ? path : std::string());
  const HANDLE handle = win32::InsertHandle(std::move(object));
  // Opening or replacing an existing file reports ERROR_ALREADY_EXISTS along with success.
  SetLastError((disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) && existed
                   ? ERROR_ALREADY_EXISTS
                   : ERROR_SUCCESS);
  return handle;
}

// A synchronous handle's pointer follows a positioned transfer, as on Windows.
void FinishPositioned(const FileObject& object, LPOVERLAPPED overlapped, off_t offset, DWORD total) {
  // Without an OVERLAPPED record, read or write has already moved the pointer. Example: a
  // synchronous handle that reads 50 bytes at Offset 100 ends with its pointer at 150, while an
  // overlapped one keeps its pointer where it was.
  if (!overlapped) return;
  overlapped->InternalHigh = total;
  if (!object.overlapped()) lseek(object.fd(), offset + total, SEEK_SET);
}

// Opens the file to reach its sharing records, and RemoveUnlessDenied's refusal becomes the last
// error. O_NOFOLLOW makes a symbolic link fail this open, so the link itself, not its target, is
// unlinked below.
BOOL DeletePath(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd >= 0) {
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      close(fd);
      return Fail(ERROR_ACCESS_DENIED);
    }
    const DWORD status = win32::RemoveUnlessDenied(fd, path.c_str());
    close(fd);
    if (status != ERROR_SUCCESS) return Fail(status);
    return TRUE;
  }
  // Not readable (or a symbolic link): nothing records a share mode for it.
  if (unlink(path.c_str()) != 0) return Fail(win32::ErrorFromErrnoForPath(errno, path.c_str()));
  return TRUE;
}

BOOL MovePath(const std::string& from, const std::string& to, DWORD flags) {
  if (from.empty() || to.empty()) return Fail(ERROR_PATH_NOT_FOUND);
  if (flags & ~static_cast<DWORD>(MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  // A destination folder, or an existing file without MOVEFILE_REPLACE_EXISTING, is refused before
  // any rename is tried.
  struct stat st;
  if (stat(to.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
  }
  // rename replaces an existing destination in one step. renameat2 with RENAME_NOREPLACE refuses a
  // destination that appeared after the stat, and that is reported below as ERROR_ALREADY_EXISTS.
  const int result = (flags & MOVEFILE_REPLACE_EXISTING)
                         ? rename(from.c_str(), to.c_str())
                         : renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (result != 0) {
    if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
    if (errno == EISDIR) return Fail(ERROR_ACCESS_DENIED);
    // Other errno values are mapped against the source path. A move across file systems ends here,
    // since neither call copies.
    return Fail(win32::ErrorFromErrnoForPath(errno, from.c_str()));
  }
  if (flags & MOVEFILE_WRITE_THROUGH) {
    // The rename is durable once the destination's folder is.
    const size_t slash = to.find_last_of('/');
    // Example: "out/a.dds" gives "out", "/a.dds" gives "/", and "a.dds" gives ".".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : to.substr(0, slash));
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that can't be opened leaves the rename done and TRUE returned.
    if (fd >= 0) {
      fsync(fd);
      close(fd);
    }
  }
  return TRUE;
}

}  // namespace

namespace win32 {

// A null narrow path becomes an empty one, which OpenPath and MovePath reject with
// ERROR_PATH_NOT_FOUND.
std::string FileSystemPathA(const char* path) { return ToFileSystemPath(AnsiToUtf8(path ? path : "")); }

std::string FileSystemPathW(const wchar_t* path) { return ToFileSystemPath(WideToUtf8(path)); }

// F_DUPFD_CLOEXEC returns the lowest free descriptor, which shares the original's offset and
// status flags. It stays open when the handle's own descriptor is closed.
int DuplicateFileDescriptor(HANDLE file, bool* readable) {
  auto object = LookupHandleAs<FileObject>(file);
  if (!object) return -1;
  if (readable) *readable = object->read();
  const int fd = fcntl(object->fd(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) SetLastError(ErrorFromErrno(errno));
  return fd;
}

}  // namespace win32

// Security attributes and a template handle are accepted and ignored. A null name fails before any
// conversion.
HANDLE CreateFileA(LPCSTR name, DWORD desired, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flags, HANDLE templateFile) {
  (void)security, (void)templateFile;
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return OpenPath(win32::FileSystemPathA(name), desired, shareMode, disposition, flags);
}

HANDLE CreateFileW(LPCWSTR name, DWORD desired, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flags, HANDLE templateFile) {
  (void)security, (void)templateFile;
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return OpenPath(win32::FileSystemPathW(name), desired, shareMode, disposition, flags);
}

// *done is zeroed first, so a failure reports no bytes unless some were transferred before the
// error.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD done, LPOVERLAPPED overlapped) {
  if (done) *done = 0;
  auto object = win32::LookupHandleAs<FileObject>(file);
  if (!object) return FALSE;
  if (!object->read()) return Fail(ERROR_ACCESS_DENIED);
  if (size && !buffer) return Fail(ERROR_NOACCESS);
  // Example: OffsetHigh 1 and Offset 16 give offset 4294967312. Without OVERLAPPED the offset is
  // unused, and read advances the handle's pointer.
  off_t offset = overlapped ? static_cast<off_t>((uint64_t{overlapped->OffsetHigh} << 32) | overlapped->Offset) : 0;
  DWORD total = 0;
  // The loop is needed because read and pread may return fewer bytes than asked. EINTR retries the
  // same call.
  while (total < size) {
    char* at = static_cast<char*>(buffer) + total;
    const ssize_t n = overlapped ? pread(object->fd(), at, size - total, offset + total)
                                 : read(object->fd(), at, size - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (done) *done = total;
      return Fail(win32::ErrorFromErrno(errno));
    }
    if (n == 0) break;  // end of file: success with fewer bytes
    total += static_cast<DWORD>(n);
  }
  if (done) *done = total;
  FinishPositioned(*object, overlapped, offset, total);
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD done, LPOVERLAPPED overlapped) {
  if (done) *done = 0;
  auto object = win32::LookupHandleAs<FileObject>(file);
  if (!object) return FALSE;
  if (!object->write()) return Fail(ERROR_ACCESS_DENIED);
  if (size && !buffer) return Fail(ERROR_NOACCESS);
  // The offset is built as in ReadFile, from the two 32-bit halves.
  off_t offset = overlapped ? static_cast<off_t>((uint64_t{overlapped->OffsetHigh} << 32) | overlapped->Offset) : 0;
  DWORD total = 0;
  while (total < size) {
    const char* at = static_cast<const char*>(buffer) + total;
    const ssize_t n = overlapped ? pwrite(object->fd(), at, size - total, offset + total)
                                 : write(object->fd(), at, size - total);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 makes no progress, so the loop stops with ERROR_DISK_FULL instead of
    // retrying forever. *done still tells how much was written.
    if (n <= 0) {
      if (done) *done = total;
      return Fail(n < 0 ? win32::ErrorFromErrno(errno) : ERROR_DISK_FULL);
    }
    total += static_cast<DWORD>(n);
  }
  if (done) *done = total;
  FinishPositioned(*object, overlapped, offset, total);
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method) {
  auto object = win32::LookupHandleAs<FileObject>(file);
  if (!object) return INVALID_SET_FILE_POINTER;
  int whence;
  switch (method) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_SET_FILE_POINTER;
  }
  // Without a high part the distance is a signed 32-bit value and the result must fit 32 bits.
  const int64_t move = distanceHigh
                           ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                                  static_cast<uint32_t>(distance))
                           : static_cast<int64_t>(distance);
  // Example with a high part: distance 0 with *distanceHigh 1 moves by 4294967296, and distance
  // -16 with *distanceHigh -1 moves by -16. The earlier position is kept to undo a move whose
  // result doesn't fit in 32 bits.
  const off_t before = lseek(object->fd(), 0, SEEK_CUR);
  const off_t position = lseek(object->fd(), static_cast<off_t>(move), whence);
  if (position < 0) {
    // lseek fails with EINVAL for a result before the file's start, which is reported as
    // ERROR_NEGATIVE_SEEK. The pointer stays where it was.
    SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : win32::ErrorFromErrno(errno));
    return INVALID_SET_FILE_POINTER;
  }
  if (!distanceHigh && position > static_cast<off_t>(0xFFFFFFFFu)) {
    lseek(object->fd(), before, SEEK_SET);
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  // The 64-bit position is split: 4294967312 returns 16, with *distanceHigh set to 1.
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(position) >> 32);
  SetLastError(NO_ERROR);  // a low part of 0xFFFFFFFF is then told apart from a failure
  return static_cast<DWORD>(static_cast<uint64_t>(position) & 0xFFFFFFFFu);
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  auto object = win32::LookupHandleAs<FileObject>(file);
  if (!object) return INVALID_FILE_SIZE;
  struct stat st;
  if (fstat(object->fd(), &st) != 0) {
    SetLastError(win32::ErrorFromErrno(errno));
    return INVALID_FILE_SIZE;
  }
  // A 4294967295-byte file returns 0xFFFFFFFF, the same value as INVALID_FILE_SIZE. The NO_ERROR
  // set below is how a caller tells the two apart.
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL FlushFileBuffers(HANDLE file) {
  auto object = win32::LookupHandleAs<FileObject>(file);
  if (!object) return FALSE;
  // Flushing requires the handle's recorded write access, whatever the descriptor's own mode.
  if (!object->write()) return Fail(ERROR_ACCESS_DENIED);
  if (fsync(object->fd()) != 0) return Fail(win32::ErrorFromErrno(errno));
  return TRUE;
}

// A null name fails before conversion. Otherwise the converted path goes to DeletePath.
BOOL DeleteFileA(LPCSTR name) {
  if (!name) return Fail(ERROR_INVALID_PARAMETER);
  return DeletePath(win32::FileSystemPathA(name));
}

BOOL DeleteFileW(LPCWSTR name) {
  if (!name) return Fail(ERROR_INVALID_PARAMETER);
  return DeletePath(win32::FileSystemPathW(name));
}

// A null source or destination fails before either path is converted.
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
  if (!from || !to) return Fail(ERROR_INVALID_PARAMETER);
  return MovePath(win32::FileSystemPathA(from), win32::FileSystemPathA(to), flags);
}

BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  if (!from || !to) return Fail(ERROR_INVALID_PARAMETER);
  return MovePath(win32::FileSystemPathW(from), win32::FileSystemPathW(to), flags);
}

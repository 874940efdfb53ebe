// Files: dispositions, access rights, the file pointer, deletion and paths.
#include "win32/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "temp_dir.h"
#include "win32/last_error.h"

namespace {

using win32_test::ReadTextFile;
using win32_test::WriteTextFile;

// Checks the host file system directly through stat, apart from the calls under test; any stat
// failure, not only a missing file, counts as absent.
bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// gtest builds a new fixture for each test, so each test has its own dir_ and the file names need
// not differ between tests.
class FileTest : public testing::Test {
 protected:
  win32_test::TempDir dir_;
};

// The read buffer is zero-filled and larger than the file, so EXPECT_STREQ works although ReadFile
// writes no terminator.
TEST_F(FileTest, WriteThenReadBack) {
  const std::string path = dir_.File("data.bin");
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(file, "hello", 5, &done, nullptr));
  EXPECT_EQ(done, 5u);
  ASSERT_TRUE(CloseHandle(file));

  file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_FLAG_RANDOM_ACCESS, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // The high part starts at 7 to show that GetFileSize overwrites it with 0 for a 5-byte file.
  DWORD high = 7;
  EXPECT_EQ(GetFileSize(file, &high), 5u);
  EXPECT_EQ(high, 0u);
  char buffer[16] = {};
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(done, 5u);
  EXPECT_STREQ(buffer, "hello");
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));  // at the end: success, 0
  EXPECT_EQ(done, 0u);
  EXPECT_TRUE(CloseHandle(file));
  // The last error is cleared first so a stale code can't satisfy the check; a second close and a
  // read on the closed handle both fail with ERROR_INVALID_HANDLE.
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(file));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(ReadFile(file, buffer, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Every disposition against a file that is absent or holds "abc"; sizeAfter 0 means created empty
// or truncated, 3 means left as is, e.g. OPEN_ALWAYS on an existing file succeeds, still reports
// ERROR_ALREADY_EXISTS and keeps the 3 bytes.
TEST_F(FileTest, CreationDispositions) {
  struct Case {
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD error;  // GetLastError afterwards, on success too
    size_t sizeAfter;
  };
  const Case cases[] = {
      {CREATE_NEW, false, true, ERROR_SUCCESS, 0},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, 3},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, 0},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, 0},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, 0},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, 3},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, 0},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, 3},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, 0},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, 0},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << (c.exists ? " existing" : " absent"));
    // Each case has its own file, f0, f1 and so on, so no case sees a file left by an earlier one.
    const std::string path = dir_.File("f" + std::to_string(index++));
    if (c.exists) WriteTextFile(path, "abc");
    // A planted nonzero code shows that a success really sets the last error to ERROR_SUCCESS
    // rather than leaving it untouched.
    SetLastError(12345);
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, c.disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens);
    EXPECT_EQ(GetLastError(), c.error);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    // The file exists afterwards exactly when it existed before or the call opened it, so a
    // failing disposition must not create one.
    EXPECT_EQ(Exists(path), c.opens || c.exists);
    if (Exists(path)) {
      EXPECT_EQ(ReadTextFile(path).size(), c.sizeAfter);
    }
  }
}

// A missing folder in the path gives ERROR_PATH_NOT_FOUND rather than ERROR_FILE_NOT_FOUND, and a
// folder can't be opened as a file.
TEST_F(FileTest, OpeningFailures) {
  SetLastError(0);
  EXPECT_EQ(CreateFileA(dir_.File("no/such/folder.txt").c_str(), GENERIC_READ, 0, nullptr,
                        OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  SetLastError(0);
  EXPECT_EQ(CreateFileA(dir_.path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));  // a folder
  SetLastError(0);
  // "x" does not exist, yet the error is ERROR_INVALID_PARAMETER, so the missing write access is
  // reported ahead of the missing file.
  EXPECT_EQ(CreateFileA(dir_.File("x").c_str(), GENERIC_READ, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));  // truncating needs write
  // A null name only has to fail; its error code is not checked.
  EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
}

TEST_F(FileTest, HandleAccessRightsAreEnforced) {
  const std::string path = dir_.File("rights.txt");
  WriteTextFile(path, "abc");
  // Both handles share read and write, so the second open succeeds while the first is held.
  HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  HANDLE writer = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  // The count starts at 9 to show that a refused write sets it back to 0.
  DWORD done = 9;
  char c;
  SetLastError(0);
  EXPECT_FALSE(WriteFile(reader, "x", 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(done, 0u);
  SetLastError(0);
  EXPECT_FALSE(ReadFile(writer, &c, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(reader);
  CloseHandle(writer);
  // The refused write left the content as it was.
  EXPECT_EQ(ReadTextFile(path), "abc");
}

TEST_F(FileTest, FilePointer) {
  const std::string path = dir_.File("pointer.bin");
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD done;
  ASSERT_TRUE(WriteFile(file, "0123456789", 10, &done, nullptr));
  EXPECT_EQ(SetFilePointer(file, 2, nullptr, FILE_BEGIN), 2u);
  EXPECT_EQ(SetFilePointer(file, 3, nullptr, FILE_CURRENT), 5u);
  // Minus 1 from the end of the 10-byte file lands on 9, its last byte, which the read returns as
  // '9'.
  EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_END), 9u);
  char c = 0;
  ASSERT_TRUE(ReadFile(file, &c, 1, &done, nullptr));
  EXPECT_EQ(c, '9');

  SetLastError(0);
  // The read left the pointer at 10; seeking before the start fails with ERROR_NEGATIVE_SEEK and
  // leaves it there.
  EXPECT_EQ(SetFilePointer(file, -20, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 10u);  // unchanged by the failure

  // With a high part, 64-bit positions; beyond the end the file grows on the next write.
  LONG high = 1;
  // With high set to 1 the position is 1 << 32; the call returns its low part, 0, and high stays
  // 1.
  EXPECT_EQ(SetFilePointer(file, 0, &high, FILE_BEGIN), 0u);
  EXPECT_EQ(high, 1);
  high = 0;
  // Position 12 lies 2 bytes past the end; the write there fills bytes 10 and 11 with zeros and
  // makes the file 13 bytes long.
  EXPECT_EQ(SetFilePointer(file, 12, &high, FILE_BEGIN), 12u);
  ASSERT_TRUE(WriteFile(file, "!", 1, &done, nullptr));
  EXPECT_EQ(GetFileSize(file, nullptr), 13u);

  // An OVERLAPPED offset reads at a place; a synchronous handle's pointer follows.
  OVERLAPPED at{};
  at.Offset = 1;
  // The read at offset 1 returns '1', and afterwards the pointer is 2, the offset plus the one
  // byte read.
  ASSERT_TRUE(ReadFile(file, &c, 1, &done, &at));
  EXPECT_EQ(c, '1');
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), 2u);
  // 7 is not a move method, so the call fails.
  EXPECT_EQ(SetFilePointer(file, 0, nullptr, 7), INVALID_SET_FILE_POINTER);
  CloseHandle(file);
  // The expected string has an explicit length because it holds the two zero bytes from the gap.
  EXPECT_EQ(ReadTextFile(path), std::string("0123456789\0\0!", 13));
}

TEST_F(FileTest, NarrowPathsAreAnsiWidePathsAreUnicodeAndBackslashesSeparate) {
  ASSERT_EQ(mkdir(dir_.File("sub").c_str(), 0755), 0);
  const std::string narrow = dir_.path() + "\\sub\\\xc4\xe0.txt";  // "Да.txt" in Windows-1251
  HANDLE file = CreateFileA(narrow.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  // On the host, the name shows up under "sub" as the Unicode name, with the backslashes taken as
  // separators.
  EXPECT_TRUE(Exists(dir_.File("sub/Да.txt")));

  const std::wstring wide = std::wstring(dir_.path().begin(), dir_.path().end()) + L"/sub/Путь.txt";
  file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_TRUE(Exists(dir_.File("sub/Путь.txt")));
  // The wide name also serves for deleting.
  EXPECT_TRUE(DeleteFileW(wide.c_str()));
  EXPECT_FALSE(Exists(dir_.File("sub/Путь.txt")));
}

TEST_F(FileTest, DeletingRespectsShareDelete) {
  const std::string path = dir_.File("held.txt");
  WriteTextFile(path, "x");
  // This handle does not share deletion, so deleting fails with ERROR_SHARING_VIOLATION while it
  // is open.
  HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  SetLastError(0);
  EXPECT_FALSE(DeleteFileA(path.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(held);

  held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  // With FILE_SHARE_DELETE the name disappears at once, though the handle stays open until the
  // close below.
  EXPECT_TRUE(DeleteFileA(path.c_str()));
  EXPECT_FALSE(Exists(path));
  CloseHandle(held);

  SetLastError(0);
  // A second delete finds no file, and deleting a folder is refused with ERROR_ACCESS_DENIED.
  EXPECT_FALSE(DeleteFileA(path.c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  SetLastError(0);
  EXPECT_FALSE(DeleteFileA(dir_.path().c_str()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(FileTest, MoveReplacesOnlyWhenAskedAndNeverAFolder) {
  const std::string from = dir_.File("new.txt"), to = dir_.File("old.txt");
  WriteTextFile(from, "new");
  WriteTextFile(to, "old");
  SetLastError(0);
  // Without MOVEFILE_REPLACE_EXISTING an existing target is kept and the move fails with
  // ERROR_ALREADY_EXISTS.
  EXPECT_FALSE(MoveFileExA(from.c_str(), to.c_str(), 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(ReadTextFile(to), "old");

  EXPECT_TRUE(MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
  EXPECT_EQ(ReadTextFile(to), "new");
  EXPECT_FALSE(Exists(from));

  // Wide names, into a name that is free.
  const std::wstring wideTo = std::wstring(dir_.path().begin(), dir_.path().end()) + L"/\u043d\u043e\u0432\u044b\u0439.txt";
  // The source is the old name, which after the replacing move holds "new".
  const std::wstring wideFrom(to.begin(), to.end());
  EXPECT_TRUE(MoveFileExW(wideFrom.c_str(), wideTo.c_str(), 0));
  EXPECT_EQ(ReadTextFile(dir_.File("новый.txt")), "new");

  WriteTextFile(from, "x");
  SetLastError(0);
  // A folder is never replaced, even when MOVEFILE_REPLACE_EXISTING is given.
  EXPECT_FALSE(MoveFileExA(from.c_str(), dir_.path().c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  SetLastError(0);
  EXPECT_FALSE(MoveFileExA(dir_.File("missing.txt").c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(FileTest, DeleteOnClose) {
  const std::string path = dir_.File("temporary.txt");
  // The name exists while the only handle is open and goes away when that handle closes.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                            FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(Exists(path));
  CloseHandle(file);
  EXPECT_FALSE(Exists(path));
}

}  // namespace

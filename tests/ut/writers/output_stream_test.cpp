// The byte buffer, the output stream in memory and file modes, and the replacement of a file
// only once it is complete.
#include <gtest/gtest.h>
#include <dirent.h>

#include <string>
#include <vector>

#include "temp_dir.h"
#include "tests/ut/writers/writer_test_support.h"
#include "ut/writers/byte_buffer.h"
#include "ut/writers/image_output_stream.h"

using namespace writer_test;

namespace {

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

TEST(ByteBuffer, InterfacesReferencesAndGrowth) {
  ByteBuffer* buffer = ByteBuffer::Create(4);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->GetSize(), 4u);
  std::memcpy(buffer->GetData(), "abcd", 4);

  void* same = nullptr;
  EXPECT_EQ(buffer->QueryInterface(IID_UtBuffer, &same), S_OK);
  EXPECT_EQ(same, static_cast<UtBuffer*>(buffer));
  EXPECT_EQ(buffer->QueryInterface(IID_IUnknown, &same), S_OK);
  void* other = &same;
  EXPECT_EQ(buffer->QueryInterface(IID_IDirect3DSurface9, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(buffer->Release(), 2u);
  EXPECT_EQ(buffer->Release(), 1u);

  EXPECT_EQ(buffer->Grow(2), S_OK);  // not above the size: nothing changes
  EXPECT_EQ(buffer->GetSize(), 4u);
  EXPECT_EQ(buffer->Grow(100), S_OK);
  EXPECT_EQ(buffer->GetSize(), 100u);
  EXPECT_EQ(std::memcmp(buffer->GetData(), "abcd", 4), 0);
  EXPECT_EQ(buffer->Release(), 0u);
}

TEST(OutputStream, MemoryModeKeepsExactlyTheBytesWritten) {
  ImageOutputStream stream;
  ASSERT_EQ(stream.OpenMemory(), S_OK);
  const std::vector<uint8_t> bytes = Pattern(5000);
  // Pieces that cross the first buffer's 1024 bytes and its doublings.
  size_t at = 0;
  for (size_t piece : {0u, 1u, 1000u, 30u, 2000u, 1969u}) {
    ASSERT_EQ(stream.Write(bytes.data() + at, piece), S_OK);
    at += piece;
  }
  ASSERT_EQ(at, bytes.size());
  UtBuffer* buffer = nullptr;
  ASSERT_EQ(stream.Finish(&buffer), S_OK);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->GetSize(), 5000u);
  EXPECT_EQ(std::memcmp(buffer->GetData(), bytes.data(), 5000), 0);
  buffer->Release();
}

// A size past 32 bits can't wrap into a small one (which would copy past the buffer), and
// the failure sticks: later writes and the finish fail too.
TEST(OutputStream, GrowthPastThirtyTwoBitsFailsAndTheFailureSticks) {
  ImageOutputStream stream;
  ASSERT_EQ(stream.OpenMemory(), S_OK);
  const uint8_t sixteen[16] = {};
  ASSERT_EQ(stream.Write(sixteen, 16), S_OK);
  EXPECT_EQ(stream.Write(sixteen, 0xFFFFFFF8u), E_OUTOFMEMORY);  // never read: refused first
  EXPECT_EQ(stream.Write(sixteen, 1), E_OUTOFMEMORY);
  UtBuffer* buffer = nullptr;
  EXPECT_EQ(stream.Finish(&buffer), E_FAIL);
  EXPECT_EQ(buffer, nullptr);
}

TEST(OutputStream, FileModeStagesAndWritesEveryPieceInOrder) {
  win32_test::TempDir dir;
  const std::string path = dir.File("out.bin");
  const std::vector<uint8_t> bytes = Pattern(3 * 65536 + 777);
  ImageOutputStream stream;
  ASSERT_EQ(stream.OpenFile(path.c_str(), FALSE), S_OK);
  // Small pieces, one that tops up the staging block and goes straight through, exact blocks.
  size_t at = 0;
  for (size_t piece : {10u, 65526u, 1u, 65536u + 65535u, 5u, 770u, 2u}) {
    ASSERT_EQ(stream.Write(bytes.data() + at, piece), S_OK);
    at += piece;
  }
  ASSERT_EQ(at, bytes.size());
  // Nothing appears under the destination's name before the finish.
  std::FILE* early = std::fopen(path.c_str(), "rb");
  EXPECT_EQ(early, nullptr);
  if (early) std::fclose(early);
  ASSERT_EQ(stream.Finish(nullptr), S_OK);
  EXPECT_EQ(stream.total(), bytes.size());
  stream.Close();
  const std::string written = win32_test::ReadTextFile(path);
  ASSERT_EQ(written.size(), bytes.size());
  EXPECT_EQ(std::memcmp(written.data(), bytes.data(), bytes.size()), 0);
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"out.bin"});
}

TEST(OutputStream, AFileNotFinishedLeavesTheOldOneAndNoTemporary) {
  win32_test::TempDir dir;
  const std::string path = dir.File("keep.bmp");
  win32_test::WriteTextFile(path, "old contents");
  {
    ImageOutputStream stream;
    ASSERT_EQ(stream.OpenFile(path.c_str(), FALSE), S_OK);
    const std::vector<uint8_t> bytes = Pattern(100000);
    ASSERT_EQ(stream.Write(bytes.data(), bytes.size()), S_OK);
    EXPECT_EQ(win32_test::ReadTextFile(path), "old contents");
    // Closed without a finish, as after a failed writer.
  }
  EXPECT_EQ(win32_test::ReadTextFile(path), "old contents");
  EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"keep.bmp"});
}

TEST(OutputStream, FileThatCantBeCreated) {
  win32_test::TempDir dir;
  ImageOutputStream stream;
  EXPECT_EQ(stream.OpenFile(dir.File("missing/folder.bmp").c_str(), FALSE), UTERR_INVALIDDATA);
  EXPECT_EQ(stream.OpenFile(nullptr, FALSE), D3DERR_INVALIDCALL);
  // A folder in the destination's place: written, then refused at the replacement.
  ASSERT_EQ(stream.OpenFile(dir.path().c_str(), FALSE), S_OK);
  ASSERT_EQ(stream.Write("x", 1), S_OK);
  EXPECT_EQ(stream.Finish(nullptr), UTERR_INVALIDDATA);
  stream.Close();
  EXPECT_TRUE(FilesIn(dir.path()).empty());
}

}  // namespace

// Saves that fail part-way: a lock, an allocation or a write of the file. Whatever fails, the
// save either succeeds with the same bytes as an undisturbed one or reports the failure; the
// file that was there before is left as it was, no temporary file is left beside it, and
// nothing is leaked (the runtime counts live objects, the sanitizer build counts memory).
#include <gtest/gtest.h>
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>

#include <atomic>
#include <cstring>
#include <new>

#include "d3d9/runtime/runtime_config.h"
#include "tests/support/failing_allocation.h"
#include "save_test_support.h"
#include "temp_dir.h"
#include "tests/ut/texture/runtime_device.h"

namespace {

using save_test::ReadFileBytes;
using save_test::TakeBuffer;

int CountFiles(const std::string& folder) {
  int count = 0;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
    closedir(dir);
  }
  return count;
}

class SaveFailures : public RuntimeDeviceTest {
 protected:
  void SetUp() override {
    RuntimeDeviceTest::SetUp();
    ASSERT_EQ(device()->CreateCubeTexture(16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, cube.GetAddressOf(), nullptr),
              D3D_OK);
    ASSERT_EQ(device()->CreateTexture(300, 200, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, picture.GetAddressOf(),
                                      nullptr),
              D3D_OK);
    save_test::FillTexture(cube.Get());
    save_test::FillTexture(picture.Get());
    destination = dir.File("old.img");
  }
  void TearDown() override {
    g_failCountdown = 0;
    cube.Reset();
    picture.Reset();
    RuntimeDeviceTest::TearDown();
  }
  void WriteOldFile() { win32_test::WriteTextFile(destination, "the file that was there"); }
  void ExpectOldFileKept() {
    EXPECT_EQ(win32_test::ReadTextFile(destination), "the file that was there");
    EXPECT_EQ(CountFiles(dir.path()), 1);
  }

  win32_test::TempDir dir;
  std::string destination;
  ComPtr<IDirect3DCubeTexture9> cube;
  ComPtr<IDirect3DTexture9> picture;
};

// A failed lock is retried through a copy of the surface; with the copy refused as well, the
// error comes back and the old file stays.
TEST_F(SaveFailures, EveryLockOfACubeTexture) {
  UtBuffer* buffer = nullptr;
  const unsigned before = d3d9rt::CallCount(d3d9rt::kLockRect);
  ASSERT_EQ(UtSaveTextureToFileInMemory(&buffer, UT_IFF_DDS, cube.Get(), nullptr), S_OK);
  const unsigned locks = d3d9rt::CallCount(d3d9rt::kLockRect) - before;
  const std::vector<uint8_t> reference = TakeBuffer(buffer);
  ASSERT_GE(locks, 6u * cube->GetLevelCount());
  int failures = 0;
  for (unsigned n = 1; n <= locks; ++n) {
    SCOPED_TRACE(testing::Message() << "lock " << n);
    WriteOldFile();
    d3d9rt::InjectFailure(d3d9rt::kLockRect, n, D3DERR_INVALIDCALL);
    d3d9rt::InjectFailure(d3d9rt::kAnyCreation, 0, D3DERR_OUTOFVIDEOMEMORY);
    const HRESULT hr = UtSaveTextureToFileA(destination.c_str(), UT_IFF_DDS, cube.Get(), nullptr);
    d3d9rt::ClearInjectedFailures();
    if (SUCCEEDED(hr)) {
      EXPECT_TRUE(ReadFileBytes(destination) == reference);
      EXPECT_EQ(CountFiles(dir.path()), 1);
    } else {
      ++failures;
      ExpectOldFileKept();
    }
  }
  EXPECT_GT(failures, 0);
}

TEST_F(SaveFailures, EveryAllocationOfEveryWriter) {
  for (UtImageFileFormat file : {UT_IFF_BMP, UT_IFF_JPG, UT_IFF_PNG, UT_IFF_DDS, UT_IFF_HDR, UT_IFF_PFM}) {
    SCOPED_TRACE(file);
    IDirect3DBaseTexture9* source = file == UT_IFF_DDS ? static_cast<IDirect3DBaseTexture9*>(cube.Get())
                                                       : picture.Get();
    UtBuffer* buffer = nullptr;
    ASSERT_EQ(UtSaveTextureToFileInMemory(&buffer, file, source, nullptr), S_OK);
    std::vector<uint8_t> reference = TakeBuffer(buffer);
    // The HDR header carries the time: only its pixels are compared.
    const auto body = [file](const std::vector<uint8_t>& bytes) {
      if (file != UT_IFF_HDR) return bytes;
      const std::string text(bytes.begin(), bytes.end());
      const size_t at = text.find("-Y ");
      return at == std::string::npos ? std::vector<uint8_t>{} : std::vector<uint8_t>(bytes.begin() + at, bytes.end());
    };
    reference = body(reference);
    // Until an allocation number is past every allocation of both saves.
    bool memoryDone = false, diskDone = false;
    for (long n = 1; !(memoryDone && diskDone) && n < 400; ++n) {
      SCOPED_TRACE(testing::Message() << "allocation " << n);
      g_failCountdown = n;
      const HRESULT inMemory = UtSaveTextureToFileInMemory(&buffer, file, source, nullptr);
      memoryDone = g_failCountdown > 0;  // the nth allocation never came
      g_failCountdown = 0;
      if (SUCCEEDED(inMemory)) {
        EXPECT_TRUE(body(TakeBuffer(buffer)) == reference);
      } else {
        // The conversion engine reports a codec it could not allocate as E_FAIL.
        EXPECT_TRUE(inMemory == E_OUTOFMEMORY || inMemory == E_FAIL) << inMemory;
      }

      WriteOldFile();
      g_failCountdown = n;
      const HRESULT onDisk = UtSaveTextureToFileA(destination.c_str(), file, source, nullptr);
      diskDone = g_failCountdown > 0;
      g_failCountdown = 0;
      if (SUCCEEDED(onDisk)) {
        EXPECT_TRUE(body(ReadFileBytes(destination)) == reference);
        EXPECT_EQ(CountFiles(dir.path()), 1);
      } else {
        EXPECT_TRUE(onDisk == E_OUTOFMEMORY || onDisk == E_FAIL) << onDisk;
        ExpectOldFileKept();
      }
    }
    EXPECT_TRUE(memoryDone && diskDone) << "more allocations than the test tries";
  }
}

// The file system refuses to grow the file past a limit (as on a full disk): every writer
// reports E_FAIL, whichever write is the first to fail, and the old file stays.
TEST_F(SaveFailures, FailedWritesOfTheFile) {
  struct sigaction ignore = {}, previous = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);  // the failed write returns EFBIG instead
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  for (UtImageFileFormat file : {UT_IFF_BMP, UT_IFF_DIB, UT_IFF_JPG, UT_IFF_PNG, UT_IFF_DDS, UT_IFF_HDR, UT_IFF_PFM}) {
    IDirect3DBaseTexture9* source = file == UT_IFF_DDS ? static_cast<IDirect3DBaseTexture9*>(cube.Get())
                                                       : picture.Get();
    UtBuffer* buffer = nullptr;
    ASSERT_EQ(UtSaveTextureToFileInMemory(&buffer, file, source, nullptr), S_OK);
    const size_t size = TakeBuffer(buffer).size();
    for (rlim_t limit : {rlim_t(30), rlim_t(65536), rlim_t(65537), rlim_t(size - 1)}) {
      if (limit >= size) continue;
      SCOPED_TRACE(testing::Message() << file << " limited to " << limit << " of " << size << " bytes");
      WriteOldFile();
      rlimit limited = saved;
      limited.rlim_cur = limit;
      setrlimit(RLIMIT_FSIZE, &limited);
      const HRESULT hr = UtSaveTextureToFileA(destination.c_str(), file, source, nullptr);
      setrlimit(RLIMIT_FSIZE, &saved);
      EXPECT_EQ(hr, E_FAIL);
      ExpectOldFileKept();
    }
  }
  sigaction(SIGXFSZ, &previous, nullptr);
}

}  // namespace

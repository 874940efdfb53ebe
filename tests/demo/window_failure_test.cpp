// A window that can't be made: no video system can start (a video driver that doesn't exist),
// or none can show anything (no display at all, and no driver asked for by name), so
// CreateWindowExA fails. A process of its own, so that no earlier test has started SDL's video.
#include <cstdlib>
#include <string>

#include "tests/demo/demo_fixture.h"

namespace demo_test {
namespace {

char g_commandLine[] = "";

// Sets or (for null) removes an environment variable.
void SetEnvironment(const char* name, const char* value) {
  ASSERT_EQ(value ? setenv(name, value, 1) : unsetenv(name), 0) << name;
}

TEST_F(DemoTest, FailedWindowCreationShowsItsMessageAndEndsWithOne) {
  // No Wayland compositor can be found in an empty runtime folder.
  const DemoWorkingDirectory emptyFolder(DemoWorkingDirectory::kEmpty);
  const std::string runtimeFolder = std::filesystem::current_path().string();
  struct Case {
    const char* what;
    const char* driver;  // SDL_VIDEODRIVER
    const char* display;  // DISPLAY
    int exitCode;
  };
  // The last case starts video for good: the failures come first.
  const Case cases[] = {
      {"a video driver that doesn't exist", "no-such-driver", nullptr, 1},
      {"no display and no driver asked for", nullptr, nullptr, 1},
      {"no display, only an X display that doesn't exist", nullptr, ":999", 1},
      {"no display, the offscreen driver asked for by name", "offscreen", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetEnvironment("SDL_VIDEODRIVER", c.driver);
    SetEnvironment("DISPLAY", c.display);
    SetEnvironment("WAYLAND_DISPLAY", nullptr);
    SetEnvironment("XDG_RUNTIME_DIR", runtimeFolder.c_str());
    boxes_ = MessageBoxes();
    // A window that is made draws one frame and meets the quit waiting, rather than run unseen.
    PostQuitMessage(0);
    EXPECT_EQ(WinMain(ProgramInstance(), nullptr, g_commandLine, SW_SHOWDEFAULT), c.exitCode);
    EXPECT_EQ(d3d9rt::LiveObjectCount(), 0);
    if (c.exitCode == 0) {
      EXPECT_TRUE(boxes_.texts.empty());
      EXPECT_NE(g_window, nullptr);
      continue;
    }
    EXPECT_TRUE(DrainMessages()) << "the quit still waits: no loop ran";
    ASSERT_EQ(boxes_.texts.size(), 1u);
    EXPECT_EQ(boxes_.texts[0], "Ошибка создания окна");
    EXPECT_EQ(boxes_.captions[0], "Error");
    EXPECT_EQ(boxes_.requests[0].type, static_cast<UINT>(MB_OK));
    EXPECT_EQ(g_window, nullptr);

    // The class stays registered until the process ends.
    WNDCLASSA again = {};
    again.lpfnWndProc = DefWindowProcA;
    again.hInstance = ProgramInstance();
    again.lpszClassName = "Slate";
    EXPECT_EQ(RegisterClassA(&again), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    ASSERT_TRUE(UnregisterClassA("Slate", ProgramInstance())) << "for the next case";
  }
}

}  // namespace
}  // namespace demo_test

#include "win32/sdl_video.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "win32/debug_output.h"

namespace win32 {
namespace {

void NoSignalHandlers() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }

// Windows are drawn by SDL's software renderer into the video driver's own framebuffer; letting
// SDL put a GPU renderer behind that framebuffer would load a GL driver for nothing.
void SoftwareFramebuffer() { SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"); }

bool IsHeadlessDriver(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                    std::strcmp(driver, "evdev") == 0);
}

}  // namespace

bool EnsureVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  NoSignalHandlers();
  SoftwareFramebuffer();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    const std::string line = std::string("SDL video could not start: ") + SDL_GetError() + "\r\n";
    OutputDebugStringA(line.c_str());
    return false;
  }
  // With no display at all SDL falls back to a driver that shows nothing: a window there would
  // run unseen for ever. Such drivers serve only where they were asked for by name.
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const char* driver = SDL_GetCurrentVideoDriver();
  if (IsHeadlessDriver(driver) && !(asked && *asked)) {
    const std::string line = std::string("SDL video: no display, only the ") + driver + " driver\r\n";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    OutputDebugStringA(line.c_str());
    return false;
  }
  return true;
}

bool EnsureEvents() {
  if (SDL_WasInit(SDL_INIT_EVENTS)) return true;
  NoSignalHandlers();
  return SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
}

bool DisplayAvailable() {
  const char* driver =
      SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER");
  if (IsHeadlessDriver(driver)) return false;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace win32

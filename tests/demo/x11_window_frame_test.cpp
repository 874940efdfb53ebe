// The demo's window on a real X server: its outer size is 640 x 480 frame included, and
// GetWindowRect and GetClientRect say what the X server says, under a window manager (whose
// frame is its own) and without one (where the frame is the Windows metrics and no one draws it).
// x11_session.sh starts the X server, and the window manager (ready before the test starts)
// when UT_WINDOW_MANAGER is 1.
#include <SDL.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "tests/demo/demo_fixture.h"
#include "win32/window_internal.h"

// After every other header: Xlib's macros (None, Bool, Status...) would clash with them.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace demo_test {
namespace {

char g_commandLine[] = "";

// Up to `count` CARDINAL or WINDOW values of a property; empty when it is absent.
std::vector<unsigned long> Property(Display* display, ::Window window, const char* name, Atom type, long count) {
  Atom actualType;
  int format;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, count, False, type, &actualType,
                         &format, &items, &after, &data) == Success &&
      data && actualType == type && format == 32) {
    const auto* longs = reinterpret_cast<const unsigned long*>(data);  // format 32 comes as longs
    values.assign(longs, longs + items);
  }
  if (data) XFree(data);
  return values;
}

bool WindowManagerRuns(Display* display) {
  return !Property(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1).empty();
}

// Where the X server has a window and its top-level ancestor (the manager's frame, or the
// window itself when nothing reparented it), in root coordinates; the outer rectangle counts
// the X border.
struct XPlacement {
  RECT client;
  RECT outer;
};

XPlacement PlacementOf(Display* display, ::Window client) {
  const ::Window root = DefaultRootWindow(display);
  XPlacement placement{};
  XWindowAttributes attributes;
  int x = 0, y = 0;
  ::Window child;
  if (!XGetWindowAttributes(display, client, &attributes) ||
      !XTranslateCoordinates(display, client, root, 0, 0, &x, &y, &child)) {
    return placement;
  }
  placement.client = RECT{x, y, x + attributes.width, y + attributes.height};
  ::Window top = client;
  for (;;) {
    ::Window rootReturn, parent;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, top, &rootReturn, &parent, &children, &count)) break;
    if (children) XFree(children);
    if (parent == root) break;
    top = parent;
  }
  XGetWindowAttributes(display, top, &attributes);
  const int border = attributes.border_width;
  placement.outer = RECT{attributes.x, attributes.y, attributes.x + attributes.width + 2 * border,
                         attributes.y + attributes.height + 2 * border};
  return placement;
}

// left, top, right, bottom: comparable and printable.
std::array<LONG, 4> Sides(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

TEST_F(DemoTest, OuterSizeAndRectanglesAgreeWithTheXServer) {
  const char* expected = std::getenv("UT_WINDOW_MANAGER");
  ASSERT_NE(expected, nullptr) << "run by x11_session.sh, which says whether a window manager runs";
  const bool managed = std::strcmp(expected, "1") == 0;
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr) << "no X display";
  ASSERT_EQ(WindowManagerRuns(display), managed) << (managed ? "no window manager runs" : "a window manager runs");

  // The whole program up to its first frame, on the X display.
  PostQuitMessage(0);
  ASSERT_EQ(WinMain(ProgramInstance(), nullptr, g_commandLine, SW_SHOWDEFAULT), 0);
  ASSERT_NE(g_window, nullptr);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(win32::FindWindowRecord(g_window)->sdl, &info)) << SDL_GetError();
  ASSERT_EQ(info.subsystem, SDL_SYSWM_X11) << "not on the X display";
  const ::Window client = info.info.x11.window;

  // What the window says of itself, and where the X server has it: the X server follows the
  // window's requests (and the manager's answers) a few events later.
  RECT outer{}, inner{};
  XPlacement x{};
  const auto agree = [&] {
    GetWindowRect(g_window, &outer);
    GetClientRect(g_window, &inner);
    x = PlacementOf(display, client);
    return x.client.right - x.client.left == inner.right && x.client.bottom - x.client.top == inner.bottom &&
           (!managed || Sides(x.outer) == Sides(outer));
  };
  for (int pass = 0; pass < 100 && !agree(); ++pass) {
    SDL_WaitEventTimeout(nullptr, 100);
    DrainMessages();
  }

  EXPECT_EQ(Sides(outer), Sides(RECT{0, 0, 640, 480})) << "the place and the outer size asked for, frame included";
  EXPECT_EQ(inner.left, 0);
  EXPECT_EQ(inner.top, 0);
  EXPECT_EQ(x.client.right - x.client.left, inner.right) << "client width: the X server has " << testing::PrintToString(Sides(x.client));
  EXPECT_EQ(x.client.bottom - x.client.top, inner.bottom) << "client height: the X server has " << testing::PrintToString(Sides(x.client));
  RECT frame;  // the frame's widths on each side
  const std::vector<unsigned long> extents = Property(display, client, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
  if (managed) {
    ASSERT_EQ(extents.size(), 4u) << "the window manager tells its frame's widths";
    frame = RECT{static_cast<LONG>(extents[0]), static_cast<LONG>(extents[2]), static_cast<LONG>(extents[1]),
                 static_cast<LONG>(extents[3])};
    EXPECT_EQ(Sides(x.outer), Sides(outer)) << "the manager's frame is the window's outer rectangle";
  } else {
    EXPECT_TRUE(extents.empty());
    EXPECT_EQ(Sides(x.outer), Sides(x.client)) << "no one reparented the window";
    frame = RECT{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_OVERLAPPEDWINDOW);
    frame = RECT{-frame.left, -frame.top, frame.right, frame.bottom};
  }
  // The client area is the outer rectangle less the frame, where the X server has it.
  EXPECT_EQ(Sides(x.client), Sides(RECT{outer.left + frame.left, outer.top + frame.top,
                                         outer.right - frame.right, outer.bottom - frame.bottom}))
      << "frame " << testing::PrintToString(Sides(frame));
  XCloseDisplay(display);
}

}  // namespace
}  // namespace demo_test

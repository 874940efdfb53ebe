/*
 * Emulates Win32 window classes and windows on top of SDL. Registered classes and live windows sit
 * in one process-wide table guarded by a mutex, keyed by atom and by handle. CreateWindowExA reads
 * the class under the lock, starts SDL video and makes a hidden SDL window the size of the client
 * area (the outer size minus a frame computed from the style). It then files the record and sends
 * WM_NCCREATE and WM_CREATE with the lock released. ShowWindow maps the window and adopts the
 * window manager's real frame widths. DestroyWindow sends its messages, drops queued ones, unlinks
 * the record and only then frees presentation and the SDL window.
 */
#include "win32/window.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "win32/debug_output.h"
#include "win32/gdi.h"
#include "win32/last_error.h"
#include "win32/message.h"
#include "win32/module.h"
#include "win32/sdl_video.h"
#include "win32/text_encoding.h"
#include "win32/virtual_key.h"
#include "win32/window_internal.h"

namespace win32 {
namespace {

// One registered class: info keeps the caller's WNDCLASSA minus its string pointers, and windows
// counts live windows so UnregisterClassA can refuse while any exist.
struct WindowClass {
  ATOM atom;
  std::string name;  // UTF-8
  HINSTANCE instance;
  WNDCLASSA info;
  unsigned windows = 0;
};

struct WindowSystem {
  std::mutex mutex;  // guards the tables; never held while a window procedure runs
  std::map<ATOM, WindowClass> classes;
  ATOM nextAtom = 0xC000;  // where Windows numbers registered classes from
  // The map orders by handle value, and handles come from an increasing counter, so iterating it
  // visits windows in creation order.
  std::map<HWND, std::unique_ptr<Window>> windows;  // creation order: handles only grow
  // Handles step by 4: the first window is 0x10010, the next 0x10014.
  uintptr_t nextWindow = 0x10010;
};

WindowSystem& System() {
  static WindowSystem system;
  return system;
}

// A null instance stands for the executable's own module, so classes registered with and without
// it match.
HINSTANCE InstanceOrSelf(HINSTANCE instance) {
  return instance ? instance : reinterpret_cast<HINSTANCE>(GetModuleHandleA(nullptr));
}

// Caller holds the lock. An atom, or a name with the instance (any instance when none matches).
WindowClass* FindClass(WindowSystem& system, LPCSTR name, HINSTANCE instance, bool exactInstance) {
  // An atom passed in place of a name has its high bits zero; LOWORD recovers it for a direct
  // lookup.
  if (IS_INTRESOURCE(name)) {
    auto it = system.classes.find(LOWORD(name));
    return it == system.classes.end() ? nullptr : &it->second;
  }
  const std::string utf8 = AnsiToUtf8(name);
  WindowClass* fallback = nullptr;
  for (auto& [atom, c] : system.classes) {
    if (!EqualsIgnoreCase(c.name, utf8)) continue;
    if (c.instance == instance) return &c;
    // The first case-insensitive match in atom order is kept in case no class has the exact
    // instance.
    if (!fallback) fallback = &c;
  }
  // Register and unregister pass exactInstance, so another module's class of the same name neither
  // blocks registration nor gets removed.
  return exactInstance ? nullptr : fallback;
}

// Frame widths of a style (left, top, right, bottom), from the Windows metrics at 96 DPI.
RECT FrameOf(DWORD style, BOOL menu, DWORD exStyle) {
  int border = 0;
  // Example: WS_OVERLAPPEDWINDOW has a thick frame and a caption, giving border 8 and top 8 + 23 =
  // 31, or 51 with a menu.
  if (style & WS_THICKFRAME) {
    border = 8;  // sizing frame 4 + padded border 4
  } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
    border = 3;
  } else if (style & WS_BORDER) {
    border = 1;
  }
  if (exStyle & WS_EX_CLIENTEDGE) border += 2;
  if (exStyle & WS_EX_STATICEDGE) border += 1;
  int top = border;
  // WS_CAPTION is two bits (WS_BORDER | WS_DLGFRAME), so the test needs both bits set, not just
  // one.
  if ((style & WS_CAPTION) == WS_CAPTION) top += (exStyle & WS_EX_TOOLWINDOW) ? 17 : 23;
  if (menu) top += 20;
  return RECT{border, top, border, border};
}

void SetWindowError() { SetLastError(ERROR_INVALID_WINDOW_HANDLE); }

}  // namespace

// The pointer outlives the lock; it stays valid because the record is moved out of the table only
// inside DestroyWindow.
Window* FindWindowRecord(HWND hwnd) {
  WindowSystem& system = System();
  std::lock_guard<std::mutex> lock(system.mutex);
  auto it = system.windows.find(hwnd);
  return it == system.windows.end() ? nullptr : it->second.get();
}

// Linear scan, so the cost grows with the number of open windows.
Window* FindWindowBySdlId(uint32_t id) {
  WindowSystem& system = System();
  std::lock_guard<std::mutex> lock(system.mutex);
  for (auto& [handle, w] : system.windows) {
    if (w->sdlId == id) return w.get();
  }
  return nullptr;
}

void FitFrameToWindowSystem(Window& window) {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window.sdl, &top, &left, &bottom, &right) != 0) return;
  // Zero widths leave the style-based frame from FrameOf in place.
  if ((top | left | bottom | right) == 0) return;  // no window manager's frame (yet)
  // A maximized, minimized or full-screen window has the size the manager gives it.
  if (SDL_GetWindowFlags(window.sdl) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN)) return;
  const RECT& old = window.frame;
  // Once the manager's frame has been adopted, an unchanged report needs no resize or move.
  if (window.frameFromSystem && left == old.left && top == old.top && right == old.right && bottom == old.bottom) {
    return;
  }
  int x, y, width, height;
  SDL_GetWindowPosition(window.sdl, &x, &y);
  SDL_GetWindowSize(window.sdl, &width, &height);
  // The outer size is rebuilt with the old frame so that it stays the same when the new frame is
  // swapped in.
  const int outerWidth = width + old.left + old.right;
  const int outerHeight = height + old.top + old.bottom;
  // The manager placed its frame where the client area was asked to go, not where the window was
  // asked to go: the first time, put the outer corner back there. Later the window stays put.
  int outerX = x - old.left, outerY = y - old.top;
  // Example: asked x = 100 with FrameOf left 8, so SDL put the client at 108; the manager framed
  // it there, the client sits at 112 with left 4; outerX stays 100 and the client moves to 104. An
  // unplaced window keeps the spot the manager gave it.
  if (!window.frameFromSystem) {
    outerX = window.placed ? window.outerX : x - left;
    outerY = window.placed ? window.outerY : y - top;
  }
  window.frame = RECT{left, top, right, bottom};
  window.frameFromSystem = true;
  // The width grows by the old minus the new side widths (8 + 8 - 4 - 4 = 8 above); the floor of 1
  // covers a frame wider than the outer size.
  SDL_SetWindowSize(window.sdl, std::max(1, outerWidth - left - right), std::max(1, outerHeight - top - bottom));
  if (outerX + left != x || outerY + top != y) SDL_SetWindowPosition(window.sdl, outerX + left, outerY + top);
}

// Returns a snapshot so callers can send messages, which may destroy windows, without holding the
// lock.
std::vector<HWND> AllWindows() {
  WindowSystem& system = System();
  std::lock_guard<std::mutex> lock(system.mutex);
  std::vector<HWND> handles;
  for (auto& [handle, w] : system.windows) handles.push_back(handle);
  return handles;
}

}  // namespace win32

using win32::Window;

// Atoms are handed out from the counter and never reused; the name is stored as UTF-8.
ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || wc->cbClsExtra < 0 || wc->cbWndExtra < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  win32::WindowSystem& system = win32::System();
  std::lock_guard<std::mutex> lock(system.mutex);
  const HINSTANCE instance = win32::InstanceOrSelf(wc->hInstance);
  // An integer-resource class name can't be registered; only a string name gets a new atom.
  if (IS_INTRESOURCE(wc->lpszClassName) || win32::FindClass(system, wc->lpszClassName, instance, true)) {
    SetLastError(IS_INTRESOURCE(wc->lpszClassName) ? ERROR_INVALID_PARAMETER : ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  const ATOM atom = system.nextAtom++;
  win32::WindowClass c{atom, win32::AnsiToUtf8(wc->lpszClassName), instance, *wc, 0};
  c.info.lpszClassName = nullptr;  // the caller's strings aren't kept
  c.info.lpszMenuName = nullptr;
  system.classes.emplace(atom, std::move(c));
  return atom;
}

// Only the exact instance's class is removed, unlike the lookup CreateWindowExA uses.
BOOL UnregisterClassA(LPCSTR name, HINSTANCE instance) {
  if (!name) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  win32::WindowSystem& system = win32::System();
  std::lock_guard<std::mutex> lock(system.mutex);
  win32::WindowClass* c = win32::FindClass(system, name, win32::InstanceOrSelf(instance), true);
  if (!c) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  if (c->windows) {
    SetLastError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  // Erasing by atom frees the entry c points to; c must not be used after this.
  system.classes.erase(c->atom);
  return TRUE;
}

// Example: {0,0,640,480} with WS_OVERLAPPEDWINDOW and no menu becomes {-8,-31,648,488}.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const RECT f = win32::FrameOf(style, menu, exStyle);
  rect->left -= f.left;
  rect->top -= f.top;
  rect->right += f.right;
  rect->bottom += f.bottom;
  return TRUE;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  win32::WindowSystem& system = win32::System();
  // The record is built outside the lock; on any early return the unique_ptr frees it.
  auto window = std::make_unique<Window>();
  {
    std::lock_guard<std::mutex> lock(system.mutex);
    win32::WindowClass* c = className ? win32::FindClass(system, className, win32::InstanceOrSelf(instance), false)
                                      : nullptr;
    if (!c) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    // Class data is copied so the record doesn't need the class entry afterwards.
    window->proc = c->info.lpfnWndProc;
    window->classAtom = c->atom;
    window->className = c->name;
    window->background = c->info.hbrBackground;
  }
  // SDL video starts outside the lock; its failure is reported as ERROR_NOT_ENOUGH_MEMORY.
  if (!win32::EnsureVideo()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  window->style = style;
  window->exStyle = exStyle;
  window->title = windowName ? win32::AnsiToUtf8(windowName) : std::string();
  window->frame = win32::FrameOf(style, menu != nullptr, exStyle);

  // A default width also replaces the height with 600, whatever height was passed.
  if (width == CW_USEDEFAULT) width = 800, height = 600;
  const int clientWidth = std::max(1, width - static_cast<int>(window->frame.left + window->frame.right));
  const int clientHeight = std::max(1, height - static_cast<int>(window->frame.top + window->frame.bottom));
  // SDL positions the client area, so the asked outer corner is shifted in by the frame; when x is
  // CW_USEDEFAULT both coordinates are left to SDL.
  const int sdlX = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : x + window->frame.left;
  const int sdlY = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED) : y + window->frame.top;
  // Windows start hidden so the first ShowWindow can fit the manager's frame before they are seen.
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  // Without a full caption SDL draws no title bar; the frame widths from FrameOf still apply.
  if ((style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
  window->sdl = SDL_CreateWindow(window->title.c_str(), sdlX, sdlY, clientWidth, clientHeight, flags);
  if (!window->sdl) {
    const std::string line = std::string("CreateWindowEx: ") + SDL_GetError() + "\r\n";
    OutputDebugStringA(line.c_str());
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  window->sdlId = SDL_GetWindowID(window->sdl);
  // placed, outerX and outerY let the first FitFrameToWindowSystem restore the asked outer corner.
  window->placed = x != CW_USEDEFAULT;
  window->outerX = window->placed ? x : 0;
  window->outerY = window->placed ? y : 0;

  HWND hwnd;
  {
    std::lock_guard<std::mutex> lock(system.mutex);
    // After the emplace the local window pointer is empty; only hwnd names the record from here
    // on.
    hwnd = reinterpret_cast<HWND>(system.nextWindow);
    system.nextWindow += 4;
    window->handle = hwnd;
    system.classes[window->classAtom].windows++;
    system.windows.emplace(hwnd, std::move(window));
  }

  // Fields follow CREATESTRUCTA's order: params, instance, menu, parent, cy, cx, y, x, style,
  // name, class, exStyle, all with the caller's outer values.
  CREATESTRUCTA create{param, win32::InstanceOrSelf(instance), menu, parent, height, width, y, x,
                       static_cast<LONG>(style), windowName, className, exStyle};
  // A FALSE from WM_NCCREATE aborts creation and destroys the half-made window.
  if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
    DestroyWindow(hwnd);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(hwnd);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The procedure may have called DestroyWindow itself during WM_CREATE.
  if (!IsWindow(hwnd)) return nullptr;  // destroyed by its own procedure
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  Window* w = win32::FindWindowRecord(hwnd);
  if (!w) {
    win32::SetWindowError();
    return FALSE;
  }
  // A nested call during WM_DESTROY returns TRUE without a second teardown.
  if (w->destroying) return TRUE;  // DestroyWindow from inside WM_DESTROY
  w->destroying = true;
  SendMessageA(hwnd, WM_DESTROY, 0, 0);
  SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
  // Queued messages are dropped so none reach the handle after its record is gone.
  win32::DropMessagesOf(hwnd);

  std::unique_ptr<Window> record;
  {
    win32::WindowSystem& system = win32::System();
    std::lock_guard<std::mutex> lock(system.mutex);
    auto it = system.windows.find(hwnd);
    // The record is moved out before the erase so it stays alive for the SDL cleanup done after
    // unlocking.
    record = std::move(it->second);
    system.windows.erase(it);
    auto c = system.classes.find(record->classAtom);
    if (c != system.classes.end()) c->second.windows--;
  }
  // Renderer and texture go before the SDL window they were made for.
  win32::ReleasePresentation(*record);
  SDL_DestroyWindow(record->sdl);
  return TRUE;
}

// Returns the previous visibility, not whether this call succeeded.
BOOL ShowWindow(HWND hwnd, int command) {
  Window* w = win32::FindWindowRecord(hwnd);
  if (!w) {
    win32::SetWindowError();
    return FALSE;
  }
  const bool wasVisible = w->visible;
  // Every command other than SW_HIDE shows the window, including ones that only minimize.
  if (command == SW_HIDE) {
    SDL_HideWindow(w->sdl);
    w->visible = false;
  } else {
    SDL_ShowWindow(w->sdl);
    w->visible = true;
    switch (command) {
      case SW_SHOWMINIMIZED:
      case SW_MINIMIZE:
      case SW_SHOWMINNOACTIVE:
      case SW_FORCEMINIMIZE:
        SDL_MinimizeWindow(w->sdl);
        break;
      case SW_SHOWMAXIMIZED:
        SDL_MaximizeWindow(w->sdl);
        break;
      case SW_RESTORE:
        SDL_RestoreWindow(w->sdl);
        break;
      default:
        break;
    }
    // Only a hidden-to-visible change fits the frame and marks the whole window for paint and
    // erase.
    if (!wasVisible) {
      // A window manager takes the window while it is mapped and says how wide its frame is;
      // that news is among the events waiting now.
      SDL_PumpEvents();
      win32::FitFrameToWindowSystem(*w);
      w->needsPaint = w->needsErase = true;
    }
  }
  // WM_SHOWWINDOW is sent only when visibility actually changed.
  if (wasVisible != w->visible) SendMessageA(hwnd, WM_SHOWWINDOW, w->visible ? TRUE : FALSE, 0);
  return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
  Window* w = win32::FindWindowRecord(hwnd);
  if (!w) {
    win32::SetWindowError();
    return FALSE;
  }
  // WM_PAINT goes straight to the procedure, and only for a visible window with pending paint.
  if (w->visible && w->needsPaint) SendMessageA(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

// The rectangle is ignored: the whole window becomes invalid.
BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL erase) {
  Window* w = win32::FindWindowRecord(hwnd);
  if (!w) {
    win32::SetWindowError();
    return FALSE;
  }
  w->needsPaint = true;
  if (erase) w->needsErase = true;
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*) {
  Window* w = win32::FindWindowRecord(hwnd);
  if (!w) {
    win32::SetWindowError();
    return FALSE;
  }
  w->needsPaint = false;
  w->needsErase = false;
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return win32::FindWindowRecord(hwnd) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hwnd) {
  Window* w = win32::FindWindowRecord(hwnd);
  return w && w->visible ? TRUE : FALSE;
}

// The SDL window's size is the client size, so the rectangle always starts at 0,0.
BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  Window* w = win32::FindWindowRecord(hwnd);
  if (!w || !rect) {
    if (!w) win32::SetWindowError();
    return FALSE;
  }
  int width, height;
  SDL_GetWindowSize(w->sdl, &width, &height);
  *rect = RECT{0, 0, width, height};
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  Window* w = win32::FindWindowRecord(hwnd);
  if (!w || !rect) {
    if (!w) win32::SetWindowError();
    return FALSE;
  }
  int x, y, width, height;
  SDL_GetWindowPosition(w->sdl, &x, &y);
  SDL_GetWindowSize(w->sdl, &width, &height);
  *rect = RECT{x - w->frame.left, y - w->frame.top, x + width + w->frame.right, y + height + w->frame.bottom};
  return TRUE;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
  Window* w = win32::FindWindowRecord(hwnd);
  if (!w) {
    win32::SetWindowError();
    return FALSE;
  }
  w->title = text ? win32::AnsiToUtf8(text) : std::string();
  SDL_SetWindowTitle(w->sdl, w->title.c_str());
  return TRUE;
}

// The class is matched by name, falling back to any instance; the title is matched exactly after
// UTF-8 conversion.
HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  const std::string title = windowName ? win32::AnsiToUtf8(windowName) : std::string();
  ATOM atom = 0;
  if (className) {
    win32::WindowSystem& system = win32::System();
    std::lock_guard<std::mutex> lock(system.mutex);
    win32::WindowClass* c = win32::FindClass(system, className, win32::InstanceOrSelf(nullptr), false);
    if (!c) return nullptr;
    atom = c->atom;
  }
  // Each handle from the snapshot is looked up again, since a window may be gone by then; the
  // first match in creation order wins.
  for (HWND hwnd : win32::AllWindows()) {
    Window* w = win32::FindWindowRecord(hwnd);
    if (!w || (className && w->classAtom != atom) || (windowName && w->title != title)) continue;
    return hwnd;
  }
  return nullptr;
}

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of wParam are masked off before comparing with SC_CLOSE.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(hwnd, WM_CLOSE, 0, 0);
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+F4 (bit 29: Alt was down) closes the window through the system menu's command.
      if (wParam == VK_F4 && (lParam & (1 << 29))) SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_PAINT: {
      Window* w = win32::FindWindowRecord(hwnd);
      // A pending erase runs before validation, so the background is cleared once per
      // invalidation.
      if (w && w->needsErase) {
        w->needsErase = false;
        SendMessageA(hwnd, WM_ERASEBKGND, 0, 0);
      }
      ValidateRect(hwnd, nullptr);
      return 0;
    }
    case WM_ERASEBKGND: {
      Window* w = win32::FindWindowRecord(hwnd);
      uint32_t rgb;
      // The brush colour comes back as 0xRRGGBB: 0x336699 draws red 0x33, green 0x66, blue 0x99.
      // The result is 1 when the background was cleared, 0 otherwise.
      if (!w || !win32::BrushColor(w->background, &rgb)) return 0;
      SDL_Renderer* renderer = win32::WindowRenderer(*w);
      if (!renderer) return 0;
      SDL_SetRenderDrawColor(renderer, (rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, 0xFF);
      SDL_RenderClear(renderer);
      SDL_RenderPresent(renderer);
      return 1;
    }
    default:
      return 0;
  }
}

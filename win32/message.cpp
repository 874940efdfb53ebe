/*
 * Emulates a Win32 message queue on top of SDL events. PumpEvents drains SDL: window events are
 * sent at once to the window procedure through SendMessageA, while key and mouse events become MSG
 * records posted to a single queue for the process. TakeMessage serves PeekMessageA and
 * GetMessageA in Windows' order: posted messages, then a pending WM_QUIT, then a WM_PAINT made up
 * for a visible window marked needsPaint. GetMessageA blocks in SDL_WaitEvent, and PostToQueue and
 * PostQuitMessage push a registered SDL user event so that a post from another thread ends that
 * wait.
 */
#include "win32/message.h"

#include <SDL.h>

#include <deque>
#include <mutex>

#include "win32/last_error.h"
#include "win32/sdl_video.h"
#include "win32/virtual_key.h"
#include "win32/window_internal.h"

namespace win32 {
namespace {

// One queue for the process: its windows live on the thread that runs the message loop.
struct MessageQueue {
  // Guards posted, quitPending, quitCode and the registration of wakeEvent.
  std::mutex mutex;
  std::deque<MSG> posted;
  // WM_QUIT is kept apart as a flag, so it comes after every posted message and only one is ever
  // pending. A second PostQuitMessage replaces the code.
  bool quitPending = false;
  int quitCode = 0;
  Uint32 wakeEvent = 0;  // an SDL user event that wakes GetMessage when another thread posts
};

MessageQueue& Queue() {
  // A function-local static is built on first use, and C++ makes that initialization thread-safe.
  static MessageQueue queue;
  return queue;
}

// A filter of -1 takes only messages posted with no window, the thread's own messages.
const HWND kThreadOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));

bool InRange(UINT message, UINT low, UINT high) {
  // 0 and 0 mean no range filter. Otherwise both bounds are inclusive, so a low of 0x100 and a
  // high of 0x109 take both ends.
  return (low == 0 && high == 0) || (message >= low && message <= high);
}

bool MatchesWindow(HWND msgWindow, HWND filter) {
  // A null filter takes messages for any window and thread messages alike.
  if (!filter) return true;
  if (filter == kThreadOnly) return msgWindow == nullptr;
  return msgWindow == filter;
}

MSG Message(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // The time is SDL's millisecond tick count, and the cursor position is left at 0,0.
  MSG msg{hwnd, message, wParam, lParam, SDL_GetTicks(), {0, 0}};
  return msg;
}

void WakeWaiter() {
  // GetMessageA only waits after it has registered wakeEvent, so until then nothing needs pushing.
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  MessageQueue& q = Queue();
  if (!q.wakeEvent) return;
  SDL_Event e{};
  e.type = q.wakeEvent;
  SDL_PushEvent(&e);
}

// lParam of a key message: repeat count, scan code, extended flag, Alt (bit 29), previous
// state (bit 30) and transition (bit 31).
LPARAM KeyLParam(const KeyInfo& key, bool down, bool repeat, bool alt) {
  // Example: scan code 0x1E pressed gives 0x001E0001, and released gives 0xC01E0001. The cast
  // through int32_t sign-extends that to a negative value in a 64-bit LPARAM.
  uint32_t l = 1 | (key.scanCode << 16);
  if (key.extended) l |= 1u << 24;
  if (alt) l |= 1u << 29;
  if (!down || repeat) l |= 1u << 30;
  if (!down) l |= 1u << 31;
  return static_cast<LPARAM>(static_cast<int32_t>(l));
}

WPARAM MouseKeys(Uint32 buttons, Uint16 mods) {
  // Buttons come from SDL's mask, and Shift and Control from its modifier state. Alt has no MK_
  // bit.
  WPARAM w = 0;
  if (buttons & SDL_BUTTON_LMASK) w |= MK_LBUTTON;
  if (buttons & SDL_BUTTON_RMASK) w |= MK_RBUTTON;
  if (buttons & SDL_BUTTON_MMASK) w |= MK_MBUTTON;
  if (mods & KMOD_SHIFT) w |= MK_SHIFT;
  if (mods & KMOD_CTRL) w |= MK_CONTROL;
  return w;
}

void TranslateWindowEvent(const SDL_WindowEvent& e) {
  Window* w = FindWindowBySdlId(e.windowID);
  if (!w) return;
  const HWND hwnd = w->handle;
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      // The close button: the system menu's close command, which sends WM_CLOSE.
      SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_RESTORED: {
      int width, height;
      SDL_GetWindowSize(w->sdl, &width, &height);
      // Example: SDL_WINDOWEVENT_MAXIMIZED on an 800 by 600 window sends WM_SIZE with
      // SIZE_MAXIMIZED and lParam 600 << 16 | 800.
      const WPARAM kind = e.event == SDL_WINDOWEVENT_MINIMIZED   ? SIZE_MINIMIZED
                          : e.event == SDL_WINDOWEVENT_MAXIMIZED ? SIZE_MAXIMIZED
                                                                 : SIZE_RESTORED;
      // Resizing marks the whole window for erasing and painting. TakeMessage then makes up a
      // WM_PAINT from needsPaint on a later call.
      w->needsPaint = w->needsErase = true;
      SendMessageA(hwnd, WM_SIZE, kind, MAKELPARAM(width, height));
      break;
    }
    case SDL_WINDOWEVENT_EXPOSED:
      // Exposure marks the window for painting only, not erasing.
      w->needsPaint = true;
      break;
    default:
      break;
  }
}

void TranslateKey(const SDL_KeyboardEvent& e) {
  Window* w = FindWindowBySdlId(e.windowID);
  if (!w) return;
  const KeyInfo key = KeyFromSdl(e.keysym.scancode, e.keysym.sym);
  // Keys with no virtual key are dropped without a message.
  if (!key.virtualKey) return;
  const bool down = e.type == SDL_KEYDOWN;
  const bool alt = (e.keysym.mod & KMOD_ALT) != 0;
  // With Alt held, and for F10 and Alt itself, keys are system keys.
  const bool system = alt || key.virtualKey == VK_F10 || key.virtualKey == VK_MENU;
  const UINT message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
  // Key messages are posted, not sent, so they wait behind earlier input in the queue.
  PostToQueue(Message(w->handle, message, key.virtualKey, KeyLParam(key, down, e.repeat != 0, alt)));
}

void TranslateMouse(const SDL_Event& e) {
  // Motion and button events keep windowID in different members of the SDL_Event union.
  const Uint32 id = e.type == SDL_MOUSEMOTION ? e.motion.windowID : e.button.windowID;
  Window* w = FindWindowBySdlId(id);
  if (!w) return;
  if (e.type == SDL_MOUSEMOTION) {
    // Motion takes its buttons from the event's own state, while button events below read the
    // current state from SDL_GetMouseState.
    PostToQueue(Message(w->handle, WM_MOUSEMOVE, MouseKeys(e.motion.state, SDL_GetModState()),
                        MAKELPARAM(e.motion.x, e.motion.y)));
    return;
  }
  const bool down = e.type == SDL_MOUSEBUTTONDOWN;
  UINT message;
  switch (e.button.button) {
    case SDL_BUTTON_LEFT: message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case SDL_BUTTON_RIGHT: message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case SDL_BUTTON_MIDDLE: message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    // Other buttons, such as side buttons, post nothing.
    default: return;
  }
  PostToQueue(Message(w->handle, message, MouseKeys(SDL_GetMouseState(nullptr, nullptr), SDL_GetModState()),
                      MAKELPARAM(e.button.x, e.button.y)));
}

// Takes every pending SDL event: input joins the queue, window events are sent at once.
void PumpEvents() {
  // There is nothing to pump until SDL's event system is running.
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_WINDOWEVENT:
        TranslateWindowEvent(e.window);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        TranslateKey(e.key);
        break;
      case SDL_MOUSEMOTION:
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        TranslateMouse(e);
        break;
      default:
        break;  // SDL_QUIT among them: closing goes through WM_CLOSE and WM_DESTROY
    }
  }
  // A window manager may tell its frame's widths late, or change them; those news come with
  // no event of their own.
  for (HWND hwnd : AllWindows()) {
    Window* w = FindWindowRecord(hwnd);
    if (w && w->visible) FitFrameToWindowSystem(*w);
  }
}

// The next message for the filter, in Windows' order: posted, then WM_QUIT, then WM_PAINT.
bool TakeMessage(MSG* out, HWND filter, UINT low, UINT high, bool remove) {
  MessageQueue& q = Queue();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    // The first matching message in posting order wins, and messages that don't match keep their
    // places.
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
      if (MatchesWindow(it->hwnd, filter) && InRange(it->message, low, high)) {
        *out = *it;
        if (remove) q.posted.erase(it);
        return true;
      }
    }
    // WM_QUIT has no window, so a filter that names a window never takes it.
    if (q.quitPending && (!filter || filter == kThreadOnly) && InRange(WM_QUIT, low, high)) {
      *out = Message(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
      if (remove) q.quitPending = false;
      return true;
    }
  }
  // Paint messages are never thread messages, and they aren't stored: each call rescans the
  // windows, so remove has no effect on them.
  if (filter == kThreadOnly || !InRange(WM_PAINT, low, high)) return false;
  for (HWND hwnd : AllWindows()) {
    Window* w = FindWindowRecord(hwnd);
    if (w && w->visible && w->needsPaint && MatchesWindow(hwnd, filter)) {
      *out = Message(hwnd, WM_PAINT, 0, 0);  // stays until the window is validated
      return true;
    }
  }
  return false;
}

}  // namespace

void PostToQueue(const MSG& msg) {
  MessageQueue& q = Queue();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    q.posted.push_back(msg);
  }
  // The waiter is woken after the lock is released.
  WakeWaiter();
}

// Removes only posted messages. A pending WM_QUIT and made-up WM_PAINT messages are untouched.
void DropMessagesOf(HWND hwnd) {
  MessageQueue& q = Queue();
  std::lock_guard<std::mutex> lock(q.mutex);
  std::erase_if(q.posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
}

}  // namespace win32

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT low, UINT high, UINT flags) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Pumps first so that input arriving since the last call can match. It never waits.
  win32::PumpEvents();
  return win32::TakeMessage(msg, hwnd, low, high, (flags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT low, UINT high) {
  // Returns -1 for a null msg or a filter that names no window, FALSE when it takes WM_QUIT, and
  // TRUE otherwise.
  if (!msg || (hwnd && hwnd != win32::kThreadOnly && !IsWindow(hwnd))) {
    SetLastError(msg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (!win32::EnsureEvents()) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return -1;
  }
  win32::MessageQueue& q = win32::Queue();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    // Registered once, under the lock. SDL_RegisterEvents gives one event type number, which
    // WakeWaiter pushes.
    if (!q.wakeEvent) q.wakeEvent = SDL_RegisterEvents(1);
  }
  while (true) {
    win32::PumpEvents();
    if (win32::TakeMessage(msg, hwnd, low, high, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    SDL_WaitEvent(nullptr);  // leaves the event for the next pump
  }
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  const bool keyUp = msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
  // Any message other than a key message returns FALSE. Key-ups return TRUE with no character.
  if (!keyDown && !keyUp) return FALSE;
  if (keyUp) return TRUE;
  const UINT vk = static_cast<UINT>(msg->wParam);
  const SDL_Keymod mods = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetModState() : KMOD_NONE;
  int ch = -1;
  // Example: 'C' with Ctrl posts 3. With both Shift and Caps Lock it posts 'c', since only one of
  // the two makes it upper case.
  if (vk >= 'A' && vk <= 'Z') {
    if (mods & KMOD_CTRL) {
      ch = static_cast<int>(vk - 'A' + 1);
    } else {
      const bool upper = ((mods & KMOD_SHIFT) != 0) != ((mods & KMOD_CAPS) != 0);
      ch = static_cast<int>(upper ? vk : vk - 'A' + 'a');
    }
  } else if ((vk >= '0' && vk <= '9') && !(mods & KMOD_SHIFT)) {
    ch = static_cast<int>(vk);
  } else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_BACK || vk == VK_TAB) {
    ch = static_cast<int>(vk == VK_RETURN ? '\r' : vk);
  }
  if (ch >= 0) {
    const UINT charMessage = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // The character goes to the tail of the queue, behind anything already posted, and keeps the
    // key's lParam.
    win32::PostToQueue(win32::Message(msg->hwnd, charMessage, static_cast<WPARAM>(ch), msg->lParam));
  }
  return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
  // Thread messages and WM_QUIT have no window, so they return 0 without calling anything.
  if (!msg || !msg->hwnd) return 0;
  win32::Window* w = win32::FindWindowRecord(msg->hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // HWND_BROADCAST posts one copy to each window and no thread message.
  if (hwnd == HWND_BROADCAST) {
    for (HWND each : win32::AllWindows()) win32::PostToQueue(win32::Message(each, message, wParam, lParam));
    return TRUE;
  }
  // A null window posts a thread message, which only a null or thread-only filter takes.
  if (hwnd && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  win32::PostToQueue(win32::Message(hwnd, message, wParam, lParam));
  return TRUE;
}

// Calls the window procedure directly on the caller's thread and returns its result. Nothing goes
// through the queue.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  win32::Window* w = win32::FindWindowRecord(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return w->proc(hwnd, message, wParam, lParam);
}

// Posts nothing: it sets the flag that TakeMessage checks after all posted messages, then wakes
// GetMessageA.
void PostQuitMessage(int code) {
  win32::MessageQueue& q = win32::Queue();
  {
    std::lock_guard<std::mutex> lock(q.mutex);
    q.quitPending = true;
    q.quitCode = code;
  }
  win32::WakeWaiter();
}

/*
 * Emulates part of the Win32 window API on Linux. Classes live in a process-wide State behind a
 * recursive mutex. Windows are WindowObjects in the Kernel handle table, and State lists their
 * handles in creation order. SendMessage calls the window procedure directly on the caller's
 * thread, while PostMessage queues a message per target thread for PeekMessage and DispatchMessage
 * to deliver later. Paint and caret calls only bump counters, which GetWindowCounters reads back.
 */
#include "platform/win32/Window.h"
#include "platform/win32/Kernel.h"
#include "platform/win32/UiServices.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace win32 {

void RegisterControlClasses(); // EditControl.cpp

namespace {

// Owned by the handle table once added. threadId is the creating thread, and every window-targeted
// post goes to that thread's queue.
struct WindowObject : KernelObject {
    WindowObject() : KernelObject(ObjectKind::Window) {}
    std::string className;
    // Subclassing replaces it while other threads send the window messages.
    std::atomic<WNDPROC> proc{nullptr};
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = 0;
    HINSTANCE instance = 0;
    std::string text;
    DWORD threadId = 0;
    DWORD processId = 0;
    LONG_PTR userData = 0;
    // Set on the first DestroyWindow, so a nested call from inside WM_DESTROY returns false.
    bool destroying = false;
    WindowCounters counters;
};

// name and menu own the strings. The copied WNDCLASS has its pointers cleared so it never points
// into caller memory.
struct ClassEntry {
    std::string key; // upper case
    WNDCLASS wc;
    std::string name, menu;
};

struct State {
    std::recursive_mutex mutex;
    std::vector<ClassEntry> classes;
    std::vector<HWND> windows; // in creation order
    // Keyed by thread id; an entry appears on the first post to or peek by that thread.
    std::map<DWORD, std::deque<MSG>> queues;
    std::atomic<HWND> active{0};
    // Atoms count up, one per registration, and are not reused after UnregisterClass.
    ATOM nextAtom = 0xC000;
};

State& state() {
    static State s;
    return s;
}

// ASCII-only upper case, with null mapped to empty, so class names match without regard to case.
std::string upper(const char* s) {
    std::string r = s ? s : "";
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

WindowObject* window(HWND h) {
    return Kernel::instance().handles().get<WindowObject>(h, ObjectKind::Window);
}

ClassEntry* findClass(const std::string& key) {
    // Registers the built-in control classes once, on the first lookup; static initialisation is
    // thread-safe.
    static const bool controls = (RegisterControlClasses(), true);
    (void)controls;
    for (auto& c : state().classes)
        if (c.key == key) return &c;
    return nullptr;
}

} // namespace

ATOM RegisterClass(const WNDCLASS& wc) {
    // An empty name, a missing procedure or an existing name, compared without case, gives 0.
    if (!wc.lpszClassName || !*wc.lpszClassName || !wc.lpfnWndProc) return 0;
    std::lock_guard lock(state().mutex);
    std::string key = upper(wc.lpszClassName);
    for (auto& c : state().classes)
        if (c.key == key) return 0;
    ClassEntry e{key, wc, wc.lpszClassName, wc.lpszMenuName ? wc.lpszMenuName : ""};
    state().classes.push_back(std::move(e));
    // The reference is taken after push_back, so it points at the stored element.
    ClassEntry& added = state().classes.back();
    added.wc.lpszClassName = nullptr;
    added.wc.lpszMenuName = nullptr;
    return state().nextAtom++;
}

bool UnregisterClass(const char* className, HINSTANCE) {
    std::lock_guard lock(state().mutex);
    std::string key = upper(className);
    auto& cs = state().classes;
    auto it = std::find_if(cs.begin(), cs.end(), [&](const ClassEntry& c) { return c.key == key; });
    if (it == cs.end()) return false;
    // Refused while any live window still uses the class.
    for (HWND h : state().windows)
        if (WindowObject* w = window(h); w && w->className == key) return false; // still in use
    cs.erase(it);
    return true;
}

bool GetClassInfo(HINSTANCE, const char* className, WNDCLASS* out) {
    std::lock_guard lock(state().mutex);
    ClassEntry* c = findClass(upper(className));
    if (!c) return false;
    if (out) {
        *out = c->wc;
        out->lpszClassName = c->name.c_str();
        out->lpszMenuName = c->menu.empty() ? nullptr : c->menu.c_str();
    }
    return true;
}

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, int, int, int, int,
                    HWND parent, HANDLE, HINSTANCE instance, void* param) {
    WNDPROC proc;
    // Position, size and menu are ignored.
    std::string key = upper(className);
    {
        std::lock_guard lock(state().mutex);
        ClassEntry* c = findClass(key);
        if (!c) return 0;
        // The procedure is copied under the lock, so the window keeps it whatever later happens to
        // the class.
        proc = c->wc.lpfnWndProc;
    }
    auto w = std::make_unique<WindowObject>();
    w->className = key;
    w->proc = proc;
    w->style = style;
    w->exStyle = exStyle;
    w->parent = parent;
    w->instance = instance;
    w->text = title ? title : "";
    w->threadId = GetCurrentThreadId();
    w->processId = GetCurrentProcessId();
    HWND h = Kernel::instance().handles().add(std::move(w));
    if (!h) return 0;
    {
        std::lock_guard lock(state().mutex);
        // The handle is listed before WM_CREATE so the procedure can already treat it as a window.
        state().windows.push_back(h);
    }
    // A return of -1 from WM_CREATE destroys the window, sending WM_DESTROY and WM_NCDESTROY, and
    // yields 0.
    if (SendMessage(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
        DestroyWindow(h);
        return 0;
    }
    return h;
}

bool DestroyWindow(HWND h) {
    WindowObject* w = window(h);
    if (!w || w->destroying) return false;
    w->destroying = true;
    // Both messages are sent while the handle is still valid, so the procedure can still read the
    // window.
    SendMessage(h, WM_DESTROY, 0, 0);
    SendMessage(h, WM_NCDESTROY, 0, 0);
    std::lock_guard lock(state().mutex);
    auto& ws = state().windows;
    ws.erase(std::remove(ws.begin(), ws.end(), h), ws.end());
    // Drops posted messages for h from every thread's queue, so none is dispatched to a dead
    // handle.
    for (auto& [thread, q] : state().queues)
        q.erase(std::remove_if(q.begin(), q.end(), [&](const MSG& m) { return m.hwnd == h; }), q.end());
    HWND was = h;
    // Clears the active window only if it is still h.
    state().active.compare_exchange_strong(was, 0);
    return Kernel::instance().handles().remove(h, ObjectKind::Window);
}

bool IsWindow(HWND h) {
    return window(h) != nullptr;
}

LRESULT SendMessage(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowObject* w = window(h);
    // The procedure runs without the state lock; an unknown handle gives 0.
    WNDPROC proc = w ? w->proc.load() : nullptr;
    return proc ? proc(h, message, wParam, lParam) : 0;
}

LRESULT CallWindowProc(WNDPROC proc, HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc ? proc(h, message, wParam, lParam) : 0;
}

LRESULT DefWindowProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowObject* w = window(h);
    if (!w) return 0;
    switch (message) {
    case WM_SETTEXT:
        w->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        return 1;
    case WM_GETTEXT: {
        // wParam is the capacity including the terminator: text "hello" with capacity 4 copies
        // "hel", writes a 0 and returns 3.
        auto capacity = static_cast<std::size_t>(wParam);
        if (!capacity || !lParam) return 0;
        std::size_t n = std::min(capacity - 1, w->text.size());
        std::memcpy(reinterpret_cast<char*>(lParam), w->text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_SETREDRAW:
        w->counters.redraw = wParam != 0;
        ++(wParam ? w->counters.redrawOns : w->counters.redrawOffs);
        return 0;
    default:
        return 0;
    }
}

LONG_PTR GetWindowLongPtr(HWND h, int index) {
    WindowObject* w = window(h);
    if (!w) return 0;
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc.load());
    case GWL_STYLE:
        return static_cast<LONG_PTR>(w->style);
    case GWLP_USERDATA:
        return w->userData;
    default:
        return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND h, int index, LONG_PTR value) {
    WindowObject* w = window(h);
    if (!w) return 0;
    // The old value is read first so it matches the index. An unknown index or a null procedure
    // changes nothing and returns 0.
    LONG_PTR old = GetWindowLongPtr(h, index);
    switch (index) {
    case GWLP_WNDPROC:
        if (!value) return 0;
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWL_STYLE:
        w->style = static_cast<DWORD>(value);
        break;
    case GWLP_USERDATA:
        w->userData = value;
        break;
    default:
        return 0;
    }
    return old;
}

bool PostMessage(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD thread = GetCurrentThreadId();
    // A zero handle posts a thread message to the caller's own queue.
    if (h) {
        WindowObject* w = window(h);
        if (!w) return false;
        thread = w->threadId;
    }
    std::lock_guard lock(state().mutex);
    state().queues[thread].push_back({h, message, wParam, lParam});
    return true;
}

bool PeekMessage(MSG* msg, HWND h, UINT filterMin, UINT filterMax, UINT remove) {
    std::lock_guard lock(state().mutex);
    auto& q = state().queues[GetCurrentThreadId()];
    // A filter of 0,0 accepts every message and a zero h accepts every window. The first match in
    // queue order wins; PM_REMOVE erases it. The call never waits.
    bool anyMessage = filterMin == 0 && filterMax == 0;
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (h && it->hwnd != h) continue;
        if (!anyMessage && (it->message < filterMin || it->message > filterMax)) continue;
        if (msg) *msg = *it;
        if (remove & PM_REMOVE) q.erase(it);
        return true;
    }
    return false;
}

LRESULT DispatchMessage(const MSG* msg) {
    // Thread messages, whose hwnd is 0, are not dispatched.
    return msg && msg->hwnd ? SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

bool SetWindowText(HWND h, const char* text) {
    if (!IsWindow(h)) return false;
    return SendMessage(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
}

int GetWindowText(HWND h, char* buffer, int capacity) {
    if (!buffer || capacity <= 0) return 0;
    // Cleared first, so an invalid window leaves an empty string.
    buffer[0] = 0;
    return static_cast<int>(
        SendMessage(h, WM_GETTEXT, static_cast<WPARAM>(capacity), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND h) {
    return static_cast<int>(SendMessage(h, WM_GETTEXTLENGTH, 0, 0));
}

std::string WindowText(HWND h) {
    // One extra byte for the terminator; the result is then cut to the count actually copied.
    std::string s(static_cast<std::size_t>(GetWindowTextLength(h)) + 1, '\0');
    s.resize(static_cast<std::size_t>(GetWindowText(h, s.data(), static_cast<int>(s.size()))));
    return s;
}

bool InvalidateRect(HWND h, const RECT*, bool) {
    WindowObject* w = window(h);
    if (!w) return false;
    ++w->counters.invalidates;
    return true;
}

bool UpdateWindow(HWND h) {
    WindowObject* w = window(h);
    if (!w) return false;
    ++w->counters.updates;
    return true;
}

bool HideCaret(HWND h) {
    WindowObject* w = window(h);
    if (!w) return false;
    ++w->counters.caretHides;
    return true;
}

bool ShowCaret(HWND h) {
    WindowObject* w = window(h);
    if (!w) return false;
    ++w->counters.caretShows;
    return true;
}

HWND GetActiveWindow() {
    HWND a = state().active;
    return IsWindow(a) ? a : 0;
}

HWND SetActiveWindow(HWND h) {
    HWND old = GetActiveWindow();
    // Zero clears the active window. An invalid non-zero handle is refused with 0 and changes
    // nothing.
    if (h && !IsWindow(h)) return 0;
    state().active = h;
    return old;
}

namespace {
// A thread's id is asked for every PeekMessage, once per line of a check: kept after the first system call.
// A forked child's one thread has an id of its own.
thread_local DWORD cachedThreadId = 0;
void forgetThreadId() {
    cachedThreadId = 0;
}
} // namespace

DWORD GetCurrentThreadId() {
    if (cachedThreadId == 0) {
        // The fork handler is registered once, before the first id is cached.
        static const int registered = ::pthread_atfork(nullptr, nullptr, forgetThreadId);
        (void)registered;
        cachedThreadId = static_cast<DWORD>(::syscall(SYS_gettid));
    }
    return cachedThreadId;
}

DWORD GetWindowThreadProcessId(HWND h, DWORD* processId) {
    WindowObject* w = window(h);
    if (!w) return 0;
    if (processId) *processId = w->processId;
    return w->threadId;
}

bool EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam) {
    // Takes a snapshot under the lock and runs the callbacks without it. Windows destroyed
    // meanwhile are skipped, and a false from proc stops the walk.
    std::vector<HWND> list;
    {
        std::lock_guard lock(state().mutex);
        for (HWND h : state().windows)
            if (WindowObject* w = window(h); w && w->threadId == threadId) list.push_back(h);
    }
    for (HWND h : list)
        if (IsWindow(h) && !proc(h, lParam)) return false;
    return true;
}

bool WinHelp(HWND h, const char* helpFile, UINT command, std::uintptr_t data) {
    return Ui().winHelp(h, helpFile ? helpFile : "", command, data);
}

WindowCounters GetWindowCounters(HWND h) {
    WindowObject* w = window(h);
    return w ? w->counters : WindowCounters{};
}

void ResetWindowCounters(HWND h) {
    if (WindowObject* w = window(h)) {
        bool redraw = w->counters.redraw;
        // Clears the counts but keeps the current redraw state.
        w->counters = {};
        w->counters.redraw = redraw;
    }
}

std::size_t WindowCount() {
    std::lock_guard lock(state().mutex);
    return state().windows.size();
}

} // namespace win32

// Window classes and windows: creation, destruction, relations, text and window longs; the
// screen geometry every window file shares, the screen size and the window manager's reset.
#include <algorithm>
#include <cstring>

#include "platform/backend.h"
#include "platform/internal.h"
#include "platform/script.h"
#include "platform/window_internal.h"

namespace velin::platform {

// Top-level means only that WS_CHILD is not set; a popup with an owner still counts.
bool IsTopLevel(const Window* w) { return !(w->style & WS_CHILD); }

// Follows parent links only. Owners are not followed.
Window* TopLevelOf(Window* w) {
    while (w && w->parent) w = w->parent;
    return w;
}

// A window counts as its own descendant; IsChild excludes that case itself.
bool IsDescendant(const Window* ancestor, const Window* w) {
    for (const Window* p = w; p; p = p->parent) {
        if (p == ancestor) return true;
    }
    return false;
}

RECT WorkArea() {
    State& s = S();
    RECT r{0, 0, s.screen.width, s.screen.height};
    // On a 240 × 320 screen, a visible bar gives {0, kTaskBarHeight, 240, 320}; a hidden bar gives
    // the whole screen.
    if (s.taskBar && (s.taskBar->style & WS_VISIBLE)) r.top = kTaskBarHeight;
    return r;
}

State& S() {
    // One state for the whole layer, built on first use.
    static State state;
    return state;
}

// The handle value is the key under which the window is stored in s.windows.
HWND ToHandle(const Window* w) { return w ? reinterpret_cast<HWND>(w->handle) : nullptr; }

Window* LookupWindow(HWND hwnd) {
    auto it = S().windows.find(reinterpret_cast<uintptr_t>(hwnd));
    // Windows marked destroyed count as gone even while still in the map. Windows already moved to
    // the graveyard are not in the map at all.
    if (it == S().windows.end() || it->second->destroyed) return nullptr;
    return it->second.get();
}

std::u16string Lower(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out) {
        // ASCII capitals and the Latin-1 capitals 0xC0–0xDE, except the multiplication sign 0xD7,
        // are shifted down by 0x20. For example, 0xC9 becomes 0xE9.
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        else if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
            c = static_cast<char16_t>(c + 0x20);
    }
    return out;
}

std::u16string FromW(LPCWSTR s) {
    std::u16string out;
    if (!s) return out;
    while (*s) out.push_back(*s++);
    return out;
}

RECT NonClientInsets(const Window* w) {
    RECT in{0, 0, 0, 0};
    // Both WS_CAPTION bits must be set to get the caption. For example, caption plus client edge
    // plus vertical scroll bar gives left 2, top 2 + kCaptionHeight, right 2 + kScrollBarWidth,
    // and bottom 2.
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        in = {1, 1 + kCaptionHeight, 1, 1};
    } else if (w->style & (WS_BORDER | WS_DLGFRAME)) {
        in = {1, 1, 1, 1};
    }
    if (w->exStyle & WS_EX_CLIENTEDGE) {
        in.left += 1;
        in.top += 1;
        in.right += 1;
        in.bottom += 1;
    }
    if (w->style & WS_VSCROLL) in.right += kScrollBarWidth;
    return in;
}

RECT ScreenRect(const Window* w) {
    // A child's rect is kept relative to its parent's client area. The recursion through
    // ClientScreenRect turns it into screen coordinates, one ancestor at a time.
    RECT r = w->rect;
    if (w->parent) {
        const RECT pc = ClientScreenRect(w->parent);
        OffsetRect(&r, pc.left, pc.top);
    }
    return r;
}

RECT ClientScreenRect(const Window* w) {
    RECT r = ScreenRect(w);
    const RECT in = NonClientInsets(w);
    r.left += in.left;
    r.top += in.top;
    r.right -= in.right;
    r.bottom -= in.bottom;
    // Insets larger than the window leave an empty client area rather than an inverted one.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

RECT VScrollRect(const Window* w) {
    if (!(w->style & WS_VSCROLL)) return RECT{0, 0, 0, 0};
    const RECT client = ClientScreenRect(w);
    // The bar takes up the right inset that NonClientInsets added, just outside the client area.
    return RECT{client.right, client.top, client.right + kScrollBarWidth, client.bottom};
}

bool ReallyVisible(const Window* w) {
    for (const Window* p = w; p; p = p->parent) {
        if (!(p->style & WS_VISIBLE) || p->destroyed) return false;
    }
    return true;
}

// Starts from the window or client rectangle and clips it to every ancestor's client area. For
// client-only drawing, it removes the visible children. At each level up it removes visible
// siblings listed before the node, since earlier entries lie above later ones.
RectList VisibleRegion(const Window* w, bool wholeWindow) {
    RectList list;
    if (!ReallyVisible(w)) return list;
    list.push_back(wholeWindow ? ScreenRect(w) : ClientScreenRect(w));
    for (const Window* p = w->parent; p; p = p->parent) IntersectList(list, ClientScreenRect(p));
    if (!wholeWindow) {
        for (const Window* c : w->children) {
            if (c->style & WS_VISIBLE) SubtractRect(list, ScreenRect(c));
        }
    }
    // Stops early once nothing is left to uncover.
    for (const Window* node = w; node && !list.empty(); node = node->parent) {
        const auto& siblings = node->parent ? node->parent->children : S().zorder;
        for (const Window* sib : siblings) {
            if (sib == node) break;
            if (sib->style & WS_VISIBLE) SubtractRect(list, ScreenRect(sib));
        }
    }
    return list;
}

// Every call in this file follows a change to windows' geometry, style, visibility, membership or
// order.
void LayoutChanged() { ++S().layoutGeneration; }

LRESULT CallProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!w || !w->proc) return 0;
    State& s = S();
    // The depth counts window procedures currently on the stack. FreeGraveyard releases dead
    // windows only at depth zero, because an outer procedure may still hold its Window.
    ++s.callDepth;
    const LRESULT r = w->proc(ToHandle(w), msg, wParam, lParam);
    --s.callDepth;
    return r;
}

void FreeGraveyard() {
    State& s = S();
    if (s.callDepth == 0) s.graveyard.clear();
}

// Prefers the window the script named. Otherwise it falls back to the first activatable top-level
// window, and returns null when both are gone.
HWND ProgramMainWindow() {
    const State& s = S();
    if (LookupWindow(s.scriptMainWindow)) return s.scriptMainWindow;
    if (LookupWindow(s.firstTopLevel)) return s.firstTopLevel;
    return nullptr;
}

void ResetWindowManager() {
    State& s = S();
    // A copy is taken because each DestroyWindow removes its window from zorder during the loop.
    std::vector<Window*> tops = s.zorder;
    for (Window* w : tops) {
        if (!w->destroyed) DestroyWindow(ToHandle(w));
    }
    // Dead windows are dropped here whatever the call depth. The shell controls are then restored
    // to visible.
    s.graveyard.clear();
    s.windows.clear();
    s.zorder.clear();
    s.classes.clear();
    s.posted.clear();
    s.input.clear();
    s.active = s.focus = s.capture = s.penWindow = nullptr;
    s.taskBar = nullptr;
    s.quitPosted = false;
    s.scriptMainWindow = nullptr;
    s.firstTopLevel = nullptr;
    s.sipButtonVisible = true;
    s.startIconVisible = true;
    LayoutChanged();
}

}  // namespace velin::platform

using namespace velin::platform;

// ---- classes ------------------------------------------------------------------------------------

ATOM RegisterClassW(const WNDCLASSW* wc) {
    // Atoms are never reused, not even across a restart of the layer.
    static ATOM next = 0xC000;
    // A class needs a name and a procedure. Names are compared case-insensitively, so a second
    // registration of "Foo" as "FOO" fails with 0. Each success takes the next atom from 0xC000
    // on.
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
    const std::u16string key = Lower(FromW(wc->lpszClassName));
    if (key.empty() || S().classes.count(key)) return 0;
    auto cls = std::make_unique<WindowClass>();
    cls->name = FromW(wc->lpszClassName);
    cls->wc = *wc;
    // The stored copy points at the class's own name string, so the caller's string may go away;
    // the menu name is not kept.
    cls->wc.lpszClassName = cls->name.c_str();
    cls->wc.lpszMenuName = nullptr;
    S().classes[key] = std::move(cls);
    return next++;
}

BOOL GetClassInfoW(HINSTANCE, LPCWSTR name, WNDCLASSW* wc) {
    if (!name || !wc) return FALSE;
    auto it = S().classes.find(Lower(FromW(name)));
    if (it == S().classes.end()) return FALSE;
    *wc = it->second->wc;
    return TRUE;
}

// ---- windows ------------------------------------------------------------------------------------

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y,
                     int width, int height, HWND parentHandle, HMENU menuOrId, HINSTANCE instance,
                     LPVOID param) {
    State& s = S();
    if (!className) return nullptr;
    // The class is matched without regard to case.
    auto it = s.classes.find(Lower(FromW(className)));
    if (it == s.classes.end()) return nullptr;
    Window* parent = nullptr;
    Window* owner = nullptr;
    // A child needs a live parent. A top-level window given a parent handle is owned by that
    // window's top-level ancestor, or by nobody when the handle is dead.
    if (style & WS_CHILD) {
        parent = LookupWindow(parentHandle);
        if (!parent) return nullptr;  // a child needs a live parent
    } else if (parentHandle) {
        owner = TopLevelOf(LookupWindow(parentHandle));
    }
    auto owned = std::make_unique<Window>();
    Window* w = owned.get();
    // Handles step by 4 from the shared counter and are not reused while it runs.
    w->handle = s.nextHandle;
    s.nextHandle += 4;
    w->cls = it->second.get();
    w->title = FromW(title);
    // WS_VISIBLE is held back so the window is shown only after WM_CREATE, WM_SIZE and WM_MOVE, by
    // ShowWindow at the end.
    w->style = style & ~WS_VISIBLE;  // shown after creation
    w->exStyle = exStyle;
    w->parent = parent;
    w->owner = owner;
    w->proc = w->cls->wc.lpfnWndProc;
    w->instance = instance;
    // Only children keep an id; a top-level window's menu handle is dropped.
    if (parent) w->id = static_cast<LONG_PTR>(reinterpret_cast<uintptr_t>(menuOrId));
    // The extra bytes start zeroed, and a negative class size gives none.
    w->extra.assign(static_cast<size_t>(std::max(0, w->cls->wc.cbWndExtra)), 0);
    if (!parent) {
        const RECT work = WorkArea();
        // Default top-level placement fills the work area. On a 240 × 320 screen with a visible
        // bar, the window becomes x 0, y kTaskBarHeight, 240 wide and 320 − kTaskBarHeight high.
        // Children default to an empty rectangle at 0, 0.
        if (x == CW_USEDEFAULT) {
            x = work.left;
            y = work.top;
        }
        if (width == CW_USEDEFAULT) {
            width = work.right - x;
            height = work.bottom - y;
        }
    } else {
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) width = height = 0;
    }
    // Negative sizes become zero, though CREATESTRUCTW below still carries them unclamped.
    w->rect = {x, y, x + std::max(0, width), y + std::max(0, height)};
    s.windows[w->handle] = std::move(owned);
    if (parent) {
        parent->children.push_back(w);  // later children lie below earlier ones
    } else {
        // A new top-level window goes to the front of zorder before Raise runs.
        s.zorder.insert(s.zorder.begin(), w);
        Raise(w);
        // The script's `command` and `quit` go to the program's first window by default.
        if (!(exStyle & WS_EX_NOACTIVATE) && !LookupWindow(s.firstTopLevel)) {
            s.firstTopLevel = ToHandle(w);
        }
    }
    LayoutChanged();
    const HWND hwnd = ToHandle(w);
    CREATESTRUCTW cs{
        param, instance,  menuOrId, parentHandle, height, width, y, x, static_cast<LONG>(style),
        title, className, exStyle};
    // Returning -1 from WM_CREATE destroys the window and fails the creation.
    if (CallProc(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // Each message may have destroyed the window, so the handle is checked again before the next
    // one.
    if (!LookupWindow(hwnd)) return nullptr;
    RECT client;
    GetClientRect(hwnd, &client);
    // WM_SIZE carries the client size. WM_MOVE carries the rect's origin, which is parent-relative
    // for a child. Both are cut to 16 bits.
    CallProc(w, WM_SIZE, SIZE_RESTORED,
             MAKELONG(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
    if (!LookupWindow(hwnd)) return nullptr;
    CallProc(w, WM_MOVE, 0,
             MAKELONG(static_cast<WORD>(w->rect.left), static_cast<WORD>(w->rect.top)));
    if (!LookupWindow(hwnd)) return nullptr;
    if (style & WS_VISIBLE) ShowWindow(hwnd, (exStyle & WS_EX_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    return LookupWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
    State& s = S();
    Window* w = LookupWindow(hwnd);
    // The destroying flag stops a second destruction started from the window's own handlers or
    // from the owned and child recursion below.
    if (!w || w->destroying) return FALSE;
    w->destroying = true;
    // Taken before the window is hidden, so the area it covered can be repainted at the end.
    const bool wasVisible = ReallyVisible(w);
    const RECT old = ScreenRect(w);
    if (w->style & WS_VISIBLE) {
        w->style &= ~WS_VISIBLE;
        LayoutChanged();
    }
    // Owned windows go first, then the children, then the window itself.
    std::vector<Window*> ownedWindows;
    // Collected first because each DestroyWindow edits zorder.
    for (Window* o : s.zorder) {
        if (o->owner == w) ownedWindows.push_back(o);
    }
    for (Window* o : ownedWindows) DestroyWindow(ToHandle(o));
    // Focus is moved off before the children go and again after WM_DESTROY, in case a handler gave
    // it back.
    MoveFocusOff(w);
    if (s.active == w) ActivateNext(w);
    std::vector<Window*> children = w->children;
    for (Window* c : children) DestroyWindow(ToHandle(c));
    CallProc(w, WM_DESTROY, 0, 0);
    MoveFocusOff(w);
    CallProc(w, WM_NCDESTROY, 0, 0);
    // From here on, LookupWindow treats the handle as dead.
    w->destroyed = true;
    if (s.active == w) s.active = nullptr;
    if (w->parent) {
        auto& sib = w->parent->children;
        sib.erase(std::remove(sib.begin(), sib.end(), w), sib.end());
    } else {
        s.zorder.erase(std::remove(s.zorder.begin(), s.zorder.end(), w), s.zorder.end());
    }
    // Any top-level window still naming w as its owner is detached.
    for (Window* o : s.zorder) {
        if (o->owner == w) o->owner = nullptr;
    }
    if (s.taskBar == w) s.taskBar = nullptr;
    DestroyWindowDc(w);
    LayoutChanged();
    if (wasVisible) ExposeScreenRect(old);
    auto it = s.windows.find(w->handle);
    if (it != s.windows.end()) {
        // The object is kept in the graveyard rather than freed, so procedures still on the stack
        // can keep using it until FreeGraveyard runs at depth zero.
        s.graveyard.push_back(std::move(it->second));
        s.windows.erase(it);
    }
    TaskBarChanged();
    return TRUE;
}

BOOL IsWindow(HWND hwnd) { return LookupWindow(hwnd) || IsRemoteHandle(hwnd); }

// Local windows are searched front to back, with class and title both compared case-insensitively.
// A null argument matches anything. The remote search gets the lowered class but the title as
// given.
HWND FindWindowW(LPCWSTR className, LPCWSTR title) {
    const std::u16string cls = className ? Lower(FromW(className)) : std::u16string();
    const std::u16string name = title ? FromW(title) : std::u16string();
    for (Window* w : S().zorder) {
        if (className && Lower(w->cls->name) != cls) continue;
        if (title && Lower(w->title) != Lower(name)) continue;
        return ToHandle(w);
    }
    return RemoteFindWindow(className ? &cls : nullptr, title ? &name : nullptr);
}

// A child returns its parent, a popup returns its owner, and any other top-level window returns
// null.
HWND GetParent(HWND hwnd) {
    if (IsRemoteHandle(hwnd)) return RemoteParent(hwnd);
    Window* w = LookupWindow(hwnd);
    if (!w) return nullptr;
    if (w->parent) return ToHandle(w->parent);
    if (w->style & WS_POPUP) return ToHandle(w->owner);
    return nullptr;
}

BOOL IsChild(HWND parentHandle, HWND hwnd) {
    Window* p = LookupWindow(parentHandle);
    Window* w = LookupWindow(hwnd);
    return p && w && w != p && IsDescendant(p, w);
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
    if (!IsWindow(hwnd)) return FALSE;
    // The text is set by the window's own procedure through WM_SETTEXT, and its reply decides the
    // result.
    return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

// The character count is whatever the procedure answers to WM_GETTEXT.
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int capacity) {
    if (!buffer || capacity <= 0) return 0;
    return static_cast<int>(
        SendMessageW(hwnd, WM_GETTEXT, capacity, reinterpret_cast<LPARAM>(buffer)));
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
    Window* w = LookupWindow(hwnd);
    if (!w) return 0;
    switch (index) {
        case GWL_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWL_HINSTANCE:
            return reinterpret_cast<LONG_PTR>(w->instance);
        case GWL_HWNDPARENT:
            // Gives the parent for a child and the owner otherwise.
            return reinterpret_cast<LONG_PTR>(ToHandle(w->parent ? w->parent : w->owner));
        case GWL_ID:
            return w->id;
        case GWL_STYLE:
            // Passing through LONG sign-extends style bits.
            return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
        case GWL_USERDATA:
            return w->userData;
        default:
            // Any other non-negative index reads window extra bytes, but only when a whole
            // LONG_PTR fits. Anything else reads as 0.
            if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
                LONG_PTR v;
                std::memcpy(&v, w->extra.data() + index, sizeof v);
                return v;
            }
            return 0;
    }
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
    Window* w = LookupWindow(hwnd);
    if (!w) return 0;
    // The old value is read before the change so it can be returned.
    const LONG_PTR old = GetWindowLongPtrW(hwnd, index);
    switch (index) {
        case GWL_WNDPROC:
            w->proc = reinterpret_cast<WNDPROC>(value);
            break;
        case GWL_HINSTANCE:
            w->instance = reinterpret_cast<HINSTANCE>(value);
            break;
        case GWL_ID:
            w->id = value;
            break;
        case GWL_STYLE: {
            // Visibility changes go through ShowWindow; the other bits are taken as they are.
            const DWORD keep = w->style & WS_VISIBLE;
            w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | keep;
            LayoutChanged();
            break;
        }
        case GWL_EXSTYLE:
            w->exStyle = static_cast<DWORD>(value);
            LayoutChanged();
            break;
        case GWL_USERDATA:
            w->userData = value;
            break;
        default:
            if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
                std::memcpy(w->extra.data() + index, &value, sizeof value);
                break;
            }
            // An index that is neither known nor inside the extra bytes changes nothing and
            // returns 0.
            return 0;
    }
    return old;
}

LONG GetWindowLongW(HWND hwnd, int index) {
    Window* w = LookupWindow(hwnd);
    // A 4-byte slot is checked first, so the last 4 extra bytes are readable here even where a
    // LONG_PTR would not fit. Other indices go through the pointer-sized path, truncated.
    if (w && index >= 0 && static_cast<size_t>(index) + sizeof(LONG) <= w->extra.size()) {
        LONG v;
        std::memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
    }
    return static_cast<LONG>(GetWindowLongPtrW(hwnd, index));
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
    Window* w = LookupWindow(hwnd);
    // Same order as the getter: 4-byte extra slots first, everything else through
    // SetWindowLongPtrW.
    if (w && index >= 0 && static_cast<size_t>(index) + sizeof(LONG) <= w->extra.size()) {
        LONG old;
        std::memcpy(&old, w->extra.data() + index, sizeof old);
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        return old;
    }
    return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, value));
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = LookupWindow(hwnd);
    // A top-level window has no control id and reports 0.
    return w && w->parent ? static_cast<int>(w->id) : 0;
}

int GetSystemMetrics(int index) {
    const State& s = S();
    switch (index) {
        case SM_CXSCREEN:
            return s.screen.width;
        case SM_CYSCREEN:
            return s.screen.height;
        case SM_CXVSCROLL:
        case SM_CXHSCROLL:
            return kScrollBarWidth;
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
            return kScrollBarWidth;
        case SM_CYVTHUMB:
            return kScrollBarWidth;
        case SM_CYCAPTION:
            return kCaptionHeight;
        case SM_CXBORDER:
        case SM_CYBORDER:
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return 1;
        case SM_CXEDGE:
        case SM_CYEDGE:
            return 2;
        case SM_CXICON:
        case SM_CYICON:
            return 32;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return 16;
        case SM_CYMENU:
            return kTaskBarHeight;
        case SM_CXFULLSCREEN:
            return s.screen.width;
        case SM_CYFULLSCREEN:
            // The task bar height is subtracted whether or not the bar is currently shown.
            return s.screen.height - kTaskBarHeight;
        default:
            // Unknown metrics read as 0.
            return 0;
    }
}

// Showing, enabling, moving and sizing windows; the z-order; points and rectangles between
// windows and the screen.
#include <algorithm>

#include "platform/backend.h"
#include "platform/internal.h"
#include "platform/window_internal.h"

namespace velin::platform {

// Moves w to the front of its z-order list, keeping topmost windows above the rest and a
// window's owned pop-ups above it.
void Raise(Window* w) {
    // Top-level windows live in the shared screen list and child windows in their parent's list,
    // and index 0 is the front, which is where WindowFromPoint starts its scan.
    auto& list = w->parent ? w->parent->children : S().zorder;
    auto it = std::find(list.begin(), list.end(), w);
    if (it == list.end()) return;
    list.erase(it);
    size_t pos = 0;
    // A plain top-level window stops just behind the topmost ones, while a child or topmost window
    // goes to index 0; for example, raising B in [T1, T2, A, B], where the T's are topmost, gives
    // [T1, T2, B, A].
    if (!w->parent && !(w->exStyle & WS_EX_TOPMOST)) {
        while (pos < list.size() && (list[pos]->exStyle & WS_EX_TOPMOST)) ++pos;
    }
    list.insert(list.begin() + static_cast<ptrdiff_t>(pos), w);
    if (!w->parent) {
        // Owned windows go in front of their owner, in their present order.
        std::vector<Window*> owned;
        for (Window* o : list) {
            if (o->owner == w) owned.push_back(o);
        }
        // Raising them last-to-first leaves the first-found one frontmost, so their order among
        // themselves is kept, and each recursive Raise brings its own owned windows along.
        for (auto o = owned.rbegin(); o != owned.rend(); ++o) Raise(*o);
    }
}

namespace {

// What WM_WINDOWPOSCHANGED tells a window: its place after the change and the change's flags.
WINDOWPOS PositionOf(HWND hwnd, HWND insertAfter, const RECT& r, UINT flags) {
    return WINDOWPOS{hwnd,
                     insertAfter,
                     static_cast<int>(r.left),
                     static_cast<int>(r.top),
                     static_cast<int>(r.right - r.left),
                     static_cast<int>(r.bottom - r.top),
                     flags};
}
// A change of visibility alone.
constexpr UINT kShowFlagsOnly = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;

}  // namespace

}  // namespace velin::platform

using namespace velin::platform;

// ---- showing, moving, z-order -------------------------------------------------------------------

BOOL ShowWindow(HWND hwnd, int command) {
    // The result is whether the window was visible before the call, except that hiding an already
    // hidden window gives FALSE.
    State& s = S();
    Window* w = LookupWindow(hwnd);
    if (!w) return FALSE;
    const bool was = (w->style & WS_VISIBLE) != 0;
    if (command == SW_HIDE) {
        if (!was) return FALSE;
        // Both are read before WS_VISIBLE is cleared, because ReallyVisible would be false
        // afterwards and the uncovered area would never be exposed.
        const bool shown = ReallyVisible(w);
        const RECT old = ScreenRect(w);
        w->style &= ~WS_VISIBLE;
        LayoutChanged();
        CallProc(w, WM_SHOWWINDOW, FALSE, 0);
        if (shown) ExposeScreenRect(old);
        MoveFocusOff(w);
        if (s.active == w) ActivateNext(w);
        // The screen strip the task bar covered is invalidated in every top-level window so that
        // they draw over it.
        if (w == s.taskBar) {
            for (Window* t : s.zorder) InvalidateScreenPart(t, old);
        }
        WINDOWPOS wp = PositionOf(hwnd, nullptr, w->rect, SWP_HIDEWINDOW | kShowFlagsOnly);
        // The window procedure or the activation steps above may have destroyed the window, so the
        // last message is sent only if it still exists.
        if (!w->destroyed) CallProc(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
        return TRUE;
    }
    if (!was) {
        w->style |= WS_VISIBLE;
        LayoutChanged();
        CallProc(w, WM_SHOWWINDOW, TRUE, 0);
        if (w->destroyed) return FALSE;
        // The whole tree is invalidated because a hidden window's pixels are not kept.
        InvalidateTree(w);
        WINDOWPOS wp = PositionOf(hwnd, nullptr, w->rect, SWP_SHOWWINDOW | kShowFlagsOnly);
        CallProc(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
        if (w->destroyed) return FALSE;
    }
    // This step runs for windows that were already visible too, so SW_SHOW on a shown top-level
    // window still activates it.
    if (IsTopLevel(w) && command != SW_SHOWNA && !(w->exStyle & WS_EX_NOACTIVATE) &&
        !(w->style & WS_DISABLED)) {
        Activate(w);
        if (!s.inFront) {
            // Showing a window puts this program in front of any other one.
            s.inFront = true;
            RendezvousClaimFront();
        }
    }
    return was ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = LookupWindow(hwnd);
    return w && ReallyVisible(w);
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = LookupWindow(hwnd);
    if (!w) return FALSE;
    const bool wasDisabled = (w->style & WS_DISABLED) != 0;
    // When nothing changes, the old state is returned and WM_ENABLE is not sent.
    if (enable == !wasDisabled) return wasDisabled;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        // Focus and capture held by w or any of its descendants are taken away.
        if (S().focus && IsDescendant(w, S().focus)) MoveFocusOff(w);
        if (S().capture && IsDescendant(w, S().capture)) S().capture = nullptr;
    }
    CallProc(w, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = LookupWindow(hwnd);
    return w && !(w->style & WS_DISABLED);
}

BOOL UpdateWindow(HWND hwnd) {
    Window* w = LookupWindow(hwnd);
    if (!w) return FALSE;
    // The frame is drawn first, and WM_PAINT is sent straight to the procedure, not queued, only
    // when there is an update region and the window shows on screen.
    if (w->ncDirty) PaintNonClient(w);
    if (w->hasUpdate && ReallyVisible(w)) CallProc(w, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    State& s = S();
    Window* w = LookupWindow(hwnd);
    if (!w) return FALSE;
    // These are captured before the rectangle changes so that the old area can be exposed later.
    const RECT oldScreen = ScreenRect(w);
    const bool shown = ReallyVisible(w);
    RECT r = w->rect;
    if (!(flags & SWP_NOMOVE)) {
        OffsetRect(&r, x - r.left, y - r.top);
    }
    if (!(flags & SWP_NOSIZE)) {
        // Negative sizes clamp to zero: cx = -5 gives a width of 0.
        r.right = r.left + std::max(0, cx);
        r.bottom = r.top + std::max(0, cy);
    }
    // A call that repeats the current place and size counts as neither moved nor sized, so WM_MOVE
    // and WM_SIZE are skipped.
    const bool moved = r.left != w->rect.left || r.top != w->rect.top;
    const bool sized = (r.right - r.left) != (w->rect.right - w->rect.left) ||
                       (r.bottom - r.top) != (w->rect.bottom - w->rect.top);
    w->rect = r;
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST()) {
            w->exStyle |= WS_EX_TOPMOST;
            Raise(w);
        } else if (insertAfter == HWND_NOTOPMOST()) {
            w->exStyle &= ~WS_EX_TOPMOST;
            Raise(w);
        } else if (insertAfter == HWND_BOTTOM()) {
            auto& list = w->parent ? w->parent->children : s.zorder;
            list.erase(std::remove(list.begin(), list.end(), w), list.end());
            list.push_back(w);
        } else if (Window* after = LookupWindow(insertAfter); after && after->parent == w->parent) {
            auto& list = w->parent ? w->parent->children : s.zorder;
            list.erase(std::remove(list.begin(), list.end(), w), list.end());
            list.insert(std::find(list.begin(), list.end(), after) + 1, w);
        } else {
            Raise(w);
        }
    }
    LayoutChanged();
    // Nothing keeps a window's old pixels, so a moved or resized window is drawn again even
    // when SWP_NOREDRAW asks to leave it; otherwise it would show stale pixels.
    if (moved || sized || !(flags & SWP_NOZORDER) || (flags & SWP_FRAMECHANGED)) {
        if (shown) ExposeScreenRect(oldScreen);
        InvalidateTree(w);
    }
    // Showing or hiding runs after the move and can destroy the window, hence the lookup that
    // follows.
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    if (!LookupWindow(hwnd)) return FALSE;
    WINDOWPOS wp = PositionOf(hwnd, insertAfter, r, flags & 0xFFFF);
    CallProc(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    // Destruction inside WM_WINDOWPOSCHANGED still returns TRUE, because the position change
    // itself already took effect.
    if (!LookupWindow(hwnd)) return TRUE;
    if (moved)
        CallProc(w, WM_MOVE, 0, MAKELONG(static_cast<WORD>(r.left), static_cast<WORD>(r.top)));
    if (sized && LookupWindow(hwnd)) {
        RECT client;
        // WM_SIZE reports the client size, not the window rectangle, and comes after WM_MOVE.
        GetClientRect(hwnd, &client);
        CallProc(w, WM_SIZE, SIZE_RESTORED,
                 MAKELONG(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
    }
    if (LookupWindow(hwnd) && IsTopLevel(w) && !(flags & SWP_NOACTIVATE) &&
        (w->style & WS_VISIBLE) && !(w->exStyle & WS_EX_NOACTIVATE)) {
        Activate(w);
    }
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    // MoveWindow never changes the z-order or activation.
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    Window* w = LookupWindow(hwnd);
    if (!w || !rect) return FALSE;
    *rect = ScreenRect(w);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    Window* w = LookupWindow(hwnd);
    if (!w || !rect) return FALSE;
    const RECT c = ClientScreenRect(w);
    *rect = {0, 0, c.right - c.left, c.bottom - c.top};
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* p) {
    Window* w = LookupWindow(hwnd);
    if (!w || !p) return FALSE;
    const RECT c = ClientScreenRect(w);
    // The offset is the client area's top-left corner on the screen, so the non-client frame is
    // accounted for.
    p->x += c.left;
    p->y += c.top;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* p) {
    Window* w = LookupWindow(hwnd);
    if (!w || !p) return FALSE;
    const RECT c = ClientScreenRect(w);
    p->x -= c.left;
    p->y -= c.top;
    return TRUE;
}

HWND WindowFromPoint(POINT p) {
    // Top-level windows are tried front to back, and the first visible one containing p wins even
    // when it is disabled.
    for (Window* w : S().zorder) {
        if (!(w->style & WS_VISIBLE)) continue;
        const RECT r = ScreenRect(w);
        if (!PtInRect(&r, p)) continue;
        Window* hit = w;
        bool deeper = true;
        while (deeper) {
            deeper = false;
            const RECT client = ClientScreenRect(hit);
            // A point on the frame or scroll bar stays with the window itself and does not reach
            // its children.
            if (!PtInRect(&client, p)) break;
            for (Window* c : hit->children) {
                // Hidden or disabled children are passed over, so the point goes to a child behind
                // them or to the parent.
                if (!(c->style & WS_VISIBLE) || (c->style & WS_DISABLED)) continue;
                const RECT cr = ScreenRect(c);
                if (PtInRect(&cr, p)) {
                    hit = c;
                    deeper = true;
                    break;
                }
            }
        }
        return ToHandle(hit);
    }
    // No visible top-level window contains the point.
    return nullptr;
}

// Activation, the foreground, keyboard focus and pen capture.
#include <algorithm>

#include "platform/backend.h"
#include "platform/internal.h"
#include "platform/window_internal.h"

namespace velin::platform {

namespace {

// Skips null and destroyed windows; the low word of wParam is the state and lParam is the other
// window's handle.
void SendActivate(Window* w, WORD state, Window* other) {
    if (w && !w->destroyed)
        CallProc(w, WM_ACTIVATE, MAKELONG(state, 0), reinterpret_cast<LPARAM>(ToHandle(other)));
}

}  // namespace

// Makes w's top-level window active and frontmost; a null w only deactivates. Raise and repaint
// happen even when w is already active, and windows it owns are repainted too. The old window gets
// WA_INACTIVE before the new one gets WA_ACTIVE.
void Activate(Window* w) {
    State& s = S();
    if (w && (w->destroyed || !IsTopLevel(w))) w = TopLevelOf(w);
    // Read before Raise, so w's tree is repainted only when it was not already in front.
    const bool wasTop = w && !s.zorder.empty() && s.zorder.front() == w;
    if (w) {
        Raise(w);
        LayoutChanged();
        if (!wasTop) InvalidateTree(w);
        for (Window* o : s.zorder) {
            if (o->owner == w) InvalidateTree(o);
        }
    }
    if (s.active == w) return;
    Window* old = s.active;
    // s.active changes before any message, so the handlers see the new active window.
    s.active = w;
    if (old) SendActivate(old, WA_INACTIVE, w);
    // The old window's WM_ACTIVATE handler may activate another window; then w gets no WA_ACTIVE.
    if (w && !w->destroyed && s.active == w) SendActivate(w, WA_ACTIVE, old);
    TaskBarChanged();
}

// Picks the window to activate after `gone` stops being active: its owner when that can
// take input, else the frontmost visible window that can.
void ActivateNext(Window* gone) {
    State& s = S();
    Window* next = nullptr;
    if (gone && gone->owner && !gone->owner->destroyed && (gone->owner->style & WS_VISIBLE) &&
        !(gone->owner->style & WS_DISABLED)) {
        next = gone->owner;
    }
    if (!next) {
        // Walks the z-order from the front, taking the first visible, enabled window that accepts
        // activation.
        for (Window* w : s.zorder) {
            if (w != gone && (w->style & WS_VISIBLE) && !(w->exStyle & WS_EX_NOACTIVATE) &&
                !(w->style & WS_DISABLED)) {
                next = w;
                break;
            }
        }
    }
    if (s.active == gone) {
        // Clearing active first makes Activate see a change and skips WA_INACTIVE to the departing
        // window.
        s.active = nullptr;
        if (next) {
            Activate(next);
        } else {
            TaskBarChanged();
        }
    }
}

// Clears focus, capture and the pen window when IsDescendant(w, ...) holds for them. Focus is
// cleared before WM_KILLFOCUS, which windows being destroyed do not get. Capture ends here without
// WM_CAPTURECHANGED.
void MoveFocusOff(Window* w) {
    State& s = S();
    if (s.focus && IsDescendant(w, s.focus)) {
        Window* old = s.focus;
        s.focus = nullptr;
        if (!old->destroyed && !old->destroying) {
            CallProc(old, WM_KILLFOCUS, 0, 0);
        }
    }
    if (s.capture && IsDescendant(w, s.capture)) s.capture = nullptr;
    if (s.penWindow && IsDescendant(w, s.penWindow)) s.penWindow = nullptr;
}

}  // namespace velin::platform

using namespace velin::platform;

// ---- focus and activation ----------------------------------------------------------------------

HWND GetForegroundWindow() {
    State& s = S();
    // The local active window counts only while this process is in front; otherwise the remote
    // side answers.
    if (s.inFront && s.active) return ToHandle(s.active);
    return RemoteForegroundWindow();
}

BOOL SetForegroundWindow(HWND hwnd) {
    State& s = S();
    if (IsRemoteHandle(hwnd)) return RemoteSetForeground(hwnd) ? TRUE : FALSE;
    Window* w = LookupWindow(hwnd);
    if (!w) return FALSE;
    w = TopLevelOf(w);
    // A window under a modal dialog comes forward with the dialog in front of it, active.
    Window* target = w;
    // For a disabled window, the first visible, enabled window it owns gets activation; w is still
    // raised first.
    if (w->style & WS_DISABLED) {
        for (Window* o : s.zorder) {
            if (o->owner == w && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) {
                target = o;
                break;
            }
        }
    }
    Raise(w);
    Activate(target);
    s.inFront = true;
    RendezvousClaimFront();
    if (s.backend) s.backend->Raise();
    return TRUE;
}

HWND GetActiveWindow() { return ToHandle(S().active); }

HWND GetFocus() { return ToHandle(S().focus); }

HWND SetFocus(HWND hwnd) {
    State& s = S();
    // A null hwnd clears focus and sends WM_KILLFOCUS with wParam 0.
    Window* old = s.focus;
    const HWND oldHandle = ToHandle(old);
    if (!hwnd) {
        s.focus = nullptr;
        if (old) CallProc(old, WM_KILLFOCUS, 0, 0);
        return oldHandle;
    }
    Window* w = LookupWindow(hwnd);
    // Unknown or disabled windows get no focus; null is returned and focus is unchanged.
    if (!w || (w->style & WS_DISABLED)) return nullptr;
    if (old == w) return oldHandle;
    Window* top = TopLevelOf(w);
    // Activation may run handlers that destroy w or move focus, hence the checks after it.
    if (top != s.active && !(top->exStyle & WS_EX_NOACTIVATE)) Activate(top);
    if (w->destroyed) return nullptr;
    old = s.focus;
    if (old == w) return oldHandle;
    // Focus is set before WM_KILLFOCUS, so the old window's handler already sees the new focus; if
    // that handler moves focus, WM_SETFOCUS is skipped.
    s.focus = w;
    if (old && !old->destroyed) CallProc(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (s.focus == w && !w->destroyed) {
        CallProc(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(ToHandle(old)), 0);
    }
    return oldHandle;
}

HWND GetCapture() { return ToHandle(S().capture); }

HWND SetCapture(HWND hwnd) {
    HWND old = ToHandle(S().capture);
    // Sends no message; a handle LookupWindow does not know clears the capture.
    S().capture = LookupWindow(hwnd);
    return old;
}

BOOL ReleaseCapture() {
    Window* old = S().capture;
    S().capture = nullptr;
    // The old holder gets WM_CAPTURECHANGED; the result is always TRUE.
    if (old && !old->destroyed) CallProc(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

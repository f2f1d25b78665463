// Input from the backend (keys, characters, the pen, the wheel) turned into window messages,
// and the modifier keys' state.
#include <algorithm>

#include "platform/internal.h"
#include "platform/window_internal.h"

namespace velin::platform {

namespace {

WPARAM HitCode(const Window* w, POINT pt) {
    const RECT ws = ScreenRect(w);
    if (!PtInRect(&ws, pt)) return HTNOWHERE;
    const RECT c = ClientScreenRect(w);
    if (PtInRect(&c, pt)) return HTCLIENT;
    if ((w->style & WS_CAPTION) == WS_CAPTION && pt.x > ws.left && pt.x < ws.right - 1 &&
        pt.y > ws.top && pt.y < c.top) {
        return HTCAPTION;
    }
    return HTBORDER;
}

// Keys, characters and the wheel go to the focused window of the active one, else to the
// active window itself.
Window* KeyTarget() {
    State& s = S();
    Window* t = s.focus;
    if (!t || TopLevelOf(t) != s.active) t = s.active;
    return t;
}

void DeliverKey(const InputEvent& e, std::deque<MSG>* out) {
    State& s = S();
    const POINT pt{e.x, e.y};
    s.keyCtrl = e.ctrl;
    s.keyAlt = e.alt;
    s.keyShift = e.shift;
    Window* t = KeyTarget();
    if (!t) return;
    const bool down = e.kind == InputEvent::kKeyDown;
    UINT msg = down ? (e.alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (e.alt ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM lp = 1;
    if (e.alt) lp |= 1 << 29;
    if (!down) lp |= static_cast<LPARAM>(3u << 30);
    // Marked when the backend delivers the key's character on its own (desktop text
    // input), so that TranslateMessage does not make a second one.
    if (e.textFollows) lp |= 1 << 25;
    out->push_back(MSG{ToHandle(t), msg, e.key, lp, 0, pt});
    // F1 asks for help: the window that takes the keys hears WM_HELP after the key.
    if (down && e.key == VK_F1 && !e.alt && !e.ctrl && !e.shift) {
        out->push_back(MSG{ToHandle(t), WM_HELP, 0, 0, 0, pt});
    }
}

void DeliverWheel(const InputEvent& e, std::deque<MSG>* out) {
    // The wheel turns for the window that takes the keys; the delta (a multiple of
    // WHEEL_DELTA, positive away from the user) is the high word, signed.
    Window* t = KeyTarget();
    if (!t) return;
    const auto delta = static_cast<WORD>(static_cast<int16_t>(static_cast<int>(e.key)));
    out->push_back(MSG{ToHandle(t), WM_MOUSEWHEEL, static_cast<WPARAM>(MAKELONG(0, delta)),
                       MAKELONG(static_cast<WORD>(e.x), static_cast<WORD>(e.y)), 0,
                       POINT{e.x, e.y}});
}

void DeliverPenDown(const InputEvent& e, std::deque<MSG>* out) {
    State& s = S();
    const POINT pt{e.x, e.y};
    s.penOnScrollBar = false;
    s.penOnFrame = false;
    Window* t = s.capture;
    if (!t) t = LookupWindow(WindowFromPoint(pt));
    if (!t) return;
    Window* top = TopLevelOf(t);
    if ((top->style & WS_DISABLED) || (t->style & WS_DISABLED)) {
        return;  // a window under a modal dialog takes no input
    }
    if (top != s.active && !(top->exStyle & WS_EX_NOACTIVATE)) Activate(top);
    if (t->destroyed) return;
    if (!s.capture && (t->style & WS_VSCROLL)) {
        const RECT bar = VScrollRect(t);
        if (PtInRect(&bar, pt)) {
            s.penOnScrollBar = true;
            s.penWindow = t;
            ScrollBarPen(t, e.kind, e.x, e.y);
            return;
        }
    }
    s.penWindow = t;
    const RECT c = ClientScreenRect(t);
    if (!s.capture && !PtInRect(&c, pt)) {
        // The caption or the border: the window hears of it with the hit code and the
        // screen position, and DefWindowProcW does nothing with it.
        s.penOnFrame = true;
        out->push_back(MSG{ToHandle(t), WM_NCLBUTTONDOWN, HitCode(t, pt),
                           MAKELONG(static_cast<WORD>(e.x), static_cast<WORD>(e.y)), 0, pt});
        return;
    }
    out->push_back(MSG{ToHandle(t), WM_LBUTTONDOWN, MK_LBUTTON,
                       MAKELONG(static_cast<WORD>(e.x - c.left), static_cast<WORD>(e.y - c.top)), 0,
                       pt});
}

// A pen move or lift goes where the pen went down: on to the scroll bar or the frame it
// pressed, else to the capturing window or the one it went down on.
void DeliverPenMoveOrUp(const InputEvent& e, std::deque<MSG>* out) {
    State& s = S();
    const POINT pt{e.x, e.y};
    Window* t = s.capture ? s.capture : s.penWindow;
    if (t && t->destroyed) t = nullptr;
    if (s.penOnScrollBar) {
        if (t) ScrollBarPen(t, e.kind, e.x, e.y);
        if (e.kind == InputEvent::kPenUp) {
            s.penOnScrollBar = false;
            s.penWindow = nullptr;
        }
        return;
    }
    if (s.penOnFrame) {
        if (e.kind == InputEvent::kPenUp) {
            s.penOnFrame = false;
            s.penWindow = nullptr;
            if (t) {
                out->push_back(MSG{ToHandle(t), WM_NCLBUTTONUP, HitCode(t, pt),
                                   MAKELONG(static_cast<WORD>(e.x), static_cast<WORD>(e.y)), 0,
                                   pt});
            }
        }
        return;
    }
    if (!t) return;
    const RECT c = ClientScreenRect(t);
    const LPARAM lp = MAKELONG(static_cast<WORD>(e.x - c.left), static_cast<WORD>(e.y - c.top));
    if (e.kind == InputEvent::kPenMove) {
        out->push_back(MSG{ToHandle(t), WM_MOUSEMOVE, MK_LBUTTON, lp, 0, pt});
    } else {
        out->push_back(MSG{ToHandle(t), WM_LBUTTONUP, 0, lp, 0, pt});
        s.penWindow = nullptr;
    }
}

}  // namespace

void DeliverInput(const InputEvent& e, std::deque<MSG>* out) {
    switch (e.kind) {
        case InputEvent::kKeyDown:
        case InputEvent::kKeyUp:
            DeliverKey(e, out);
            return;
        case InputEvent::kWheel:
            DeliverWheel(e, out);
            return;
        case InputEvent::kChar: {
            Window* t = KeyTarget();
            if (t) out->push_back(MSG{ToHandle(t), WM_CHAR, e.key, 1, 0, POINT{e.x, e.y}});
            return;
        }
        case InputEvent::kPenDown:
            DeliverPenDown(e, out);
            return;
        case InputEvent::kPenMove:
        case InputEvent::kPenUp:
            DeliverPenMoveOrUp(e, out);
            return;
    }
}

}  // namespace velin::platform

using namespace velin::platform;

short GetKeyState(int key) {
    const State& s = S();
    bool down = false;
    if (key == static_cast<int>(VK_CONTROL)) down = s.keyCtrl;
    if (key == static_cast<int>(VK_MENU)) down = s.keyAlt;
    if (key == static_cast<int>(VK_SHIFT)) down = s.keyShift;
    return down ? static_cast<short>(0x8000) : 0;
}

// A new screen size (the desktop window resized or maximised, or a script's `resize`): every
// top-level window that was placed against the screen is placed again against the new one.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/internal.h"
#include "platform/window_internal.h"

namespace velin::platform {

namespace {

// The strip the shell's menu bar leaves free at its right end, and the band it keeps at the
// bottom of the screen: windows that stop short of the edges by these still belong to them.
constexpr int kEdgeSlack = kScrollBarWidth;
constexpr int kBottomBand = kTaskBarHeight;

struct Span {
    int start, end;
};

// Places one side of a window, along one axis of the screen: old extent `from`, new `to`,
// `low` where windows placed against the screen begin (the work area's top, or 0).
Span Follow(Span r, int low, int from, int to, int slack) {
    const int length = r.end - r.start;
    const int gap = from - r.end;
    const bool fromLow = r.start <= low;
    const bool toHigh = gap >= 0 && gap <= slack;
    if (fromLow && toHigh) return {r.start, to - gap};  // across the screen: stretched
    if (toHigh && r.start > low) {
        // Kept at the far edge (a bottom bar): same size, same gap. Only a window shorter
        // than the screen gets here, so it is moved, not stretched.
        const int start = std::max(low, to - gap - length);
        return {start, start + std::min(length, to - gap - low)};
    }
    // Centred between low and the far edge (message boxes, centred dialogs): centred again.
    const int centred = low + (from - low - length) / 2;
    if (r.start > low && std::abs(r.start - centred) <= 1) {
        const int start = std::max(low, low + (to - low - length) / 2);
        return {start, start + length};
    }
    // Anywhere else: kept where it is, but moved back onto the screen if it now leaves it.
    if (r.end > to) {
        const int start = std::max(std::min(r.start, low), to - length);
        return {start, start + length};
    }
    return r;
}

// A bar across the top of its parent's client area (a command bar) stays across it.
void WidenTopBars(Window* parent, LONG oldClientWidth) {
    RECT client;
    GetClientRect(ToHandle(parent), &client);
    if (client.right == oldClientWidth) return;
    std::vector<Window*> children = parent->children;
    for (Window* c : children) {
        const RECT& r = c->rect;
        if (c->destroyed || r.left != 0 || r.top != 0 || r.right != oldClientWidth) continue;
        MoveWindow(ToHandle(c), 0, 0, client.right, r.bottom - r.top, TRUE);
    }
}

}  // namespace

void ResizeScreen(int width, int height) {
    State& s = S();
    const int oldW = s.screen.width, oldH = s.screen.height;
    if (width == oldW && height == oldH) return;
    const int workTop = WorkArea().top;
    s.screen.width = width;
    s.screen.height = height;
    s.screen.pixels.assign(static_cast<size_t>(width) * height, 0);
    LayoutChanged();
    std::vector<Window*> tops = s.zorder;
    for (Window* w : tops) {
        if (w->destroyed) continue;
        const RECT& old = w->rect;
        const Span across = Follow({old.left, old.right}, 0, oldW, width, kEdgeSlack);
        // The task bar and windows above the work area (full-screen mode) start at 0.
        const int top = std::min<int>(workTop, std::max<int>(0, old.top));
        const Span down = Follow({old.top, old.bottom}, top, oldH, height, kBottomBand);
        RECT r{across.start, down.start, across.end, down.end};
        if (w == s.taskBar) r = RECT{0, 0, width, kTaskBarHeight};
        if (!EqualRect(&r, &w->rect)) {
            RECT client;
            GetClientRect(ToHandle(w), &client);
            MoveWindow(ToHandle(w), r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
            WidenTopBars(w, client.right);
        }
    }
    ExposeScreenRect(RECT{0, 0, width, height});
    tops = s.zorder;
    for (Window* w : tops) {
        if (!w->destroyed && w != s.taskBar) {
            SendMessageW(ToHandle(w), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
        }
    }
}

}  // namespace velin::platform

// Invalidation and painting: update regions, what shows through an exposed part of the
// screen, the order of WM_PAINT and BeginPaint/EndPaint.
#include <algorithm>

#include "platform/internal.h"
#include "platform/window_internal.h"

namespace velin::platform {

namespace {

// The grey shown where no visible window covers the screen.
constexpr COLORREF kDesktopColor = RGB(128, 128, 128);

}  // namespace

// Clips r, or the whole client when r is null, to the client area and adds it to the update
// rectangle. The union is one bounding rectangle, so two small opposite corners dirty everything
// between them. Erase is only ever turned on here; BeginPaint clears it.
void Invalidate(Window* w, const RECT* r, bool erase) {
    RECT client;
    GetClientRect(ToHandle(w), &client);
    RECT add = r ? Intersection(*r, client) : client;
    if (Empty(add)) return;
    if (w->hasUpdate) {
        UnionRect(&w->update, &w->update, &add);
    } else {
        w->update = add;
        w->hasUpdate = true;
    }
    if (erase) w->erase = true;
}

// Marks a window, its frame and every descendant for repainting with erase. InvalidateRect with a
// null handle does this for each top-level window.
void InvalidateTree(Window* w) {
    Invalidate(w, nullptr, true);
    w->ncDirty = true;
    for (Window* c : w->children) InvalidateTree(c);
}

// Invalidates the parts of w and its descendants that lie within the screen rectangle r.
void InvalidateScreenPart(Window* w, const RECT& r) {
    if (!(w->style & WS_VISIBLE)) return;
    const RECT whole = ScreenRect(w);
    // A window that doesn't touch r is skipped along with its children. One that does gets its
    // frame marked, even when only the frame overlaps.
    if (Empty(Intersection(whole, r))) return;
    w->ncDirty = true;
    const RECT client = ClientScreenRect(w);
    RECT part = Intersection(client, r);
    if (!Empty(part)) {
        // Update rectangles are in client coordinates.
        OffsetRect(&part, -client.left, -client.top);
        Invalidate(w, &part, true);
    }
    for (Window* c : w->children) InvalidateScreenPart(c, r);
}

void ExposeScreenRect(const RECT& r) {
    State& s = S();
    if (Empty(r)) return;
    // What no window covers shows the desktop.
    RectList bare{Intersection(r, RECT{0, 0, s.screen.width, s.screen.height})};
    for (Window* w : s.zorder) {
        if (w->style & WS_VISIBLE) SubtractRect(bare, ScreenRect(w));
    }
    Surface sf = s.screen.AsSurface();
    // The screen surface is filled with 0x00RRGGBB values built from the colour's parts.
    const uint32_t px = (GetRValue(kDesktopColor) << 16) | (GetGValue(kDesktopColor) << 8) |
                        GetBValue(kDesktopColor);
    for (const RECT& b : bare) {
        for (int y = b.top; y < b.bottom; ++y) {
            std::fill(sf.pixels + static_cast<ptrdiff_t>(y) * sf.width + b.left,
                      sf.pixels + static_cast<ptrdiff_t>(y) * sf.width + b.right, px);
        }
    }
    // After the bare parts are filled, every window overlapping r is marked, so WM_PAINT redraws
    // the rest.
    for (Window* w : s.zorder) InvalidateScreenPart(w, r);
}

bool NextPaintMessage(MSG* msg) {
    State& s = S();
    // Front to back, parents before their children.
    std::vector<Window*> stack(s.zorder.rbegin(), s.zorder.rend());
    while (!stack.empty()) {
        Window* w = stack.back();
        stack.pop_back();
        // A hidden or destroyed window is skipped together with all its children.
        if (!(w->style & WS_VISIBLE) || w->destroyed) continue;
        // Frames are painted as the walk passes them. Each call gives at most one WM_PAINT, and
        // the next call walks again from the top.
        if (w->ncDirty) PaintNonClient(w);
        if (w->hasUpdate) {
            *msg = MSG{ToHandle(w), WM_PAINT, 0, 0, 0, {0, 0}};
            return true;
        }
        // Pushed in reverse, so the first child in the list is popped first.
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) stack.push_back(*it);
    }
    return false;
}

}  // namespace velin::platform

using namespace velin::platform;

// ---- painting -----------------------------------------------------------------------------------

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!hwnd) {
        for (Window* w : S().zorder) InvalidateTree(w);
        return TRUE;
    }
    Window* w = LookupWindow(hwnd);
    if (!w) return FALSE;
    Invalidate(w, rect, erase != FALSE);
    return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    Window* w = LookupWindow(hwnd);
    if (!w || !ps) return nullptr;
    if (w->ncDirty) PaintNonClient(w);
    HDC hdc = GetDC(hwnd);
    Dc* dc = LookupDc(hdc);
    *ps = PAINTSTRUCT{};
    ps->hdc = hdc;
    // rcPaint is the accumulated update rectangle, or empty when nothing was invalidated. Clearing
    // the update here stops NextPaintMessage offering this window again.
    ps->rcPaint = w->hasUpdate ? w->update : RECT{0, 0, 0, 0};
    const bool erase = w->erase;
    w->hasUpdate = false;
    w->erase = false;
    dc->painting = true;
    dc->paintRect = ps->rcPaint;
    // fErase stays TRUE, meaning the background still needs erasing, unless WM_ERASEBKGND was sent
    // and returned nonzero.
    ps->fErase = TRUE;
    if (erase)
        ps->fErase = CallProc(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT*) {
    Window* w = LookupWindow(hwnd);
    if (!w || !w->dc) return FALSE;
    w->dc->painting = false;
    return TRUE;
}

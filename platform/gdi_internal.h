// What the drawing files (gdi, text) share: pixel conversion, blending and clipping.
// Private to those files.
#pragma once

#include <cstdint>

#include "platform/internal.h"

namespace velin::platform {

inline uint32_t ToPixel(COLORREF c) {
    return (static_cast<uint32_t>(GetRValue(c)) << 16) |
           (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}
inline COLORREF FromPixel(uint32_t p) {
    return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}

inline uint32_t Blend(uint32_t dst, uint32_t src, unsigned a) {
    if (a >= 255) return src;
    if (a == 0) return dst;
    const unsigned na = 255 - a;
    unsigned r = (((src >> 16) & 0xFF) * a + ((dst >> 16) & 0xFF) * na + 127) / 255;
    unsigned g = (((src >> 8) & 0xFF) * a + ((dst >> 8) & 0xFF) * na + 127) / 255;
    unsigned b = ((src & 0xFF) * a + (dst & 0xFF) * na + 127) / 255;
    return (r << 16) | (g << 8) | b;
}

// Calls fn(screenRect) for each part of r (context coordinates) that the context may draw on.
template <typename Fn>
void ForEachClip(Dc* dc, RECT r, Fn&& fn) {
    OffsetRect(&r, dc->origin.x, dc->origin.y);
    if (dc->painting && dc->window) {
        RECT p = dc->paintRect;
        const RECT client = ClientScreenRect(dc->window);
        OffsetRect(&p, client.left, client.top);
        r = Intersection(r, p);
    }
    if (Empty(r)) return;
    for (const RECT& c : dc->clip) {
        RECT part = Intersection(r, c);
        if (!Empty(part)) fn(part);
    }
}

}  // namespace velin::platform

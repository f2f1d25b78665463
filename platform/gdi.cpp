// Drawing: objects, device contexts, and the primitives that write into the framebuffer or a
// bitmap, always clipped to what the context may touch. Text is drawn in text.cpp.
#include <algorithm>
#include <cstring>

#include "platform/font.h"
#include "platform/gdi_internal.h"
#include "platform/internal.h"

namespace velin::platform {

Font::~Font() = default;

namespace {

// Casts a stock handle straight to T with no kind check, so the index must name an object of type
// T. An index GetStockObject does not know yields null.
template <typename T>
T* Stock(int index) {
    return static_cast<T*>(static_cast<GdiObject*>(GetStockObject(index)));
}

// Does no bounds checking: r must already lie inside the surface, which ForEachClip ensures by
// clipping against dc->clip. The row offset is computed as ptrdiff_t so that y * width cannot
// overflow int on large surfaces.
void FillSurface(Surface& s, const RECT& r, uint32_t pixel) {
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* row = s.pixels + static_cast<ptrdiff_t>(y) * s.width;
        std::fill(row + r.left, row + r.right, pixel);
    }
}

// A null brush, or a hollow one such as NULL_BRUSH, draws nothing.
void FillBrush(Dc* dc, const RECT& r, Brush* brush) {
    if (!brush || brush->hollow) return;
    FillSolid(dc, r, brush->color);
}

// Every new context starts with the system font, the black pen and the white brush. It has no
// bitmap until a caller gives it one.
std::unique_ptr<Dc> NewDc() {
    auto dc = std::make_unique<Dc>();
    dc->font = DefaultFont();
    dc->pen = Stock<Pen>(BLACK_PEN);
    dc->brush = Stock<Brush>(WHITE_BRUSH);
    return dc;
}

// Screen and memory contexts are owned here. A window's contexts are owned by the window itself.
std::vector<std::unique_ptr<Dc>>& LooseDcs() { return S().gdi.looseDcs; }

// Scans every registered context and puts back the default for any slot that still points at obj.
// A bitmap slot falls back to that context's defaultBitmap.
void Unselect(GdiObject* obj) {
    for (Dc* dc : S().dcs) {
        if (dc->font == obj) dc->font = DefaultFont();
        if (dc->pen == obj) dc->pen = Stock<Pen>(BLACK_PEN);
        if (dc->brush == obj) dc->brush = Stock<Brush>(WHITE_BRUSH);
        if (dc->bitmap == obj) dc->bitmap = dc->defaultBitmap;
    }
}

// Draws the frame as four bands of width w. The top and bottom bands span the full width, and the
// side bands lie between them so no corner is filled twice. For r = {0,0,10,6} and w = 1 the bands
// are {0,0,10,1}, {0,5,10,6}, {0,1,1,5} and {9,1,10,5}. When the rectangle is under 2w high, the
// side bands are empty and are skipped.
void DrawPenRect(Dc* dc, const RECT& r, Pen* pen) {
    if (!pen || pen->style == PS_NULL) return;
    const int w = std::max(1, pen->width);
    RECT edges[4] = {{r.left, r.top, r.right, r.top + w},
                     {r.left, r.bottom - w, r.right, r.bottom},
                     {r.left, r.top + w, r.left + w, r.bottom - w},
                     {r.right - w, r.top + w, r.right, r.bottom - w}};
    for (const RECT& e : edges) {
        if (!Empty(e)) FillSolid(dc, e, pen->color);
    }
}

// A zero-length line draws nothing. Trace from (0,0) to (3,1): dx = 3, dy = -1 and err = 2. The
// loop plots (0,0), (1,0) and (2,1), then stops on reaching (3,1) without plotting it. Each pixel
// goes through FillSolid, so each one is clipped like any other fill.
void PlotLine(Dc* dc, int x0, int y0, int x1, int y1, COLORREF color) {
    // Bresenham; the end point is not drawn, as lines join without doubling a pixel.
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (!(x0 == x1 && y0 == y1)) {
        RECT px{x0, y0, x0 + 1, y0 + 1};
        FillSolid(dc, px, color);
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

}  // namespace
}  // namespace velin::platform

using namespace velin::platform;

// ---- objects ------------------------------------------------------------------------------------

HGDIOBJ GetStockObject(int index) {
    // Made once for the process: programs keep stock handles across a restart of the layer.
    static std::map<int, std::unique_ptr<GdiObject>> stock;
    // A cached object is returned as it is, so repeated calls with one index always give the same
    // handle.
    auto it = stock.find(index);
    if (it != stock.end()) return it->second.get();
    std::unique_ptr<GdiObject> obj;
    auto brush = [](COLORREF c, bool hollow) {
        auto b = std::make_unique<Brush>();
        b->color = c;
        b->hollow = hollow;
        return b;
    };
    auto pen = [](COLORREF c, int style) {
        auto p = std::make_unique<Pen>();
        p->color = c;
        p->style = style;
        return p;
    };
    // Brushes and pens are built with the colours below. Pen width is left at the Pen default, and
    // DrawPenRect treats any width below 1 as 1.
    switch (index) {
        case WHITE_BRUSH:
            obj = brush(RGB(255, 255, 255), false);
            break;
        case LTGRAY_BRUSH:
            obj = brush(RGB(192, 192, 192), false);
            break;
        case GRAY_BRUSH:
            obj = brush(RGB(128, 128, 128), false);
            break;
        case DKGRAY_BRUSH:
            obj = brush(RGB(64, 64, 64), false);
            break;
        case BLACK_BRUSH:
            obj = brush(RGB(0, 0, 0), false);
            break;
        case NULL_BRUSH:
            obj = brush(0, true);
            break;
        case WHITE_PEN:
            obj = pen(RGB(255, 255, 255), PS_SOLID);
            break;
        case BLACK_PEN:
            obj = pen(RGB(0, 0, 0), PS_SOLID);
            break;
        case NULL_PEN:
            obj = pen(0, PS_NULL);
            break;
        case SYSTEM_FONT:
        // Both font indexes get their own Font object with normal weight, built through
        // MakeSizedFont. By that function's contract, building it never fails.
        case DEFAULT_GUI_FONT: {
            auto f = std::make_unique<Font>();
            f->logFont.lfWeight = FW_NORMAL;
            f->sized = MakeSizedFont(f->logFont);
            obj = std::move(f);
            break;
        }
        // An unknown index is not cached and returns null on every call.
        default:
            return nullptr;
    }
    // The stock flag makes DeleteObject return TRUE without freeing the object.
    obj->stock = true;
    GdiObject* raw = obj.get();
    // Registering the object lets LookupObject and the typed lookups accept its handle.
    S().objects.insert(raw);
    stock[index] = std::move(obj);
    return raw;
}

// The font that new contexts start with, and that Unselect puts back when a selected font is
// deleted.
Font* velin::platform::DefaultFont() { return Stock<Font>(SYSTEM_FONT); }

// A handle is a pointer, but it is accepted only if it is in the objects registry. A deleted or
// unknown handle gives null instead of being dereferenced.
GdiObject* velin::platform::LookupObject(HGDIOBJ handle) {
    auto* obj = static_cast<GdiObject*>(handle);
    return S().objects.count(obj) ? obj : nullptr;
}

// Values 1 to 64 are read as a system colour index plus one, as window classes pass them. The
// result is written into the caller's scratch brush, so it is only valid until that scratch is
// reused. For example, (HBRUSH)(COLOR_BTNFACE + 1) gives a solid brush of SysColor(COLOR_BTNFACE),
// which is RGB(192, 192, 192). Zero and every other value go through the registry, and a non-brush
// object gives null.
Brush* velin::platform::LookupBrush(HBRUSH handle, Brush* scratch) {
    const auto v = reinterpret_cast<uintptr_t>(handle);
    if (v > 0 && v <= 64) {  // (HBRUSH)(COLOR_x + 1), as window classes pass it
        scratch->color = SysColor(static_cast<int>(v - 1));
        scratch->hollow = false;
        return scratch;
    }
    GdiObject* obj = LookupObject(handle);
    return obj && obj->kind == GdiKind::kBrush ? static_cast<Brush*>(obj) : nullptr;
}

Font* velin::platform::LookupFont(HFONT handle) {
    GdiObject* obj = LookupObject(handle);
    return obj && obj->kind == GdiKind::kFont ? static_cast<Font*>(obj) : nullptr;
}

// The width is clamped to at least 1, and the colour is masked to its low 24 bits, dropping the
// top byte. The object lives until DeleteObject frees it.
HPEN CreatePen(int style, int width, COLORREF color) {
    auto* p = new Pen();
    p->style = style;
    p->width = std::max(1, width);
    p->color = color & 0xFFFFFF;
    S().objects.insert(p);
    return reinterpret_cast<HPEN>(static_cast<GdiObject*>(p));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    auto* b = new Brush();
    b->color = color & 0xFFFFFF;
    S().objects.insert(b);
    return reinterpret_cast<HBRUSH>(static_cast<GdiObject*>(b));
}

// A null LOGFONTW yields null. The copy kept in logFont is what GetObjectW hands back later.
HFONT CreateFontIndirectW(const LOGFONTW* lf) {
    if (!lf) return nullptr;
    auto* f = new Font();
    f->logFont = *lf;
    f->sized = MakeSizedFont(*lf);
    S().objects.insert(f);
    return reinterpret_cast<HFONT>(static_cast<GdiObject*>(f));
}

// Only one plane at 1 or 32 bits per pixel is accepted. The size cap of 1 << 26 pixels
// (67,108,864) is checked on a 64-bit product, so a large width times height cannot wrap past it.
// Pixels are always stored as one 32-bit word each, even for monochrome bitmaps, and start at zero
// (black).
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
    if (width <= 0 || height <= 0 || planes != 1 || (bpp != 1 && bpp != 32)) return nullptr;
    if (static_cast<int64_t>(width) * height > (1 << 26)) return nullptr;
    auto* bm = new Bitmap();
    bm->width = width;
    bm->height = height;
    bm->mono = bpp == 1;
    bm->pixels.assign(static_cast<size_t>(width) * height, 0);
    if (bits) {
        if (bpp == 1) {
            const auto* src = static_cast<const uint8_t*>(bits);
            // Source rows are padded to 16 bits. For example, width 20 gives ((20 + 15) / 16) * 2
            // = 4 bytes per row.
            const int stride = ((width + 15) / 16) * 2;  // rows padded to 16 bits
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    // The most significant bit is the leftmost pixel. A set bit becomes white and
                    // a clear bit becomes black.
                    const bool set = src[y * stride + x / 8] & (0x80 >> (x % 8));
                    bm->pixels[static_cast<size_t>(y) * width + x] = set ? 0xFFFFFF : 0;
                }
            }
        } else {
            // The source must hold width * height 32-bit words. The top byte of each word is
            // cleared so that pixels compare as plain 24-bit colours.
            std::memcpy(bm->pixels.data(), bits, bm->pixels.size() * 4);
            for (uint32_t& p : bm->pixels) p &= 0xFFFFFF;
        }
    }
    S().objects.insert(bm);
    return reinterpret_cast<HBITMAP>(static_cast<GdiObject*>(bm));
}

// Only integer resource ids are looked up. A named resource, an unknown id or a resource without
// pixels yields null.
HBITMAP LoadBitmapW(HINSTANCE, LPCWSTR name) {
    if (!IS_INTRESOURCE(name)) return nullptr;
    const BitmapData* data =
        FindBitmapResource(static_cast<int>(reinterpret_cast<uintptr_t>(name)));
    if (!data || !data->pixels) return nullptr;
    HBITMAP bm = CreateBitmap(data->width, data->height, 1, 32, data->pixels);
    if (auto* b = static_cast<Bitmap*>(LookupObject(bm)); b && data->monochrome) {
        // Keep only black and white, so that the blit maps them to the context's colours.
        b->mono = true;
        // Any non-black pixel becomes white, so only the two values the monochrome blit path
        // expects remain.
        for (uint32_t& p : b->pixels) p = (p & 0xFFFFFF) ? 0xFFFFFF : 0;
    }
    return bm;
}

// An unknown handle returns FALSE. A stock object returns TRUE but is kept.
BOOL DeleteObject(HGDIOBJ handle) {
    GdiObject* obj = LookupObject(handle);
    if (!obj) return FALSE;
    if (obj->stock) return TRUE;
    // An object still selected somewhere is replaced there by the default one, so no context
    // keeps a dangling pointer.
    Unselect(obj);
    S().objects.erase(obj);
    delete obj;
    return TRUE;
}

// With a null buffer it returns the size the caller needs. A buffer smaller than that gets 0.
// Pens, brushes and any other kind also return 0.
int GetObjectW(HGDIOBJ handle, int size, LPVOID buffer) {
    GdiObject* obj = LookupObject(handle);
    if (!obj) return 0;
    if (obj->kind == GdiKind::kBitmap) {
        if (!buffer) return sizeof(BITMAP);
        if (size < static_cast<int>(sizeof(BITMAP))) return 0;
        auto* bm = static_cast<Bitmap*>(obj);
        BITMAP out{};
        out.bmWidth = bm->width;
        out.bmHeight = bm->height;
        out.bmPlanes = 1;
        out.bmBitsPixel = bm->mono ? 1 : 32;
        // Reports a stride matching the input CreateBitmap expects: mono rows are padded to 16
        // bits (width 20 gives 4 bytes), and 32-bit rows are width * 4 bytes.
        out.bmWidthBytes = bm->mono ? ((bm->width + 15) / 16) * 2 : bm->width * 4;
        std::memcpy(buffer, &out, sizeof out);
        return sizeof(BITMAP);
    }
    if (obj->kind == GdiKind::kFont) {
        if (!buffer) return sizeof(LOGFONTW);
        if (size < static_cast<int>(sizeof(LOGFONTW))) return 0;
        std::memcpy(buffer, &static_cast<Font*>(obj)->logFont, sizeof(LOGFONTW));
        return sizeof(LOGFONTW);
    }
    return 0;
}

// Returns the previously selected object of the same kind, or null when either handle is unknown.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ handle) {
    Dc* dc = LookupDc(hdc);
    GdiObject* obj = LookupObject(handle);
    if (!dc || !obj) return nullptr;
    switch (obj->kind) {
        case GdiKind::kFont: {
            Font* old = dc->font;
            dc->font = static_cast<Font*>(obj);
            return old;
        }
        case GdiKind::kPen: {
            Pen* old = dc->pen;
            dc->pen = static_cast<Pen*>(obj);
            return old;
        }
        case GdiKind::kBrush: {
            Brush* old = dc->brush;
            dc->brush = static_cast<Brush*>(obj);
            return old;
        }
        case GdiKind::kBitmap: {
            auto* bm = static_cast<Bitmap*>(obj);
            // A bitmap is refused on window and screen contexts. It is also refused when it is
            // held by another context. Reselecting it into the context that already holds it is
            // allowed.
            if (dc->window || dc->screen) return nullptr;  // only memory contexts hold bitmaps
            if (bm->selectedInto && bm->selectedInto != dc) return nullptr;
            Bitmap* old = dc->bitmap;
            // The old bitmap is released first so it can be selected elsewhere afterwards. This
            // order also keeps the flag right when old and bm are the same bitmap.
            if (old) old->selectedInto = nullptr;
            bm->selectedInto = dc;
            dc->bitmap = bm;
            return old;
        }
    }
    return nullptr;
}

COLORREF velin::platform::SysColor(int index) {
    // The flag bit is stripped before matching. Any index not listed comes back black.
    switch (index & ~SYS_COLOR_INDEX_FLAG) {
        case COLOR_SCROLLBAR:
            return RGB(255, 255, 255);
        case COLOR_BACKGROUND:
            return RGB(128, 128, 128);
        case COLOR_ACTIVECAPTION:
            return RGB(0, 0, 128);
        case COLOR_INACTIVECAPTION:
            return RGB(128, 128, 128);
        case COLOR_MENU:
            return RGB(255, 255, 255);
        case COLOR_WINDOW:
            return RGB(255, 255, 255);
        case COLOR_WINDOWFRAME:
            return RGB(0, 0, 0);
        case COLOR_MENUTEXT:
            return RGB(0, 0, 0);
        case COLOR_WINDOWTEXT:
            return RGB(0, 0, 0);
        case COLOR_CAPTIONTEXT:
            return RGB(255, 255, 255);
        case COLOR_HIGHLIGHT:
            return RGB(0, 0, 128);
        case COLOR_HIGHLIGHTTEXT:
            return RGB(255, 255, 255);
        case COLOR_BTNFACE:
            return RGB(192, 192, 192);
        case COLOR_BTNSHADOW:
            return RGB(128, 128, 128);
        case COLOR_GRAYTEXT:
            return RGB(128, 128, 128);
        case COLOR_BTNTEXT:
            return RGB(0, 0, 0);
        case COLOR_BTNHIGHLIGHT:
            return RGB(255, 255, 255);
        case COLOR_3DDKSHADOW:
            return RGB(0, 0, 0);
        case COLOR_3DLIGHT:
            return RGB(224, 224, 224);
        case COLOR_INFOTEXT:
            return RGB(0, 0, 0);
        case COLOR_INFOBK:
            return RGB(255, 255, 225);
        case COLOR_STATIC:
            return RGB(255, 255, 255);
        case COLOR_STATICTEXT:
            return RGB(0, 0, 0);
        default:
            return RGB(0, 0, 0);
    }
}

DWORD GetSysColor(int index) { return SysColor(index); }

// ---- contexts
// -------------------------------------------------------------------------------------

Dc* velin::platform::LookupDc(HDC handle) {
    // Like LookupObject, a handle is honoured only while it is in the dcs registry.
    auto* dc = reinterpret_cast<Dc*>(handle);
    return S().dcs.count(dc) ? dc : nullptr;
}

// Every primitive calls this before it reads surface, origin or clip. A memory or screen context
// is reset on each call: origin (0,0), with one clip rectangle covering the whole surface. A
// memory context with no bitmap has no pixels and returns false.
bool velin::platform::PrepareDc(Dc* dc) {
    if (!dc->window) {
        if (dc->screen) {
            dc->surface = S().screen.AsSurface();
        } else {
            dc->surface = dc->bitmap ? dc->bitmap->AsSurface() : Surface{};
        }
        dc->origin = {0, 0};
        dc->clip.assign(1, RECT{0, 0, dc->surface.width, dc->surface.height});
        return dc->surface.pixels != nullptr;
    }
    // A window context's clip is rebuilt only when layoutGeneration has moved on since the last
    // build. Its origin is the screen position of the window's top-left corner (whole-window
    // contexts) or of its client area (all others).
    if (dc->clipGeneration != S().layoutGeneration) {
        dc->surface = S().screen.AsSurface();
        const RECT base = dc->wholeWindow ? ScreenRect(dc->window) : ClientScreenRect(dc->window);
        dc->origin = {base.left, base.top};
        dc->clip = VisibleRegion(dc->window, dc->wholeWindow);
        IntersectList(dc->clip, RECT{0, 0, dc->surface.width, dc->surface.height});
        dc->clipGeneration = S().layoutGeneration;
    }
    // A window context with nothing visible reports false, so drawing into it does nothing.
    return dc->surface.pixels != nullptr && !dc->clip.empty();
}

// GetDC(nullptr) makes a new screen context on every call, kept in LooseDcs until ReleaseDC or
// DeleteDC frees it. A window gets a single context, created on first use and returned again on
// every later call.
HDC GetDC(HWND hwnd) {
    if (!hwnd) {
        auto dc = NewDc();
        dc->screen = true;
        Dc* raw = dc.get();
        S().dcs.insert(raw);
        LooseDcs().push_back(std::move(dc));
        return reinterpret_cast<HDC>(raw);
    }
    Window* w = LookupWindow(hwnd);
    if (!w) return nullptr;
    if (!w->dc) {
        w->dc = NewDc();
        w->dc->window = w;
        S().dcs.insert(w->dc.get());
    }
    return reinterpret_cast<HDC>(w->dc.get());
}

// An unknown non-null handle yields null, and a null handle gives a new screen context. The
// wholeWindow flag makes PrepareDc put the origin at the window's outer corner, so the frame can
// be drawn.
HDC GetWindowDC(HWND hwnd) {
    Window* w = LookupWindow(hwnd);
    if (!w) return hwnd ? nullptr : GetDC(nullptr);
    if (!w->windowDc) {
        w->windowDc = NewDc();
        w->windowDc->window = w;
        w->windowDc->wholeWindow = true;
        S().dcs.insert(w->windowDc.get());
    }
    return reinterpret_cast<HDC>(w->windowDc.get());
}

int ReleaseDC(HWND, HDC hdc) {
    Dc* dc = LookupDc(hdc);
    if (!dc) return 0;
    // Only screen contexts are freed here. Window and memory contexts stay alive.
    if (dc->screen) DeleteDC(hdc);
    return 1;  // a window's own context stays as it is
}

// Each context leaves the dcs registry before it is destroyed, so LookupDc rejects its handle from
// then on.
void velin::platform::DestroyWindowDc(Window* w) {
    for (auto* p : {&w->dc, &w->windowDc}) {
        if (*p) {
            S().dcs.erase(p->get());
            p->reset();
        }
    }
}

// The HDC argument is ignored.
HDC CreateCompatibleDC(HDC) {
    auto dc = NewDc();
    // A memory context starts with a 1 x 1 monochrome bitmap, as on the handheld.
    HBITMAP one = CreateBitmap(1, 1, 1, 1, nullptr);
    dc->defaultBitmap = static_cast<Bitmap*>(LookupObject(one));
    // Marking the default bitmap stock stops DeleteObject from freeing it. DeleteDC frees it
    // instead. Its selectedInto prevents any other context from selecting it.
    dc->defaultBitmap->stock = true;  // owned by the context
    dc->defaultBitmap->selectedInto = dc.get();
    dc->bitmap = dc->defaultBitmap;
    Dc* raw = dc.get();
    S().dcs.insert(raw);
    LooseDcs().push_back(std::move(dc));
    return reinterpret_cast<HDC>(raw);
}

BOOL DeleteDC(HDC hdc) {
    Dc* dc = LookupDc(hdc);
    // Window contexts cannot be deleted here. DestroyWindowDc frees them.
    if (!dc || dc->window) return FALSE;
    // Releasing the selected bitmap lets another context select it again.
    if (dc->bitmap) dc->bitmap->selectedInto = nullptr;
    if (dc->defaultBitmap) {
        S().objects.erase(dc->defaultBitmap);
        delete dc->defaultBitmap;
    }
    S().dcs.erase(dc);
    auto& loose = LooseDcs();
    // Removing the owning pointer from LooseDcs destroys the context, after it has already left
    // the registry.
    loose.erase(std::remove_if(loose.begin(), loose.end(),
                               [dc](const std::unique_ptr<Dc>& p) { return p.get() == dc; }),
                loose.end());
    return TRUE;
}

// Colours are stored masked to 24 bits. An unknown context gives CLR_INVALID.
COLORREF SetTextColor(HDC hdc, COLORREF c) {
    Dc* dc = LookupDc(hdc);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->textColor;
    dc->textColor = c & 0xFFFFFF;
    return old;
}
COLORREF GetTextColor(HDC hdc) {
    Dc* dc = LookupDc(hdc);
    return dc ? dc->textColor : CLR_INVALID;
}
COLORREF SetBkColor(HDC hdc, COLORREF c) {
    Dc* dc = LookupDc(hdc);
    if (!dc) return CLR_INVALID;
    COLORREF old = dc->bkColor;
    dc->bkColor = c & 0xFFFFFF;
    return old;
}
COLORREF GetBkColor(HDC hdc) {
    Dc* dc = LookupDc(hdc);
    return dc ? dc->bkColor : CLR_INVALID;
}
int SetBkMode(HDC hdc, int mode) {
    Dc* dc = LookupDc(hdc);
    // Any mode other than TRANSPARENT or OPAQUE is refused with 0, and the context keeps its old
    // mode.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}
int GetBkMode(HDC hdc) {
    Dc* dc = LookupDc(hdc);
    return dc ? dc->bkMode : 0;
}

// The context is ignored. The screen reports a fixed 96 dpi and 32 bits per pixel, with its size
// taken from the framebuffer. Any other index gives 0.
int GetDeviceCaps(HDC, int index) {
    switch (index) {
        case LOGPIXELSX:
        case LOGPIXELSY:
            return 96;
        case HORZRES:
            return S().screen.width;
        case VERTRES:
            return S().screen.height;
        case BITSPIXEL:
            return 32;
        default:
            return 0;
    }
}

// ---- primitives
// -----------------------------------------------------------------------------------

void velin::platform::FillSolid(Dc* dc, const RECT& r, COLORREF color) {
    // r is in context coordinates. ForEachClip shifts it by the origin prepared here and splits it
    // over the clip list.
    if (!PrepareDc(dc)) return;
    const uint32_t px = ToPixel(color);
    ForEachClip(dc, r, [&](const RECT& part) { FillSurface(dc->surface, part, px); });
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH handle) {
    Dc* dc = LookupDc(hdc);
    // System-colour brushes are built in the shared sysBrush scratch, which lives only until the
    // next such call. The function returns 1 once all three inputs resolve, even when a hollow
    // brush draws nothing.
    Brush* brush = LookupBrush(handle, &S().gdi.sysBrush);
    if (!dc || !rect || !brush) return 0;
    FillBrush(dc, *rect, brush);
    return 1;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    Dc* dc = LookupDc(hdc);
    if (!dc) return FALSE;
    // Swapping the corners lets reversed coordinates describe the same box.
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    RECT r{left, top, right, bottom};
    if (!dc->pen || dc->pen->style == PS_NULL) {
        // Without an outline the fill covers one pixel less on the right and at the bottom,
        // the same area the outlined rectangle would have filled with its frame included.
        RECT inner{left, top, right - 1, bottom - 1};
        FillBrush(dc, inner, dc->brush);
        return TRUE;
    }
    const int w = std::max(1, dc->pen->width);
    // With a pen of width 1, the same call fills {1, 1, 9, 5} and then frames {0, 0, 10, 6} around
    // it. The frame and the fill do not overlap.
    RECT inner{left + w, top + w, right - w, bottom - w};
    if (!Empty(inner)) FillBrush(dc, inner, dc->brush);
    DrawPenRect(dc, r, dc->pen);
    return TRUE;
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
    Dc* dc = LookupDc(hdc);
    if (!dc) return FALSE;
    // The previous pen position is handed back before it is replaced.
    if (previous) *previous = dc->penPos;
    dc->penPos = {x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    Dc* dc = LookupDc(hdc);
    if (!dc) return FALSE;
    // The pen position moves even when the pen draws nothing. Because PlotLine stops short of the
    // end point, a chain of LineTo calls does not plot any joint twice.
    if (dc->pen && dc->pen->style != PS_NULL) {
        PlotLine(dc, dc->penPos.x, dc->penPos.y, x, y, dc->pen->color);
    }
    dc->penPos = {x, y};
    return TRUE;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    Dc* dc = LookupDc(hdc);
    if (!dc || !PrepareDc(dc)) return CLR_INVALID;
    // The point is converted to screen coordinates. It is read only when some clip rectangle holds
    // it, otherwise the result is CLR_INVALID.
    const int sx = x + dc->origin.x, sy = y + dc->origin.y;
    for (const RECT& c : dc->clip) {
        if (sx >= c.left && sx < c.right && sy >= c.top && sy < c.bottom) {
            return FromPixel(
                dc->surface.pixels[static_cast<ptrdiff_t>(sy) * dc->surface.width + sx]);
        }
    }
    return CLR_INVALID;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    Dc* dc = LookupDc(hdc);
    if (!dc) return FALSE;
    // A zero or negative width or height makes an empty rectangle, so nothing is drawn.
    RECT r{x, y, x + width, y + height};
    switch (rop) {
        case BLACKNESS:
            FillSolid(dc, r, RGB(0, 0, 0));
            return TRUE;
        case WHITENESS:
            FillSolid(dc, r, RGB(255, 255, 255));
            return TRUE;
        case PATCOPY:
            FillBrush(dc, r, dc->brush);
            return TRUE;
        default:
            return FALSE;
    }
}

BOOL BitBlt(HDC hdest, int x, int y, int width, int height, HDC hsrc, int srcX, int srcY,
            DWORD rop) {
    Dc* dst = LookupDc(hdest);
    if (!dst) return FALSE;
    // These rops use no source, so the source handle is not looked up for them.
    if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY) {
        return PatBlt(hdest, x, y, width, height, rop);
    }
    Dc* src = LookupDc(hsrc);
    if (!src || !PrepareDc(src) || !PrepareDc(dst)) return FALSE;
    // Copying a screen area onto itself needs the source read before it is overwritten.
    std::vector<uint32_t> copy;
    // For example, a screen context and a window context both point at the framebuffer. The whole
    // source is then copied first, so an overlapping blit reads the pixels as they were before it
    // wrote any.
    const bool sameSurface = src->surface.pixels == dst->surface.pixels;
    const bool monoSource = !src->window && !src->screen && src->bitmap && src->bitmap->mono;
    const bool monoDest = !dst->window && !dst->screen && dst->bitmap && dst->bitmap->mono;
    const uint32_t fg = ToPixel(dst->textColor), bg = ToPixel(dst->bkColor);
    const Surface& ss = src->surface;
    if (sameSurface) copy.assign(ss.pixels, ss.pixels + static_cast<size_t>(ss.width) * ss.height);
    const uint32_t* sp = sameSurface ? copy.data() : ss.pixels;
    ForEachClip(dst, RECT{x, y, x + width, y + height}, [&](const RECT& part) {
        for (int dy = part.top; dy < part.bottom; ++dy) {
            // Maps a destination screen pixel back to the source surface. Example: destination
            // origin (10, 20), x = y = 0, srcX = srcY = 5, source origin (0, 0). Screen pixel (12,
            // 23) then reads source (7, 8).
            const int sy = dy - dst->origin.y - y + srcY + src->origin.y;
            for (int dx = part.left; dx < part.right; ++dx) {
                const int sx = dx - dst->origin.x - x + srcX + src->origin.x;
                // A source pixel outside the source surface leaves the destination pixel as it
                // was.
                if (sx < 0 || sy < 0 || sx >= ss.width || sy >= ss.height) continue;
                uint32_t s = sp[static_cast<ptrdiff_t>(sy) * ss.width + sx];
                // From mono to colour, black source pixels take the destination's text colour and
                // white ones its background colour. From colour to mono, pixels equal to the
                // background colour become white and all others black.
                if (monoSource && !monoDest) s = s ? bg : fg;
                if (monoDest && !monoSource) s = (s == bg) ? 0xFFFFFF : 0;
                uint32_t& d =
                    dst->surface.pixels[static_cast<ptrdiff_t>(dy) * dst->surface.width + dx];
                switch (rop) {
                    case SRCCOPY:
                        d = s;
                        break;
                    case SRCAND:
                        d &= s;
                        break;
                    case SRCPAINT:
                        d |= s;
                        break;
                    case SRCINVERT:
                        d ^= s;
                        break;
                    case NOTSRCCOPY:
                        // The mask keeps the inverted pixel in 24 bits.
                        d = ~s & 0xFFFFFF;
                        break;
                    default:
                        // An unknown rop is treated as SRCCOPY.
                        d = s;
                        break;
                }
            }
        }
    });
    return TRUE;
}

// ---- rectangles
// ----------------------------------------------------------------------------------

RECT velin::platform::Intersection(const RECT& a, const RECT& b) {
    // Disjoint rectangles give a zero-size result rather than inverted edges. For example,
    // {0,0,5,5} and {10,10,20,20} give {10,10,10,10}.
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// Right and bottom edges are exclusive, so a rectangle with zero or negative width or height is
// empty.
bool velin::platform::Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Each rectangle the cut touches is replaced by up to four pieces. Full-width bands go above and
// below the cut, and side pieces fill the rows between. For example, {0,0,10,10} minus {3,3,6,6}
// gives {0,0,10,3}, {0,6,10,10}, {0,3,3,6} and {6,3,10,6}. The pieces do not overlap, so a list
// that held no overlaps still holds none.
void velin::platform::SubtractRect(RectList& list, const RECT& cut) {
    RectList out;
    out.reserve(list.size() + 4);
    for (const RECT& r : list) {
        RECT i = Intersection(r, cut);
        if (Empty(i)) {
            out.push_back(r);
            continue;
        }
        if (i.top > r.top) out.push_back({r.left, r.top, r.right, i.top});
        if (i.bottom < r.bottom) out.push_back({r.left, i.bottom, r.right, r.bottom});
        if (i.left > r.left) out.push_back({r.left, i.top, i.left, i.bottom});
        if (i.right < r.right) out.push_back({i.right, i.top, r.right, i.bottom});
    }
    list.swap(out);
}

// Rectangles that end up empty are dropped, so an empty list means nothing is left.
void velin::platform::IntersectList(RectList& list, const RECT& with) {
    RectList out;
    for (const RECT& r : list) {
        RECT i = Intersection(r, with);
        if (!Empty(i)) out.push_back(i);
    }
    list.swap(out);
}

// A null pointer counts as empty.
BOOL IsRectEmpty(const RECT* r) { return !r || Empty(*r); }
// Right and bottom are exclusive, and a null rectangle contains no point.
BOOL PtInRect(const RECT* r, POINT p) {
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}
BOOL OffsetRect(RECT* r, int dx, int dy) {
    if (!r) return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) {
    if (!out || !a || !b) return FALSE;
    // An empty input is ignored. When both inputs are empty, out gets b and the function returns
    // FALSE.
    if (Empty(*a)) {
        *out = *b;
    } else if (Empty(*b)) {
        *out = *a;
    } else {
        *out = {std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
    }
    return !Empty(*out);
}
// Returns FALSE when either pointer is null.
BOOL EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right &&
           a->bottom == b->bottom;
}

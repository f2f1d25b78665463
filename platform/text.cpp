// Text: metrics and extents, glyph runs, ExtTextOutW and DrawTextW (prefixes, tabs, word
// breaks, alignment), and the font families.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/gdi_internal.h"
#include "platform/internal.h"

namespace velin::platform {

namespace {

// The DC's selected font, or the default font when none is selected. The sized form is
// dereferenced without a check, so every Font that reaches here must have one.
SizedFont& FontOf(Dc* dc) {
    Font* f = dc->font ? dc->font : DefaultFont();
    return *f->sized;
}

// Sums per-unit advances. Advance gets the whole run and an index rather than a single unit.
int TextWidth(SizedFont& font, const char16_t* text, int count) {
    int w = 0;
    for (int i = 0; i < count; ++i) w += font.Advance(text, count, i);
    return w;
}

// Draws count units with the cell's top-left corner at (x, y), clipped to clipRect when given.
// underlineMask, when given, marks the units to underline (access-key prefixes).
int DrawGlyphRun(Dc* dc, int x, int y, const char16_t* text, int count, const RECT* clipRect,
                 const int* dx, const std::vector<bool>* underlineMask) {
    SizedFont& font = FontOf(dc);
    const TEXTMETRICW& tm = font.Metrics();
    const uint32_t color = ToPixel(dc->textColor);
    // Glyph offsets are measured from the baseline: g->top is how far the bitmap rises above it.
    const int baseline = y + tm.tmAscent;
    int penX = x;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[i];
        int advance = font.Advance(text, count, i);
        // Caller-supplied spacing, as passed by ExtTextOutW, replaces the font's advance for each
        // unit.
        if (dx) advance = dx[i];
        const Glyph* g = nullptr;
        // A high surrogate followed by another unit is combined into one code point. For example,
        // 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The low unit's own
        // pass then draws no glyph, because the else branch skips the 0xDC00–0xDFFF range. A high
        // surrogate at the end of the run is looked up as it is.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count) {
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                                (static_cast<char32_t>(text[i + 1]) - 0xDC00);
            g = &font.GetGlyph(cp);
        } else if (!(c >= 0xDC00 && c < 0xE000)) {
            g = &font.GetGlyph(c);
        }
        if (g && g->width > 0 && g->height > 0) {
            RECT box{penX + g->left, baseline - g->top, penX + g->left + g->width,
                     baseline - g->top + g->height};
            if (clipRect) box = Intersection(box, *clipRect);
            const int gx = penX + g->left, gy = baseline - g->top;
            ForEachClip(dc, box, [&](const RECT& part) {
                for (int sy = part.top; sy < part.bottom; ++sy) {
                    // Parts come back in surface pixels. Removing the DC origin and then the
                    // glyph's top-left corner gives the row and column inside the coverage bitmap.
                    const int row = sy - dc->origin.y - gy;
                    const uint8_t* cov = g->coverage.data() + static_cast<size_t>(row) * g->width;
                    uint32_t* dst =
                        dc->surface.pixels + static_cast<ptrdiff_t>(sy) * dc->surface.width;
                    for (int sx = part.left; sx < part.right; ++sx) {
                        const uint8_t a = cov[sx - dc->origin.x - gx];
                        // Zero coverage is skipped. Otherwise the text colour is blended in with
                        // the coverage as alpha.
                        if (a) dst[sx] = Blend(dst[sx], color, a);
                    }
                }
            });
        }
        const bool underline = font.Underline() || (underlineMask && (*underlineMask)[i]);
        if (underline && advance > 0) {
            RECT line{penX, baseline + 1, penX + advance, baseline + 2};
            // The underline sits one row below the baseline. If that falls outside the cell, it is
            // moved up to the cell's last row: with y = 0, ascent 11 and height 12, the line at
            // rows 12–13 moves to rows 11–12.
            if (line.bottom > y + tm.tmHeight) OffsetRect(&line, 0, y + tm.tmHeight - line.bottom);
            if (clipRect) line = Intersection(line, *clipRect);
            FillSolid(dc, line, dc->textColor);
        }
        penX += advance;
    }
    // Returns the total advance, including any dx overrides.
    return penX - x;
}

// One drawn line: a span of the string being drawn (the expanded copy when one was made) and the
// sum of its advances.
struct TextLine {
    int start;
    int count;
    int width;
};

// Access-key prefixes: "&x" underlines x, "&&" is one ampersand; with DT_EXPANDTABS a tab is
// eight blanks. Returns false, leaving *buf empty, when the text is drawn as it is, so that
// the usual single line is drawn without allocating. *underline marks the units of *buf to
// underline (empty when none).
bool ExpandPrefixesAndTabs(const char16_t* text, int count, UINT format, std::u16string* buf,
                           std::vector<bool>* underline) {
    // Scanning first lets text with neither an ampersand nor a tab skip every copy.
    bool hasPrefix = false, hasTab = false;
    for (int i = 0; i < count; ++i) {
        hasPrefix = hasPrefix || text[i] == u'&';
        hasTab = hasTab || text[i] == u'\t';
    }
    const bool prefixes = hasPrefix && !(format & DT_NOPREFIX);
    const bool tabs = hasTab && (format & DT_EXPANDTABS);
    if (prefixes) {
        for (int i = 0; i < count; ++i) {
            // "&File" becomes "File" with the F marked, and "a&&b" becomes "a&b" with nothing
            // marked.
            if (text[i] == u'&' && i + 1 < count) {
                ++i;
                buf->push_back(text[i]);
                underline->push_back(text[i] != u'&');
            } else if (text[i] != u'&') {  // a lone trailing ampersand shows nothing
                buf->push_back(text[i]);
                underline->push_back(false);
            }
        }
    } else if (tabs) {
        // With tabs alone, the text is copied as it is so that the tab pass below can read from
        // buf.
        buf->assign(text, text + count);
    }
    // Every tab becomes exactly eight blanks whatever its column, so "a\tb" becomes ten units.
    // When only tabs were found, the mask is empty and the new entries are false. Otherwise the
    // mask stays index for index with buf.
    if (tabs) {
        std::u16string out;
        std::vector<bool> ul;
        for (size_t i = 0; i < buf->size(); ++i) {
            if ((*buf)[i] == u'\t') {
                out.append(8, u' ');
                ul.insert(ul.end(), 8, false);
            } else {
                out.push_back((*buf)[i]);
                ul.push_back(underline->empty() ? false : (*underline)[i]);
            }
        }
        buf->swap(out);
        underline->swap(ul);
    }
    // True exactly when buf holds the text to draw.
    return prefixes || tabs;
}

// Cuts s[0, n) into lines at CR, LF and CR LF, and with DT_WORDBREAK also at the last blank
// that keeps a line within boxWidth. A final line break adds no empty line.
void BreakLines(SizedFont& font, const char16_t* s, int n, UINT format, int boxWidth,
                std::vector<TextLine>* lines) {
    int i = 0;
    // Using <= lets empty text still yield one empty line: with n = 0, the loop pushes {0, 0, 0}
    // and then breaks.
    while (i <= n) {
        int end = i;
        while (end < n && s[end] != u'\r' && s[end] != u'\n') ++end;
        // [i, end) is one paragraph; break it at blanks when asked.
        int start = i;
        if (!(format & DT_WORDBREAK)) {
            lines->push_back({start, end - start, TextWidth(font, s + start, end - start)});
        } else {
            do {
                int w = 0, lastBreak = -1, j = start;
                for (; j < end; ++j) {
                    if (s[j] == u' ') lastBreak = j;
                    const int a = font.Advance(s, n, j);
                    // The j > start test puts at least one unit on every line, so a unit wider
                    // than the box still goes out on a line of its own and the loop always
                    // advances.
                    if (w + a > boxWidth && j > start) break;
                    w += a;
                }
                int lineEnd = j;
                int next = j;
                // When the box overflows inside the paragraph after a blank, the line is cut at
                // that blank and the blank is dropped. In "hello world", with room for nine units,
                // the line is "hello" and the next one starts at "world". Without such a blank,
                // the cut falls mid-word at j.
                if (j < end && lastBreak > start) {
                    lineEnd = lastBreak;
                    next = lastBreak + 1;
                }
                lines->push_back(
                    {start, lineEnd - start, TextWidth(font, s + start, lineEnd - start)});
                start = next;
                while (start < end && s[start] == u' ' && next != j) ++start;
            } while (start < end);
        }
        if (end >= n) break;
        // CR LF counts as one break; a lone CR or LF counts as one as well.
        i = end + ((s[end] == u'\r' && end + 1 < n && s[end + 1] == u'\n') ? 2 : 1);
        // A break that is the last unit adds no empty line: "a\n" gives one line.
        if (i == n) break;
    }
}

// Draws the lines from the top of rect (or centred or at the bottom of a single line), each
// aligned as format asks; returns the height drawn.
int DrawTextLines(Dc* dc, const RECT& rect, UINT format, const char16_t* s, const TextLine* first,
                  size_t lineCount, const std::vector<bool>& underline) {
    const TEXTMETRICW& tm = FontOf(dc).Metrics();
    const int boxWidth = rect.right - rect.left;
    int y = rect.top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) {
            // Vertical placement applies only to single-line text. A 26-high rectangle and a
            // 14-high font give y = top + 6.
            y = rect.top + (rect.bottom - rect.top - tm.tmHeight) / 2;
        } else if (format & DT_BOTTOM) {
            y = rect.bottom - tm.tmHeight;
        }
    }
    const RECT* clip = (format & DT_NOCLIP) ? nullptr : &rect;
    for (size_t li = 0; li < lineCount; ++li) {
        const TextLine& l = first[li];
        int x = rect.left;
        if (format & DT_CENTER) {
            // Integer centring. A line wider than the box starts left of rect.left and is then
            // clipped, unless DT_NOCLIP is given.
            x = rect.left + (boxWidth - l.width) / 2;
        } else if (format & DT_RIGHT) {
            x = rect.right - l.width;
        }
        // The opaque background covers only each line's own width and one cell height, not the
        // whole rectangle.
        if (dc->bkMode == OPAQUE && l.width > 0) {
            RECT box{x, y, x + l.width, y + tm.tmHeight};
            if (clip) box = Intersection(box, *clip);
            FillSolid(dc, box, dc->bkColor);
        }
        // If PrepareDc fails, the glyphs are skipped, but the background is still filled and y
        // still advances.
        if (PrepareDc(dc)) {
            std::vector<bool> ul;
            if (!underline.empty())
                ul.assign(underline.begin() + l.start, underline.begin() + l.start + l.count);
            DrawGlyphRun(dc, x, y, s + l.start, l.count, clip, nullptr, ul.empty() ? nullptr : &ul);
        }
        y += tm.tmHeight;
    }
    // The height drawn is the line count times tmHeight.
    return y - rect.top;
}

}  // namespace
}  // namespace velin::platform

using namespace velin::platform;

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* tm) {
    Dc* dc = LookupDc(hdc);
    if (!dc || !tm) return FALSE;
    *tm = FontOf(dc).Metrics();
    return TRUE;
}

// With fit given, units are counted until the running total first exceeds maxExtent, and extents
// are filled only for those units. With advances 5, 5, 5 and a maxExtent of 12, fit is 2 and
// extents are 5 and 10. Without fit, every extent is filled. Either way, size->cx is the full
// width.
BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent, int* fit, int* extents,
                           SIZE* size) {
    Dc* dc = LookupDc(hdc);
    if (!dc || count < 0 || (!text && count > 0)) return FALSE;
    SizedFont& font = FontOf(dc);
    int total = 0;
    int fitted = 0;
    bool stillFits = true;
    for (int i = 0; i < count; ++i) {
        total += font.Advance(text, count, i);
        if (stillFits && fit && total > maxExtent) stillFits = false;
        if (stillFits) {
            ++fitted;
            if (extents) extents[i] = total;
        } else if (extents && !fit) {
            extents[i] = total;
        }
    }
    if (fit) *fit = fitted;
    if (size) {
        size->cx = total;
        size->cy = font.Metrics().tmHeight;
    }
    return TRUE;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE* size) {
    // Passing a null fit means maxExtent is never consulted.
    return GetTextExtentExPointW(hdc, text, count, 0, nullptr, nullptr, size);
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                 const int* dx) {
    Dc* dc = LookupDc(hdc);
    if (!dc) return FALSE;
    // ETO_OPAQUE fills the whole given rectangle with bkColor, even when there is no text to draw.
    if ((options & ETO_OPAQUE) && rect) FillSolid(dc, *rect, dc->bkColor);
    if (!text || count == 0) return TRUE;
    SizedFont& font = FontOf(dc);
    const int n = static_cast<int>(count);
    // An opaque background mode without ETO_OPAQUE fills only behind the text's own extent,
    // clipped to rect only under ETO_CLIPPED.
    if (dc->bkMode == OPAQUE && !(options & ETO_OPAQUE)) {
        int w = 0;
        for (int i = 0; i < n; ++i) w += dx ? dx[i] : font.Advance(text, n, i);
        RECT box{x, y, x + w, y + font.Metrics().tmHeight};
        if ((options & ETO_CLIPPED) && rect) box = Intersection(box, *rect);
        FillSolid(dc, box, dc->bkColor);
    }
    // A DC that cannot be prepared still reports success.
    if (!PrepareDc(dc)) return TRUE;
    DrawGlyphRun(dc, x, y, text, n, (options & ETO_CLIPPED) ? rect : nullptr, dx, nullptr);
    return TRUE;
}

int DrawTextW(HDC hdc, LPCWSTR text, int count, RECT* rect, UINT format) {
    Dc* dc = LookupDc(hdc);
    if (!dc || !rect) return 0;
    // A null text draws nothing, and a negative count means the text runs to its terminating zero.
    if (!text) count = 0;
    if (count < 0) {
        count = 0;
        while (text[count]) ++count;
    }
    SizedFont& font = FontOf(dc);
    const TEXTMETRICW& tm = font.Metrics();
    std::u16string buf;
    std::vector<bool> underline;
    const bool copied = ExpandPrefixesAndTabs(text, count, format, &buf, &underline);
    const int n = copied ? static_cast<int>(buf.size()) : count;
    const char16_t* s = copied ? buf.data() : text;

    std::vector<TextLine> lines;
    // Single-line text never goes through BreakLines, so CR, LF and DT_WORDBREAK are ignored and
    // the whole run is measured as one line.
    TextLine single{0, n, 0};
    const bool oneLine = (format & DT_SINGLELINE) != 0;
    if (oneLine) {
        single.width = TextWidth(font, s, n);
    } else {
        BreakLines(font, s, n, format, rect->right - rect->left, &lines);
    }
    const TextLine* first = oneLine ? &single : lines.data();
    const size_t lineCount = oneLine ? 1 : lines.size();
    const int textHeight = static_cast<int>(lineCount) * tm.tmHeight;
    int maxWidth = 0;
    for (size_t i = 0; i < lineCount; ++i) maxWidth = std::max(maxWidth, first[i].width);

    // DT_CALCRECT draws nothing. It sets the right edge from the widest line and the bottom edge
    // from the line count times tmHeight, then returns that height.
    if (format & DT_CALCRECT) {
        if (!(format & DT_WORDBREAK) || lineCount <= 1) {
            rect->right = rect->left + maxWidth;
        } else {
            rect->right = rect->left + std::max(maxWidth, 0);
        }
        rect->bottom = rect->top + textHeight;
        return textHeight;
    }
    return DrawTextLines(dc, *rect, format, s, first, lineCount, underline);
}

// Family names are compared after Lower, and a null family lists every family. For each match, a
// temporary font is built to measure its metrics before the callback runs. The return value is the
// last callback result, 1 when no callback ran, and enumeration stops at the first zero.
int EnumFontFamiliesW(HDC, LPCWSTR family, FONTENUMPROCW proc, LPARAM param) {
    if (!proc) return 0;
    std::vector<std::u16string> names = FontFamilies();
    const std::u16string wanted = family ? Lower(FromW(family)) : std::u16string();
    int last = 1;
    for (const std::u16string& name : names) {
        if (family && Lower(name) != wanted) continue;
        LOGFONTW lf{};
        // The face name is cut to LF_FACESIZE - 1 units. The zero-initialised LOGFONTW supplies
        // the terminator.
        for (size_t i = 0; i < name.size() && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = name[i];
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = DEFAULT_CHARSET;
        lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        TEXTMETRICW tm{};
        {
            Font probe;
            probe.logFont = lf;
            probe.sized = MakeSizedFont(lf);
            tm = probe.sized->Metrics();
        }
        // The reported height is the measured cell height, not the zero the probe was made with.
        lf.lfHeight = tm.tmHeight;
        last = proc(&lf, &tm, TRUETYPE_FONTTYPE, param);
        if (last == 0) break;
    }
    return last;
}

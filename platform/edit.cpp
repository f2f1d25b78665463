// The EDIT control: single-line and multi-line text with a caret and a selection, typing,
// the clipboard keys, EM_LIMITTEXT and EM_SETSEL.
#include <algorithm>
#include <memory>

#include "platform/controls_internal.h"

namespace velin::platform {

namespace {

// One displayed line as a span of EditState::text: the index of its first UTF-16 unit and its
// count, so line breaks fall between one line's end and the next line's start.
struct EditLine {
    int start;
    int length;  // without the line end
};

// Per-window state, created on WM_CREATE, kept in window slot 0 and deleted on WM_NCDESTROY.
// Positions are UTF-16 indices from 0 to text.size(); the selection is [min(anchor, caret),
// max(anchor, caret)), and anchor == caret means a bare caret.
struct EditState {
    // Only stored for WM_SETFONT and returned by WM_GETFONT; measuring and painting select
    // ControlFont(hwnd) instead.
    HFONT font = nullptr;
    std::u16string text;
    int anchor = 0;  // selection: from anchor to caret
    int caret = 0;
    // The most units that typing and EM_REPLACESEL may leave in the text; WM_SETTEXT and the
    // creation text ignore it. EM_LIMITTEXT with 0 restores this value.
    int limit = 0x7FFFFFFE;
    int scrollX = 0;    // single-line: pixels scrolled off on the left
    int firstLine = 0;  // multi-line: the top line shown
    // Set by a button press and cleared on release; while set, pen moves move only the caret, so
    // the selection grows from the press point.
    bool dragging = false;
};

// Pixels of inset on the left, and on the right when the wrap width is computed; painting adds it
// and hit testing subtracts it.
constexpr int kEditMargin = 1;

// Read from the style on every call, so a style change takes effect at the next message.
bool Multi(HWND hwnd) { return (StyleOf(hwnd) & ES_MULTILINE) != 0; }

// Width in pixels of the first n units of s in the font selected into dc; n <= 0 gives 0 without
// calling GDI, as when the caret sits at a line start.
int TextWidth(HDC dc, const char16_t* s, int n) {
    if (n <= 0) return 0;
    SIZE size{};
    GetTextExtentPoint32W(dc, s, n, &size);
    return size.cx;
}

// The lines of a multi-line box: hard breaks at CR LF or LF, soft ones where the width ends
// (after the last blank that fits, else after the last character that fits).
std::vector<EditLine> EditLines(HWND hwnd, HDC dc, const EditState& st) {
    std::vector<EditLine> lines;
    const std::u16string& t = st.text;
    const int n = static_cast<int>(t.size());
    // Single-line boxes neither wrap nor split at CR or LF: one line spans the whole text.
    if (!Multi(hwnd)) {
        lines.push_back({0, n});
        return lines;
    }
    RECT r;
    GetClientRect(hwnd, &r);
    // At least 1, so a box narrower than its margins still gives GetTextExtentExPointW a positive
    // limit.
    const int width = std::max(1, static_cast<int>(r.right) - 2 * kEditMargin);
    int i = 0;
    for (;;) {
        // end stops at the next CR, LF or end of text; [i, end) is one paragraph.
        int end = i;
        while (end < n && t[end] != u'\r' && t[end] != u'\n') ++end;
        // Wrap the paragraph [i, end).
        int s = i;
        do {
            int fit = 0;
            GetTextExtentExPointW(dc, t.c_str() + s, end - s, width, &fit, nullptr, nullptr);
            // The rest of the paragraph fits, which includes an empty paragraph (0 >= 0), so blank
            // lines still produce a zero-length line.
            if (fit >= end - s) {
                lines.push_back({s, end - s});
                s = end;
                break;
            }
            // At least one unit per line, so a character wider than the box still moves s on and
            // the loop ends.
            fit = std::max(1, fit);
            int cut = fit;
            // Looks back from the fit point for a blank and cuts just after it, leaving the blank
            // at the line's end. Example: "ab cd" with 4 fitting: t[s+3] is 'c', t[s+2] is ' ', so
            // cut is 3, giving "ab " and then "cd". Without a blank the word is cut at fit.
            for (int k = fit; k > 0; --k) {
                if (t[s + k - 1] == u' ') {
                    cut = k;
                    break;
                }
            }
            lines.push_back({s, cut});
            s += cut;
        } while (s < end);
        // The paragraph ran to the end of the text. An empty text still gets one line {0, 0} from
        // the wrap loop.
        if (end >= n) {
            if (lines.empty() || lines.back().start + lines.back().length < end || s != end)
                lines.push_back({end, 0});
            break;
        }
        // Skips the line end: a CR LF pair as two units, a lone CR or LF as one.
        i = end + ((t[end] == u'\r' && end + 1 < n && t[end + 1] == u'\n') ? 2 : 1);
        // A text ending in a line break gets an empty last line at n, so a caret after the break
        // has a line. Example: "ab\r\n" gives {0,2}, then i = 4 = n adds {4,0}.
        if (i >= n) {
            lines.push_back({n, 0});
            break;
        }
    }
    return lines;
}

// Finds the line holding pos. At a soft wrap the next line starts where this one ends, so that
// position goes to the next line. At a hard break the next start is later, so the end position
// stays on this line. Positions inside a CR LF go to the line before it, and positions past the
// end go to the last line.
int LineOf(const std::vector<EditLine>& lines, int pos) {
    for (size_t k = 0; k < lines.size(); ++k) {
        const int lineEnd = lines[k].start + lines[k].length;
        const bool last = k + 1 == lines.size();
        if (pos < lines[k].start) return static_cast<int>(k > 0 ? k - 1 : 0);
        if (pos <= lineEnd && (last || pos < lines[k + 1].start)) return static_cast<int>(k);
    }
    return static_cast<int>(lines.size()) - 1;
}

// The position in a line nearest to x (pixels from the line's left).
int PosAtX(HDC dc, const std::u16string& t, const EditLine& line, int x) {
    // Sums single-unit widths and stops at the first unit whose midpoint lies right of x, so a tap
    // on the right half of a character lands after it. Example with 6-pixel units: x = 2 gives
    // line.start, x = 4 gives line.start + 1. Negative x gives line.start.
    int acc = 0;
    for (int k = 0; k < line.length; ++k) {
        const int w = TextWidth(dc, t.c_str() + line.start + k, 1);
        if (x < acc + w / 2) return line.start + k;
        acc += w;
    }
    return line.start + line.length;
}

// Moves firstLine or scrollX just far enough to show the caret, measuring with ControlFont as
// painting does; it does not repaint.
void KeepCaretVisible(HWND hwnd, EditState* st) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, ControlFont(hwnd));
    RECT r;
    GetClientRect(hwnd, &r);
    const std::vector<EditLine> lines = EditLines(hwnd, dc, *st);
    const int line = LineOf(lines, st->caret);
    if (Multi(hwnd)) {
        // Whole lines that fit the client height, at least 1.
        const int visible = std::max(1, static_cast<int>(r.bottom) / LineHeight(hwnd));
        if (line < st->firstLine) st->firstLine = line;
        if (line >= st->firstLine + visible) st->firstLine = line - visible + 1;
    } else {
        const int width = std::max(1, static_cast<int>(r.right) - 2 * kEditMargin);
        const int x = TextWidth(dc, st->text.c_str(), st->caret);
        // Keeps the caret at most width-1 pixels from the left edge so its 1-pixel bar stays
        // inside the box.
        if (x - st->scrollX > width - 1) st->scrollX = x - (width - 1);
        if (x < st->scrollX) st->scrollX = x;
        const int total = TextWidth(dc, st->text.c_str(), static_cast<int>(st->text.size()));
        // Clamps to [0, total-(width-1)], so a deletion never leaves blank space scrolled in after
        // the text. Example: text 80 wide in a 101-wide area gives scrollX 0.
        st->scrollX = std::max(0, std::min(st->scrollX, std::max(0, total - (width - 1))));
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
}

int HitTest(HWND hwnd, EditState* st, int x, int y) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, ControlFont(hwnd));
    const std::vector<EditLine> lines = EditLines(hwnd, dc, *st);
    int pos;
    if (Multi(hwnd)) {
        // Negative y is forced to -1 because integer division rounds toward zero (-3/13 is 0). A
        // drag above the box thus picks the line above, and EditChanged scrolls it into view.
        int line = st->firstLine + (y < 0 ? -1 : y / LineHeight(hwnd));
        // Clamps to the existing lines, so a tap below the text lands on the last line.
        line = std::clamp(line, 0, static_cast<int>(lines.size()) - 1);
        pos = PosAtX(dc, st->text, lines[static_cast<size_t>(line)], x - kEditMargin);
    } else {
        // Adds scrollX to turn client x into a distance from the text's start.
        pos = PosAtX(dc, st->text, lines[0], x - kEditMargin + st->scrollX);
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return pos;
}

// The common tail of every caret or text change: scroll to the caret first, then repaint the whole
// box.
void EditChanged(HWND hwnd, EditState* st) {
    KeepCaretVisible(hwnd, st);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Replaces the selection with `in`, as far as the limit allows; false when nothing fitted.
bool ReplaceSelection(HWND hwnd, EditState* st, std::u16string_view in) {
    const int a = std::min(st->anchor, st->caret), b = std::max(st->anchor, st->caret);
    // The length left for insertion once the selection is removed. Example: limit 10, text 8,
    // selection 2 gives room 4. If WM_SETTEXT made the text longer than the limit, room is
    // negative and the max(0, ...) makes take empty.
    const int room = st->limit - (static_cast<int>(st->text.size()) - (b - a));
    std::u16string_view take = in.substr(
        0, static_cast<size_t>(std::max(0, std::min<int>(room, static_cast<int>(in.size())))));
    // Never split a line end.
    if (take.size() < in.size() && !take.empty() && take.back() == u'\r') take.remove_suffix(1);
    // Runs even when take is empty, so Delete and Backspace remove the selection this way.
    st->text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), take);
    // The caret lands after the inserted text and the selection collapses.
    st->anchor = st->caret = a + static_cast<int>(take.size());
    EditChanged(hwnd, st);
    // Notifications go out after the repaint: EN_MAXTEXT if input was cut short, EN_CHANGE only if
    // text was inserted or removed.
    if (take.size() < in.size()) Notify(hwnd, EN_MAXTEXT);
    if (!take.empty() || a != b) Notify(hwnd, EN_CHANGE);
    return !take.empty();
}

// One step left or right, a CR LF pair counting as one.
int StepLeft(const std::u16string& t, int p) {
    // Clamps at 0; a caret just after CR LF steps over both units, so it never rests between them.
    if (p <= 0) return 0;
    if (p >= 2 && t[p - 1] == u'\n' && t[p - 2] == u'\r') return p - 2;
    return p - 1;
}
int StepRight(const std::u16string& t, int p) {
    const int n = static_cast<int>(t.size());
    // Clamps at the end and steps over a whole CR LF pair.
    if (p >= n) return n;
    if (t[p] == u'\r' && p + 1 < n && t[p + 1] == u'\n') return p + 2;
    return p + 1;
}

// Handles WM_KEYDOWN navigation and Delete; typed characters arrive through EditChar. With Shift
// the caret moves alone and the selection grows; without it the anchor follows.
void EditKey(HWND hwnd, EditState* st, UINT vk) {
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool readOnly = (StyleOf(hwnd) & ES_READONLY) != 0;
    const int a = std::min(st->anchor, st->caret), b = std::max(st->anchor, st->caret);
    int caret = st->caret;
    // Multi-line only. Home and End go to the ends of the caret's displayed, wrapped line. Up and
    // Down keep the caret's pixel x and pick the nearest position on the target line. On the first
    // or last line the target equals the line and the caret stays.
    auto lineMove = [&](int delta) {
        HDC dc = GetDC(hwnd);
        HGDIOBJ old = SelectObject(dc, ControlFont(hwnd));
        const std::vector<EditLine> lines = EditLines(hwnd, dc, *st);
        const int line = LineOf(lines, caret);
        const EditLine& cur = lines[static_cast<size_t>(line)];
        const int x = TextWidth(dc, st->text.c_str() + cur.start, caret - cur.start);
        const int target = std::clamp(line + delta, 0, static_cast<int>(lines.size()) - 1);
        int pos = caret;
        if (vk == VK_HOME) {
            pos = cur.start;
        } else if (vk == VK_END) {
            pos = cur.start + cur.length;
        } else if (target != line) {
            pos = PosAtX(dc, st->text, lines[static_cast<size_t>(target)], x);
        }
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
        return pos;
    };
    switch (vk) {
        case VK_LEFT:
            // Without Shift, Left on a selection collapses it to its left edge instead of
            // stepping; Right likewise uses the right edge.
            caret = (!shift && a != b) ? a : StepLeft(st->text, caret);
            break;
        case VK_RIGHT:
            caret = (!shift && a != b) ? b : StepRight(st->text, caret);
            break;
        case VK_HOME:
        case VK_END:
            caret =
                Multi(hwnd) ? lineMove(0) : (vk == VK_HOME ? 0 : static_cast<int>(st->text.size()));
            break;
        case VK_UP:
        case VK_DOWN:
            // Returns before touching state, so single-line boxes ignore Up and Down.
            if (!Multi(hwnd)) return;
            caret = lineMove(vk == VK_UP ? -1 : 1);
            break;
        case VK_DELETE:
            if (readOnly) return;
            // With no selection the next character, a CR LF pair counting as one, is selected and
            // removed by ReplaceSelection; at the text's end nothing happens.
            if (a == b) {
                if (a >= static_cast<int>(st->text.size())) return;
                st->anchor = a;
                st->caret = StepRight(st->text, a);
            }
            ReplaceSelection(hwnd, st, u"");
            return;
        // Other keys change nothing and cause no repaint.
        default:
            return;
    }
    st->caret = caret;
    if (!shift) st->anchor = caret;
    EditChanged(hwnd, st);
}

void EditChar(HWND hwnd, EditState* st, WCHAR ch) {
    if (StyleOf(hwnd) & ES_READONLY) return;
    // Backspace (0x08): with no selection, selects one step left and deletes it; at position 0
    // nothing happens.
    if (ch == 0x08) {
        if (st->anchor == st->caret) {
            if (st->caret == 0) return;
            st->anchor = StepLeft(st->text, st->caret);
        }
        ReplaceSelection(hwnd, st, u"");
        return;
    }
    if (ch == u'\r' || ch == u'\n') {
        // Single-line boxes drop Enter. With room for one unit, take is "\r", the trailing CR is
        // dropped, and nothing is inserted.
        if (Multi(hwnd)) ReplaceSelection(hwnd, st, u"\r\n");
        return;
    }
    if (ch < 0x20 || ch == 0x7F) return;  // control characters type nothing
    // Each call inserts one UTF-16 unit.
    const char16_t one[1] = {ch};
    ReplaceSelection(hwnd, st, std::u16string_view(one, 1));
}

// Clears to white, then draws each visible line, the selection in white on black, and a 1-pixel
// caret. The selection shows while focused, or always with ES_NOHIDESEL.
void PaintEdit(HWND hwnd, HDC dc, EditState* st) {
    RECT r;
    GetClientRect(hwnd, &r);
    FillColor(dc, r, kWhite);
    HGDIOBJ old = SelectObject(dc, ControlFont(hwnd));
    SetBkMode(dc, TRANSPARENT);
    const bool focused = GetFocus() == hwnd;
    const bool showSel = focused || (StyleOf(hwnd) & ES_NOHIDESEL);
    const int a = std::min(st->anchor, st->caret), b = std::max(st->anchor, st->caret);
    const std::vector<EditLine> lines = EditLines(hwnd, dc, *st);
    const int lh = LineHeight(hwnd);
    const bool multi = Multi(hwnd);
    const int first = multi ? st->firstLine : 0;
    // Single-line text is centred vertically; multi-line starts at the top.
    const int top0 = multi ? 0 : (r.bottom - lh) / 2;
    const COLORREF textColor = (StyleOf(hwnd) & WS_DISABLED) ? kGrey : kBlack;
    for (int k = first; k < static_cast<int>(lines.size()); ++k) {
        const int y = top0 + (k - first) * lh;
        // Stops at the first line starting below the client area.
        if (y >= r.bottom) break;
        const EditLine& line = lines[static_cast<size_t>(k)];
        const int x0 = kEditMargin - (multi ? 0 : st->scrollX);
        const char16_t* s = st->text.c_str() + line.start;
        SetTextColor(dc, textColor);
        // Draws the whole line first, then overdraws the selected part. Both passes measure from
        // the line start, so the inverted text lines up with the first.
        ExtTextOutW(dc, x0, y, 0, nullptr, s, static_cast<UINT>(line.length), nullptr);
        // Clips the selection to this line; line breaks belong to no line and are never
        // highlighted.
        const int sa = std::max(a, line.start), sb = std::min(b, line.start + line.length);
        if (showSel && sa < sb) {
            const int xa = x0 + TextWidth(dc, s, sa - line.start);
            const int xb = x0 + TextWidth(dc, s, sb - line.start);
            RECT sel{xa, y, xb, y + lh};
            FillColor(dc, sel, kBlack);
            SetTextColor(dc, kWhite);
            ExtTextOutW(dc, xa, y, 0, nullptr, st->text.c_str() + sa, static_cast<UINT>(sb - sa),
                        nullptr);
        }
        // The caret is drawn only with focus and no selection, on the line LineOf picks, so at a
        // soft wrap it shows at the next line's start.
        if (focused && a == b && k == LineOf(lines, st->caret)) {
            const int xc = x0 + TextWidth(dc, s, st->caret - line.start);
            RECT caret{xc, y, xc + 1, y + lh};
            FillColor(dc, caret, kBlack);
        }
    }
    SelectObject(dc, old);
}

// The font and the text.
LRESULT EditTextMessage(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SETFONT:
            st->font = reinterpret_cast<HFONT>(wParam);
            KeepCaretVisible(hwnd, st);
            // Redraws only when lParam asks; the scroll is always recomputed for the new font.
            if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(st->font);
        case WM_SETTEXT:
            // Setting the text is not typing: the limit does not apply.
            st->text = FromW(reinterpret_cast<LPCWSTR>(lParam));
            // The caret and scroll go back to the start and no EN_CHANGE is sent.
            st->anchor = st->caret = 0;
            st->scrollX = 0;
            st->firstLine = 0;
            InvalidateRect(hwnd, nullptr, TRUE);
            return TRUE;
        case WM_GETTEXT: {
            auto* buf = reinterpret_cast<LPWSTR>(lParam);
            const int cap = static_cast<int>(wParam);
            // cap counts the terminator: at most cap-1 units are copied and the count without the
            // terminator is returned. Example: cap 4 with "hello" writes "hel", 0 and returns 3. A
            // null buffer or cap <= 0 writes nothing and returns 0.
            if (!buf || cap <= 0) return 0;
            const int n = std::min<int>(cap - 1, static_cast<int>(st->text.size()));
            std::copy_n(st->text.data(), n, buf);
            buf[n] = 0;
            return n;
        }
        case WM_GETTEXTLENGTH:
            // Counts UTF-16 units, so each CR LF counts as two.
            return static_cast<LRESULT>(st->text.size());
        default:
            return 0;
    }
}

// The EM_ messages: the limit, the selection and its replacement, the lines.
LRESULT EditSelectionMessage(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case EM_LIMITTEXT:
            // 0 means the largest limit and bigger values are capped. Text already longer is kept;
            // only later insertions are limited.
            st->limit =
                wParam == 0 ? 0x7FFFFFFE : static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE));
            return 0;
        case EM_GETLIMITTEXT:
            return st->limit;
        case EM_SETSEL: {
            const int n = static_cast<int>(st->text.size());
            // wParam is read as signed so that -1 arrives as -1 on 64-bit builds.
            const int s = static_cast<int>(static_cast<intptr_t>(wParam));
            const int e = static_cast<int>(lParam);
            if (s < 0) {
                st->anchor = st->caret;  // no selection
            } else {
                // Sets anchor = s and caret = e unordered, so EM_SETSEL(5, 2) puts the caret at 2.
                // Negative e selects to the end, so (0, -1) selects all; both clamp to the length.
                st->anchor = std::min(s, n);
                st->caret = e < 0 ? n : std::min(e, n);
            }
            EditChanged(hwnd, st);
            return 0;
        }
        case EM_GETSEL: {
            const DWORD a = static_cast<DWORD>(std::min(st->anchor, st->caret));
            const DWORD b = static_cast<DWORD>(std::max(st->anchor, st->caret));
            if (wParam) *reinterpret_cast<DWORD*>(wParam) = a;
            if (lParam) *reinterpret_cast<DWORD*>(lParam) = b;
            // The packed return keeps only the low 16 bits of each bound; the optional DWORD
            // pointers receive the full values.
            return MAKELONG(static_cast<WORD>(a), static_cast<WORD>(b));
        }
        case EM_REPLACESEL:
            // Goes through the same path as typing: it obeys the limit and sends EN_MAXTEXT and
            // EN_CHANGE. wParam is not read.
            ReplaceSelection(hwnd, st, FromW(reinterpret_cast<LPCWSTR>(lParam)));
            return 0;
        case EM_GETLINECOUNT:
        case EM_GETFIRSTVISIBLELINE: {
            // Single-line boxes always report 0. The line count rewraps at the current client
            // width, and a single-line box gives 1.
            if (msg == EM_GETFIRSTVISIBLELINE) return Multi(hwnd) ? st->firstLine : 0;
            HDC dc = GetDC(hwnd);
            HGDIOBJ old = SelectObject(dc, ControlFont(hwnd));
            const size_t n = EditLines(hwnd, dc, *st).size();
            SelectObject(dc, old);
            ReleaseDC(hwnd, dc);
            return static_cast<LRESULT>(n);
        }
        default:
            return 0;
    }
}

// A tap places the caret (Shift+tap extends the selection); dragging selects.
void EditPen(HWND hwnd, EditState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_LBUTTONDOWN: {
            // Takes focus first; its WM_SETFOCUS repaints so the caret shows.
            SetFocus(hwnd);
            // Coordinates are read as signed shorts so points left of or above the box come out
            // negative.
            const int pos = HitTest(hwnd, st, static_cast<short>(LOWORD(lParam)),
                                    static_cast<short>(HIWORD(lParam)));
            st->caret = pos;
            // Shift+tap keeps the anchor and extends the selection to the tap.
            if (!(wParam & MK_SHIFT)) st->anchor = pos;
            st->dragging = true;
            // Captures the pen so later moves and the release reach this box while dragging.
            SetCapture(hwnd);
            EditChanged(hwnd, st);
            return;
        }
        case WM_MOUSEMOVE:
            if (st->dragging) {
                st->caret = HitTest(hwnd, st, static_cast<short>(LOWORD(lParam)),
                                    static_cast<short>(HIWORD(lParam)));
                EditChanged(hwnd, st);
            }
            return;
        case WM_LBUTTONUP:
            if (st->dragging) {
                st->dragging = false;
                // Releases capture only if this box still holds it.
                if (GetCapture() == hwnd) ReleaseCapture();
            }
            return;
        default:
            break;
    }
}

}  // namespace

LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* st = StateOf<EditState>(hwnd);
    // Before WM_CREATE and after WM_NCDESTROY there is no state, so messages get default handling.
    if (!st && msg != WM_CREATE) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_CREATE: {
            st = new EditState;
            SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(st));
            // The creation text is taken as is, without the limit.
            st->text = FromW(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpszName);
            return 0;
        }
        case WM_NCDESTROY:
            delete st;
            // Clearing the slot sends any later message down the default path.
            SetWindowLongPtrW(hwnd, 0, 0);
            return 0;
        case WM_SETFONT:
        case WM_GETFONT:
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
            return EditTextMessage(hwnd, st, msg, wParam, lParam);
        case WM_GETDLGCODE:
            // Asks dialogs to pass characters and arrows; multi-line boxes ask for all keys, so
            // Enter reaches them.
            return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS |
                   (Multi(hwnd) ? DLGC_WANTALLKEYS : 0);
        case EM_LIMITTEXT:
        case EM_GETLIMITTEXT:
        case EM_SETSEL:
        case EM_GETSEL:
        case EM_REPLACESEL:
        case EM_GETLINECOUNT:
        case EM_GETFIRSTVISIBLELINE:
            return EditSelectionMessage(hwnd, st, msg, wParam, lParam);
        case WM_SIZE:
            // A new size changes the wrap and visible width, so the scroll is redone; repainting
            // is left to invalidation from elsewhere.
            KeepCaretVisible(hwnd, st);
            return 0;
        case WM_SETFOCUS:
            // Both focus changes repaint, so the caret and a hidden selection appear or vanish.
            InvalidateRect(hwnd, nullptr, TRUE);
            Notify(hwnd, EN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            InvalidateRect(hwnd, nullptr, TRUE);
            Notify(hwnd, EN_KILLFOCUS);
            return 0;
        case WM_KEYDOWN:
            EditKey(hwnd, st, static_cast<UINT>(wParam));
            return 0;
        case WM_CHAR:
            EditChar(hwnd, st, static_cast<WCHAR>(wParam));
            return 0;
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            EditPen(hwnd, st, msg, wParam, lParam);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            PaintEdit(hwnd, dc, st);
            EndPaint(hwnd, &ps);
            return 0;
        }
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace velin::platform

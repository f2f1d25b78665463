// The controls: STATIC (text and bitmap), BUTTON (push, owner-drawn, automatic check box),
// EDIT (single-line and multi-line, edit.cpp) and LISTBOX (listbox.cpp). Each is a window class
// with its own procedure, drawn black on white with one-pixel frames; frames of WS_BORDER come from
// the window's non-client area. Each control keeps its state in a record that its window points to.
#include <algorithm>
#include <memory>

#include "platform/controls_internal.h"

namespace velin::platform {

// The parent receives WM_COMMAND with the control's ID in the low word of wParam and the code in
// the high word, and the control's handle in lParam. SendMessageW is synchronous, so the parent
// has handled the notification before Notify returns.
void Notify(HWND hwnd, WORD code) {
    SendMessageW(GetParent(hwnd), WM_COMMAND, MAKELONG(static_cast<WORD>(GetDlgCtrlID(hwnd)), code),
                 reinterpret_cast<LPARAM>(hwnd));
}

// Selects the font into a screen DC, reads its metrics, then puts the DC's previous object back
// before releasing the DC. The record starts zeroed.
TEXTMETRICW MetricsOf(HFONT font) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return tm;
}

// Returns 0 for a handle that LookupWindow does not know, so every style test on such a handle
// reads as not set.
DWORD StyleOf(HWND hwnd) {
    const Window* w = LookupWindow(hwnd);
    return w ? w->style : 0;
}

// Uses the control's own font, or the UI font when it has none. A zero height from the metrics
// becomes 1.
int LineHeight(HWND hwnd) { return std::max<int>(1, MetricsOf(ControlFont(hwnd)).tmHeight); }

namespace {

// ---- STATIC ------------------------------------------------------------------------------------

struct StaticState {
    // Set by WM_SETFONT and returned by WM_GETFONT. While it is null, ControlFont falls back to
    // UiFont.
    HFONT font = nullptr;
    // Drawn at the top-left corner when the style is SS_BITMAP.
    HBITMAP bitmap = nullptr;
    // True only for a bitmap loaded from a "#N" title. An owned bitmap is deleted on WM_NCDESTROY
    // or when STM_SETIMAGE replaces it. A bitmap handed in through STM_SETIMAGE is never deleted
    // here.
    bool ownsBitmap = false;
};

}  // namespace

// The record is read from the window's extra bytes before the switch. It is null before WM_CREATE
// and after WM_NCDESTROY, which is why the handlers test st.
LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* st = StateOf<StaticState>(hwnd);
    switch (msg) {
        case WM_CREATE: {
            st = new StaticState;
            // Slot 0 of the extra bytes is the one LONG_PTR that Register reserves; StateOf reads
            // it back.
            SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(st));
            const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            const std::u16string text = FromW(cs->lpszName);
            // Applies only to an SS_BITMAP control whose title is '#' followed by at least one
            // more character.
            if ((static_cast<DWORD>(cs->style) & SS_TYPEMASK) == SS_BITMAP && text.size() > 1 &&
                text[0] == u'#') {
                // "#N": bitmap resource N, which the control owns; the control takes its size.
                int id = 0;
                // Digits are read up to the first non-digit. For example, "#12x" gives 1, then 12;
                // "#x" gives 0.
                for (size_t i = 1; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
                    id = id * 10 + (text[i] - u'0');
                st->bitmap =
                    LoadBitmapW(cs->hInstance, MAKEINTRESOURCEW(static_cast<uintptr_t>(id)));
                // Ownership is taken only if the load succeeded, so a failed load leaves nothing
                // to delete.
                st->ownsBitmap = st->bitmap != nullptr;
                BITMAP bm{};
                if (st->bitmap && GetObjectW(st->bitmap, sizeof bm, &bm)) {
                    // The window takes the bitmap's width and height; its position and z-order are
                    // kept.
                    SetWindowPos(hwnd, nullptr, 0, 0, bm.bmWidth, bm.bmHeight,
                                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                }
            }
            return 0;
        }
        case WM_NCDESTROY:
            // The record is freed and the slot cleared, so any later message finds a null state.
            if (st && st->ownsBitmap) DeleteObject(st->bitmap);
            delete st;
            SetWindowLongPtrW(hwnd, 0, 0);
            return 0;
        case WM_SETFONT:
            if (st) st->font = reinterpret_cast<HFONT>(wParam);
            // A nonzero lParam asks for an immediate redraw with the new font.
            if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(st ? st->font : nullptr);
        case STM_SETIMAGE: {
            // Only IMAGE_BITMAP is accepted. Any other type returns 0 and changes nothing.
            if (!st || wParam != IMAGE_BITMAP) return 0;
            HBITMAP old = st->bitmap;
            // An owned bitmap is deleted and reported as null, so the caller never receives a
            // deleted handle. A caller-supplied previous bitmap is handed back to its caller.
            // After this the control owns nothing.
            if (st->ownsBitmap) {
                DeleteObject(old);
                old = nullptr;
            }
            st->bitmap = reinterpret_cast<HBITMAP>(lParam);
            st->ownsBitmap = false;
            InvalidateRect(hwnd, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(old);
        }
        case STM_GETIMAGE:
            return reinterpret_cast<LRESULT>(st ? st->bitmap : nullptr);
        case WM_SETTEXT: {
            // Default handling stores the title first, and painting reads the title, so the
            // repaint comes after it.
            const LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_LBUTTONDOWN:
            // With SS_NOTIFY, a press sends notification code 0 to the parent.
            if (StyleOf(hwnd) & SS_NOTIFY) Notify(hwnd, 0);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT r;
            GetClientRect(hwnd, &r);
            const DWORD style = StyleOf(hwnd);
            // The bitmap is copied at its own size and is not stretched. The text and background
            // colours set here are the ones a monochrome bitmap's bits take when copied.
            if ((style & SS_TYPEMASK) == SS_BITMAP) {
                BITMAP bm{};
                if (st && st->bitmap && GetObjectW(st->bitmap, sizeof bm, &bm)) {
                    HDC mem = CreateCompatibleDC(dc);
                    HGDIOBJ old = SelectObject(mem, st->bitmap);
                    SetTextColor(dc, kBlack);
                    SetBkColor(dc, kWhite);
                    BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
                    SelectObject(mem, old);
                    DeleteDC(mem);
                }
            } else {
                // The text is drawn transparently over the class's white background and wrapped at
                // word breaks. SS_NOPREFIX stops '&' from being taken as an underline mark.
                HGDIOBJ old = SelectObject(dc, ControlFont(hwnd));
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, (style & WS_DISABLED) ? kGrey : kBlack);
                UINT format = DT_WORDBREAK;
                if ((style & SS_TYPEMASK) == SS_CENTER) format |= DT_CENTER;
                if ((style & SS_TYPEMASK) == SS_RIGHT) format |= DT_RIGHT;
                if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
                const Window* w = LookupWindow(hwnd);
                DrawTextW(dc, w->title.c_str(), static_cast<int>(w->title.size()), &r, format);
                SelectObject(dc, old);
            }
            EndPaint(hwnd, &ps);
            return 0;
        }
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

namespace {

// ---- BUTTON
// --------------------------------------------------------------------------------------

struct ButtonState {
    // Same role as in StaticState. A null font makes ControlFont fall back to UiFont.
    HFONT font = nullptr;
    // Holds only BST_CHECKED or BST_UNCHECKED: BM_SETCHECK maps any other value to unchecked, and
    // ClickButton toggles between the two.
    UINT check = BST_UNCHECKED;
    bool pushed = false;    // drawn pressed
    bool tracking = false;  // the pen went down on it
};

// An unknown handle has style 0, so it reads as BS_PUSHBUTTON.
DWORD ButtonType(HWND hwnd) { return StyleOf(hwnd) & BS_TYPEMASK; }
// BS_CHECKBOX is drawn and accepts BM_SETCHECK like a check box, but only BS_AUTOCHECKBOX toggles
// itself on a click.
bool IsCheckBox(HWND hwnd) {
    const DWORD t = ButtonType(hwnd);
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX;
}

// Shared by mouse release, the space key and BM_CLICK. The check state is toggled before
// BN_CLICKED is sent, so a parent that asks BM_GETCHECK in its handler sees the new state.
void ClickButton(HWND hwnd) {
    auto* st = StateOf<ButtonState>(hwnd);
    if (!st) return;
    if (ButtonType(hwnd) == BS_AUTOCHECKBOX) {
        st->check = st->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    Notify(hwnd, BN_CLICKED);
}

void PaintButton(HWND hwnd, HDC dc, ButtonState* st) {
    RECT r;
    GetClientRect(hwnd, &r);
    const Window* w = LookupWindow(hwnd);
    const bool focused = GetFocus() == hwnd;
    const bool disabled = (w->style & WS_DISABLED) != 0;
    const DWORD type = ButtonType(hwnd);
    // An owner-drawn button draws nothing itself. The parent paints the whole client rectangle
    // through WM_DRAWITEM, with wParam set to the control's ID and the state flags built from
    // pushed, focus and disabled.
    if (type == BS_OWNERDRAW) {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (st->pushed ? ODS_SELECTED : 0) | (focused ? ODS_FOCUS : 0) |
                        (disabled ? ODS_DISABLED : 0);
        dis.hwndItem = hwnd;
        dis.hDC = dc;
        dis.rcItem = r;
        SendMessageW(GetParent(hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    HGDIOBJ oldFont = SelectObject(dc, ControlFont(hwnd));
    SetBkMode(dc, TRANSPARENT);
    if (IsCheckBox(hwnd)) {
        // An 11-pixel box, centred vertically. For example, a client height of 20 gives top 4 and
        // a box from y 4 to 15.
        const int box = 11;
        const int top = (r.bottom - box) / 2;
        RECT b{0, top, box, top + box};
        FillColor(dc, b, kWhite);
        FrameRect1(dc, b, disabled ? kGrey : kBlack);
        // A pressed check box shows a second frame just inside the first.
        if (st->pushed) {
            RECT inner{b.left + 1, b.top + 1, b.right - 1, b.bottom - 1};
            FrameRect1(dc, inner, kBlack);
        }
        if (st->check == BST_CHECKED) {
            // A tick: down-right from the left, then up to the top-right corner.
            HPEN pen = CreatePen(PS_SOLID, 1, kBlack);
            HGDIOBJ oldPen = SelectObject(dc, pen);
            // The tick is drawn twice, the second stroke one pixel lower, so it is two pixels
            // thick. Its points are (2,top+5), (4,top+7) and (9,top+2).
            for (int dy = 0; dy < 2; ++dy) {
                MoveToEx(dc, b.left + 2, top + 5 + dy, nullptr);
                LineTo(dc, b.left + 4, top + 7 + dy);
                LineTo(dc, b.left + 9, top + 2 + dy);
            }
            SelectObject(dc, oldPen);
            DeleteObject(pen);
        }
        // The label starts 4 pixels right of the box, at x 15.
        RECT text{box + 4, 0, r.right, r.bottom};
        SetTextColor(dc, disabled ? kGrey : kBlack);
        DrawTextW(dc, w->title.c_str(), static_cast<int>(w->title.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        // DT_CALCRECT only measures the label, so the focus frame hugs the text and sits one pixel
        // outside it. For example, height 20 and a text height of 13 give a frame from y 2 to 17.
        if (focused) {
            RECT calc = text;
            DrawTextW(dc, w->title.c_str(), static_cast<int>(w->title.size()), &calc,
                      DT_SINGLELINE | DT_LEFT | DT_CALCRECT);
            const int h = calc.bottom - calc.top;
            RECT f{text.left - 1, (r.bottom - h) / 2 - 1, calc.right + 1,
                   (r.bottom - h) / 2 + h + 1};
            FrameRect1(dc, f, kBlack);
        }
    } else {
        // A pressed push button is inverted: black fill, white text. The inner frame of a focused
        // or default button turns white while pressed so that it still shows against the black.
        FillColor(dc, r, st->pushed ? kBlack : kWhite);
        FrameRect1(dc, r, disabled ? kGrey : kBlack);
        if (focused || type == BS_DEFPUSHBUTTON) {
            RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            FrameRect1(dc, inner, st->pushed ? kWhite : kBlack);
        }
        SetTextColor(dc, st->pushed ? kWhite : (disabled ? kGrey : kBlack));
        RECT text = r;
        DrawTextW(dc, w->title.c_str(), static_cast<int>(w->title.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    }
    SelectObject(dc, oldFont);
}

}  // namespace

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* st = StateOf<ButtonState>(hwnd);
    switch (msg) {
        case WM_CREATE:
            // The record is created here; st, read before the switch, is still null at this point.
            SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(new ButtonState));
            return 0;
        case WM_NCDESTROY:
            delete st;
            SetWindowLongPtrW(hwnd, 0, 0);
            return 0;
        case WM_SETFONT:
            if (st) st->font = reinterpret_cast<HFONT>(wParam);
            if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(st ? st->font : nullptr);
        case WM_SETTEXT: {
            const LRESULT r = DefWindowProcW(hwnd, msg, wParam, lParam);
            InvalidateRect(hwnd, nullptr, TRUE);
            return r;
        }
        case WM_GETDLGCODE:
            // Check boxes report only DLGC_BUTTON, and push buttons also say whether they are the
            // default. None of these codes asks for Tab, Enter or Escape, so IsDialogMessageW
            // keeps handling those keys.
            if (IsCheckBox(hwnd)) return DLGC_BUTTON;
            return DLGC_BUTTON | (ButtonType(hwnd) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON
                                                                       : DLGC_UNDEFPUSHBUTTON);
        case BM_GETCHECK:
            return st ? st->check : 0;
        case BM_SETCHECK:
            // Only check boxes change. Any wParam other than BST_CHECKED counts as unchecked, and
            // the control is redrawn only when the state actually changes.
            if (st && IsCheckBox(hwnd) &&
                st->check != (wParam == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED)) {
                st->check = wParam == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
                InvalidateRect(hwnd, nullptr, TRUE);
            }
            return 0;
        case BM_GETSTATE:
            // Combines the check state with the pushed and focus bits; 0 when there is no record.
            return st ? (st->check | (st->pushed ? BST_PUSHED : 0) |
                         (GetFocus() == hwnd ? BST_FOCUS : 0))
                      : 0;
        case BM_SETSTATE:
            // Changes only the pressed look; it never clicks or notifies.
            if (st && st->pushed != (wParam != 0)) {
                st->pushed = wParam != 0;
                InvalidateRect(hwnd, nullptr, TRUE);
            }
            return 0;
        case BM_CLICK:
            ClickButton(hwnd);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_ENABLE:
            // Focus and enable changes alter the focus frame and the grey drawing, so both
            // repaint. BS_NOTIFY adds focus notifications, but none is sent for WM_ENABLE.
            InvalidateRect(hwnd, nullptr, TRUE);
            if ((StyleOf(hwnd) & BS_NOTIFY) && msg != WM_ENABLE)
                Notify(hwnd, msg == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN:
            if (!st) return 0;
            // The press takes the focus and captures the pointer, so that move and release
            // messages still arrive when the pointer leaves the button.
            SetFocus(hwnd);
            st->tracking = true;
            st->pushed = true;
            SetCapture(hwnd);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_MOUSEMOVE: {
            if (!st || !st->tracking) return 0;
            RECT r;
            GetClientRect(hwnd, &r);
            // Casting through short sign-extends the coordinates, so a point to the left of or
            // above the client area becomes negative and falls outside it.
            const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            const bool inside = PtInRect(&r, p) != 0;
            // While tracking, the pressed look follows the pointer: dragging off the button
            // releases it and dragging back presses it again.
            if (inside != st->pushed) {
                st->pushed = inside;
                InvalidateRect(hwnd, nullptr, TRUE);
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            if (!st || !st->tracking) return 0;
            // Only a release while still pressed, meaning inside the button, counts as a click.
            // The state and capture are reset first, so the parent's BN_CLICKED handler sees an
            // unpressed button.
            st->tracking = false;
            const bool click = st->pushed;
            st->pushed = false;
            if (GetCapture() == hwnd) ReleaseCapture();
            InvalidateRect(hwnd, nullptr, TRUE);
            if (click) ClickButton(hwnd);
            return 0;
        }
        case WM_CHAR:
            // The space key clicks the button through WM_CHAR, not through the key-down message.
            if (wParam == u' ') ClickButton(hwnd);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            // Without a record the paint only validates the update region.
            if (st) PaintButton(hwnd, dc, st);
            EndPaint(hwnd, &ps);
            return 0;
        }
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

namespace {

// Does nothing if the class is already registered, so it can be called repeatedly. The single
// LONG_PTR of extra bytes holds the state pointer, and the white brush erases the background under
// the transparently drawn text.
void Register(const char16_t* name, WNDPROC proc) {
    WNDCLASSW existing;
    if (GetClassInfoW(nullptr, name, &existing)) return;
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = name;
    RegisterClassW(&wc);
}

}  // namespace

// ---- shared helpers --------------------------------------------------------------------------

void RegisterControlClasses() {
    Register(u"STATIC", StaticProc);
    Register(u"BUTTON", ButtonProc);
    Register(u"EDIT", EditProc);
    Register(u"LISTBOX", ListProc);
}

// The font is cached in shared state and recreated whenever it is null or LookupFont no longer
// knows it. The zeroed LOGFONTW asks for the default height, weight and face.
HFONT UiFont() {
    HFONT& font = S().gdi.uiFont;
    if (!font || !LookupFont(font)) {
        LOGFONTW lf{};
        font = CreateFontIndirectW(&lf);
    }
    return font;
}

// Asks the window itself through WM_GETFONT. A null or unknown font falls back to UiFont.
HFONT ControlFont(HWND hwnd) {
    auto f = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    return f && LookupFont(f) ? f : UiFont();
}

// A temporary brush is made for each call and deleted after use.
void FillColor(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH b = CreateSolidBrush(color);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// Fills four one-pixel strips just inside r. For example, {0,0,11,11} covers rows 0 and 10 and
// columns 0 and 10. An empty or inverted rectangle draws nothing.
void FrameRect1(HDC dc, const RECT& r, COLORREF color) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    const RECT edges[4] = {{r.left, r.top, r.right, r.top + 1},
                           {r.left, r.bottom - 1, r.right, r.bottom},
                           {r.left, r.top, r.left + 1, r.bottom},
                           {r.right - 1, r.top, r.right, r.bottom}};
    HBRUSH b = CreateSolidBrush(color);
    for (const RECT& e : edges) FillRect(dc, &e, b);
    DeleteObject(b);
}

// Returns the character after the first '&' that does not start "&&"; lowercase ASCII letters are
// upper-cased so they match virtual-key codes. For example, "Save && &exit" skips the pair and
// returns 'E'. A trailing '&', or a label with no marker, gives 0.
WCHAR AccessKey(std::u16string_view label) {
    for (size_t i = 0; i + 1 < label.size(); ++i) {
        if (label[i] != u'&') continue;
        if (label[i + 1] == u'&') {
            ++i;
            continue;
        }
        WCHAR c = label[i + 1];
        if (c >= u'a' && c <= u'z') c = static_cast<WCHAR>(c - u'a' + u'A');
        return c;
    }
    return 0;
}

}  // namespace velin::platform

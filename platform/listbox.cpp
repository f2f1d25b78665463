// The LISTBOX control: sorted or not, notifying, single selection, with a vertical scroll bar.
#include <algorithm>
#include <memory>

#include "platform/controls_internal.h"

namespace velin::platform {

namespace {

// Per-window list data, created on WM_CREATE and kept in the window's extra slot 0. sel is -1 for
// no selection and is otherwise an index into items. top is the first visible item. tracking is
// true between a pen-down in the list and the matching pen-up.
struct ListState {
    HFONT font = nullptr;
    std::vector<std::u16string> items;
    int sel = -1;
    int top = 0;
    bool tracking = false;
};

int ItemHeight(HWND hwnd) { return LineHeight(hwnd); }

// Counts only whole rows and never returns less than 1. For example, a client height of 50 with
// 12-pixel items gives 4, so a partly visible fifth row is not counted.
int VisibleItems(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return std::max(1, static_cast<int>(r.bottom) / ItemHeight(hwnd));
}

int Count(const ListState* st) { return static_cast<int>(st->items.size()); }

void UpdateListScroll(HWND hwnd, ListState* st) {
    const int visible = VisibleItems(hwnd);
    // Keeps top in range so that the last page is full. With 10 items and 4 visible, top stays
    // within 0..6. With fewer items than rows, top is 0.
    st->top = std::clamp(st->top, 0, std::max(0, Count(st) - visible));
    if (StyleOf(hwnd) & WS_VSCROLL) {
        // The range covers the item indexes 0..count-1 and the page is the number of visible rows,
        // so the thumb position equals top.
        SCROLLINFO si{sizeof si,
                      SIF_RANGE | SIF_PAGE | SIF_POS,
                      0,
                      std::max(0, Count(st) - 1),
                      static_cast<UINT>(visible),
                      st->top,
                      0};
        SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    }
    // Every change to the items, the top or the size goes through here, so the whole control is
    // repainted each time.
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Scrolls by the smallest amount that brings index into view. For example, with top 2 and 4 rows
// visible, index 7 sets top to 4, so rows 4..7 show.
void ShowItem(HWND hwnd, ListState* st, int index) {
    const int visible = VisibleItems(hwnd);
    if (index < st->top) st->top = index;
    if (index >= st->top + visible) st->top = index - visible + 1;
    UpdateListScroll(hwnd, st);
}

// The platform's case-insensitive order.
bool ListLess(const std::u16string& a, const std::u16string& b) { return Lower(a) < Lower(b); }

// Compares only the first prefix.size() characters, case-insensitively. An empty prefix matches
// every item.
bool StartsWithNoCase(const std::u16string& item, const std::u16string& prefix) {
    return item.size() >= prefix.size() && Lower(item.substr(0, prefix.size())) == Lower(prefix);
}

// Finds from the item after `start` (-1: from the first), wrapping round once.
int FindItem(const ListState* st, intptr_t start, const std::u16string& text, bool exact) {
    const int n = Count(st);
    if (n == 0) return static_cast<int>(LB_ERR);
    // A start outside 0..n-1 searches from item 0. Otherwise the search begins just after start
    // and ends on start itself. For example, with n 5 and start 3, the order is 4, 0, 1, 2, 3.
    const int from = (start < 0 || start >= n) ? 0 : static_cast<int>(start) + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (from + k) % n;
        const std::u16string& item = st->items[static_cast<size_t>(i)];
        if (exact ? Lower(item) == Lower(text) : StartsWithNoCase(item, text)) return i;
    }
    return static_cast<int>(LB_ERR);
}

// Used for pen and key selection. Unlike LB_SETCURSEL, it sends LBN_SELCHANGE to the parent, but
// only when the selected index actually changes and the control has LBS_NOTIFY.
void SelectByUser(HWND hwnd, ListState* st, int index) {
    index = std::clamp(index, 0, Count(st) - 1);
    if (Count(st) == 0) return;
    const bool changed = index != st->sel;
    st->sel = index;
    ShowItem(hwnd, st, index);
    if (changed && (StyleOf(hwnd) & LBS_NOTIFY)) Notify(hwnd, LBN_SELCHANGE);
}

void PaintList(HWND hwnd, HDC dc, ListState* st) {
    RECT r;
    GetClientRect(hwnd, &r);
    FillColor(dc, r, kWhite);
    HGDIOBJ old = SelectObject(dc, ControlFont(hwnd));
    SetBkMode(dc, TRANSPARENT);
    const int ih = ItemHeight(hwnd);
    const bool focused = GetFocus() == hwnd;
    // Draws from top down and stops at the first row that would start below the client area. A
    // partly visible last row is still drawn and clipped.
    for (int i = st->top; i < Count(st); ++i) {
        const int y = (i - st->top) * ih;
        if (y >= r.bottom) break;
        RECT row{0, y, r.right, y + ih};
        const bool selected = i == st->sel;
        if (selected) FillColor(dc, row, kBlack);
        SetTextColor(dc, selected ? kWhite : kBlack);
        RECT text{2, y, r.right - 1, y + ih};
        const std::u16string& item = st->items[static_cast<size_t>(i)];
        DrawTextW(dc, item.c_str(), static_cast<int>(item.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        // The white frame over the black selected row appears only while the list has the focus.
        // This is why focus changes repaint the control.
        if (selected && focused) {
            RECT inner{row.left, row.top, row.right, row.bottom};
            FrameRect1(dc, inner, kWhite);
        }
    }
    SelectObject(dc, old);
}

// Adding, removing and reading the items.
LRESULT ListItemsMessage(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
    // For these messages wParam is an item index. It is made signed so that a -1 passed as WPARAM
    // compares as negative.
    const auto index = static_cast<intptr_t>(wParam);
    switch (msg) {
        case LB_ADDSTRING:
        case LB_INSERTSTRING: {
            std::u16string text = FromW(reinterpret_cast<LPCWSTR>(lParam));
            int at;
            // With LBS_SORT, LB_ADDSTRING inserts after every item that ListLess does not order
            // after the text. Items that are equal apart from case therefore keep their order of
            // arrival. LB_INSERTSTRING never sorts.
            if (msg == LB_ADDSTRING && (StyleOf(hwnd) & LBS_SORT)) {
                at = static_cast<int>(
                    std::upper_bound(st->items.begin(), st->items.end(), text, ListLess) -
                    st->items.begin());
            } else if (msg == LB_INSERTSTRING && index >= 0) {
                if (index > Count(st)) return LB_ERR;
                at = static_cast<int>(index);
            } else {
                at = Count(st);
            }
            st->items.insert(st->items.begin() + at, std::move(text));
            // Shifts the selection so that it stays on the same item when something is inserted at
            // or before it.
            if (st->sel >= at) ++st->sel;
            UpdateListScroll(hwnd, st);
            return at;
        }
        case LB_DELETESTRING:
            if (index < 0 || index >= Count(st)) return LB_ERR;
            st->items.erase(st->items.begin() + index);
            // Deleting the selected item leaves no selection. Deleting an earlier item shifts the
            // selection down by one so that it keeps the same item.
            if (st->sel == index)
                st->sel = -1;
            else if (st->sel > index)
                --st->sel;
            UpdateListScroll(hwnd, st);
            // The result is the number of items that remain.
            return Count(st);
        case LB_RESETCONTENT:
            st->items.clear();
            st->sel = -1;
            st->top = 0;
            UpdateListScroll(hwnd, st);
            return 0;
        case LB_GETCOUNT:
            return Count(st);
        case LB_GETTEXT: {
            if (index < 0 || index >= Count(st) || !lParam) return LB_ERR;
            const std::u16string& item = st->items[static_cast<size_t>(index)];
            auto* buf = reinterpret_cast<LPWSTR>(lParam);
            // Copies the whole item and a terminating zero. The caller's buffer must hold
            // LB_GETTEXTLEN plus 1 characters.
            std::copy(item.begin(), item.end(), buf);
            buf[item.size()] = 0;
            return static_cast<LRESULT>(item.size());
        }
        case LB_GETTEXTLEN:
            if (index < 0 || index >= Count(st)) return LB_ERR;
            return static_cast<LRESULT>(st->items[static_cast<size_t>(index)].size());
        default:
            return LB_ERR;
    }
}

// The selection, finding an item and the top item.
LRESULT ListSelectionMessage(HWND hwnd, ListState* st, UINT msg, WPARAM wParam, LPARAM lParam) {
    const auto index = static_cast<intptr_t>(wParam);
    switch (msg) {
        case LB_SETCURSEL:
            // An out-of-range index, including -1, clears the selection and still reports LB_ERR.
            // No LBN_SELCHANGE is sent for this or for a valid index.
            if (index < 0 || index >= Count(st)) {
                st->sel = -1;
                InvalidateRect(hwnd, nullptr, TRUE);
                return LB_ERR;
            }
            st->sel = static_cast<int>(index);
            ShowItem(hwnd, st, st->sel);
            return st->sel;
        case LB_GETCURSEL:
            return st->sel < 0 ? LB_ERR : st->sel;
        case LB_SELECTSTRING:
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT: {
            // wParam is the item the search starts after; -1 searches from the first item.
            // LB_FINDSTRING and LB_SELECTSTRING match a case-insensitive prefix, and
            // LB_FINDSTRINGEXACT matches the whole text case-insensitively.
            const int found = FindItem(st, index, FromW(reinterpret_cast<LPCWSTR>(lParam)),
                                       msg == LB_FINDSTRINGEXACT);
            if (found >= 0 && msg == LB_SELECTSTRING) {
                st->sel = found;
                ShowItem(hwnd, st, found);
            }
            return found;
        }
        case LB_GETTOPINDEX:
            return st->top;
        case LB_SETTOPINDEX:
            // An empty list accepts index 0. UpdateListScroll may then pull a valid index back so
            // that the last page stays full.
            if (index < 0 || index >= std::max(1, Count(st))) return LB_ERR;
            st->top = static_cast<int>(index);
            UpdateListScroll(hwnd, st);
            return 0;
        default:
            return LB_ERR;
    }
}

// The scroll bar moves the top item; the selection stays.
LRESULT ListScroll(HWND hwnd, ListState* st, WPARAM wParam) {
    // Only top is computed here. UpdateListScroll clamps it afterwards, so stepping past either
    // end is harmless. SB_BOTTOM sets top to the count, and the clamp turns that into count minus
    // visible rows.
    const int visible = VisibleItems(hwnd);
    int top = st->top;
    switch (LOWORD(wParam)) {
        case SB_LINEUP:
            --top;
            break;
        case SB_LINEDOWN:
            ++top;
            break;
        case SB_PAGEUP:
            top -= visible;
            break;
        case SB_PAGEDOWN:
            top += visible;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            // The 16-bit thumb position in HIWORD is read as signed.
            top = static_cast<short>(HIWORD(wParam));
            break;
        case SB_TOP:
            top = 0;
            break;
        case SB_BOTTOM:
            top = Count(st);
            break;
        default:
            return 0;
    }
    st->top = top;
    UpdateListScroll(hwnd, st);
    return 0;
}

// A tap selects the item under the pen, and dragging follows it inside the list.
void ListPen(HWND hwnd, ListState* st, UINT msg, LPARAM lParam) {
    switch (msg) {
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE: {
            // Moves are ignored unless the pen went down in this list. The capture keeps moves
            // coming even when the pen is outside the list.
            if (msg == WM_MOUSEMOVE && !st->tracking) return;
            if (msg == WM_LBUTTONDOWN) {
                SetFocus(hwnd);
                st->tracking = true;
                SetCapture(hwnd);
            }
            // The coordinate is read as signed, because under capture the pen can be above the
            // list and y is then negative.
            const int y = static_cast<short>(HIWORD(lParam));
            RECT r;
            GetClientRect(hwnd, &r);
            // A pen-down is always hit-tested. Moves only count while the pen is over the client
            // area, so dragging outside the list leaves the selection where it was and does not
            // scroll.
            if (msg == WM_LBUTTONDOWN || (y >= 0 && y < r.bottom)) {
                // The hit test adds the row under the pen to top. Rows past the last item fall
                // outside 0..count-1 and select nothing.
                const int i = st->top + (y < 0 ? -1 : y / ItemHeight(hwnd));
                if (i >= 0 && i < Count(st)) SelectByUser(hwnd, st, i);
            }
            return;
        }
        case WM_LBUTTONUP:
            if (st->tracking) {
                st->tracking = false;
                if (GetCapture() == hwnd) ReleaseCapture();
            }
            return;
        default:
            break;
    }
}

// The arrows, page keys, Home and End move the selection.
void ListKey(HWND hwnd, ListState* st, WPARAM wParam) {
    const int visible = VisibleItems(hwnd);
    // With no selection, the arrows first select the top visible item instead of moving from it.
    const int cur = st->sel < 0 ? st->top : st->sel;
    switch (wParam) {
        case VK_UP:
            SelectByUser(hwnd, st, st->sel < 0 ? cur : cur - 1);
            break;
        case VK_DOWN:
            SelectByUser(hwnd, st, st->sel < 0 ? cur : cur + 1);
            break;
        case VK_PRIOR:
            // A page key moves one row less than a full page, so one row of the previous view
            // stays in sight. SelectByUser clamps the result to the first or last item.
            SelectByUser(hwnd, st, cur - (visible - 1));
            break;
        case VK_NEXT:
            SelectByUser(hwnd, st, cur + (visible - 1));
            break;
        case VK_HOME:
            SelectByUser(hwnd, st, 0);
            break;
        case VK_END:
            SelectByUser(hwnd, st, Count(st) - 1);
            break;
        default:
            break;
    }
}

}  // namespace

LRESULT ListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The state pointer is null until WM_CREATE and again after WM_NCDESTROY. Messages in those
    // periods go to the default procedure.
    auto* st = StateOf<ListState>(hwnd);
    if (!st && msg != WM_CREATE) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_CREATE:
            st = new ListState;
            SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(st));
            return 0;
        case WM_NCDESTROY:
            delete st;
            // The slot is cleared so that any message after destruction finds no state instead of
            // freed memory.
            SetWindowLongPtrW(hwnd, 0, 0);
            return 0;
        case WM_SETFONT:
            st->font = reinterpret_cast<HFONT>(wParam);
            UpdateListScroll(hwnd, st);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(st->font);
        case WM_SIZE:
            UpdateListScroll(hwnd, st);
            return 0;
        case WM_GETDLGCODE:
            // Asks the dialog manager to pass the arrow keys and characters to the list rather
            // than use them for navigation.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case LB_ADDSTRING:
        case LB_INSERTSTRING:
        case LB_DELETESTRING:
        case LB_RESETCONTENT:
        case LB_GETCOUNT:
        case LB_GETTEXT:
        case LB_GETTEXTLEN:
            return ListItemsMessage(hwnd, st, msg, wParam, lParam);
        case LB_SETCURSEL:
        case LB_GETCURSEL:
        case LB_SELECTSTRING:
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT:
        case LB_GETTOPINDEX:
        case LB_SETTOPINDEX:
            return ListSelectionMessage(hwnd, st, msg, wParam, lParam);
        case WM_VSCROLL:
            return ListScroll(hwnd, st, wParam);
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(hwnd, nullptr, TRUE);
            if (StyleOf(hwnd) & LBS_NOTIFY)
                Notify(hwnd, msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
            ListPen(hwnd, st, msg, lParam);
            return 0;
        case WM_KEYDOWN:
            ListKey(hwnd, st, wParam);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            PaintList(hwnd, dc, st);
            EndPaint(hwnd, &ps);
            return 0;
        }
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace velin::platform

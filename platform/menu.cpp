// Menus: menu records made from the resource text or by code, check marks, and the pop-up
// that shows one over the screen and runs until an item is chosen or it is dismissed.
#include <algorithm>
#include <map>
#include <memory>

#include "platform/dialog_internal.h"

namespace velin::platform {

// One entry of a menu. A separator and a pop-up item both keep id 0, and only a pop-up item has a
// sub-menu.
struct MenuItem {
    UINT id = 0;
    UINT flags = 0;  // MF_CHECKED, MF_GRAYED, MF_SEPARATOR, MF_POPUP
    std::u16string text;
    Menu* sub = nullptr;  // owned by this item
};

struct Menu {
    std::vector<MenuItem> items;
};

namespace {

// Every menu is owned by this map, keyed by its own address. That address is also the HMENU
// handle, and a menu is alive exactly while it is in the map.
std::map<const Menu*, std::shared_ptr<Menu>>& LiveMenus() { return S().menus.live; }

Menu* NewMenu() {
    auto owned = std::make_shared<Menu>();
    Menu* m = owned.get();
    LiveMenus()[m] = std::move(owned);
    return m;
}

Menu* Lookup(HMENU h) {
    Menu* m = reinterpret_cast<Menu*>(h);
    // A handle that is not in the map gives null, so the public functions fail on handles that
    // were already destroyed or never made here.
    return LiveMenus().count(m) ? m : nullptr;
}

HMENU ToHandle(Menu* m) { return reinterpret_cast<HMENU>(m); }

void FreeMenu(Menu* m) {
    // The extracted node holds the last shared owner, so m stays valid while its items are walked
    // and is destroyed only when this function returns. A menu that is not in the map, for example
    // one freed already, is skipped.
    auto owned = LiveMenus().extract(m);  // keeps m alive until its sub-menus are gone
    if (owned.empty()) return;
    for (MenuItem& i : m->items) {
        if (i.sub) FreeMenu(i.sub);
    }
}

// Recursively builds a fresh menu tree from the template, so each call gives a separate tree with
// its own handles.
Menu* Build(const std::vector<MenuTemplateItem>& items) {
    Menu* m = NewMenu();
    for (const MenuTemplateItem& t : items) {
        MenuItem i;
        i.text = t.text;
        if (t.separator) {
            i.flags = MF_SEPARATOR;
        } else if (t.isPopup) {
            i.flags = MF_POPUP;
            i.sub = Build(t.popup);
        } else {
            i.id = t.id;
        }
        m->items.push_back(std::move(i));
    }
    return m;
}

// The item by command (searching sub-menus too) or by position.
MenuItem* FindItem(Menu* m, UINT item, UINT flags) {
    // Lookup failures arrive here as null and give no item.
    if (!m) return nullptr;
    // By position, only the given menu is searched. By command, the items are searched depth
    // first, pop-ups and separators are skipped, and the first item with a matching id wins.
    if (flags & MF_BYPOSITION) return item < m->items.size() ? &m->items[item] : nullptr;
    for (MenuItem& i : m->items) {
        if (!(i.flags & (MF_POPUP | MF_SEPARATOR)) && i.id == item) return &i;
        if (i.sub) {
            if (MenuItem* found = FindItem(i.sub, item, flags)) return found;
        }
    }
    return nullptr;
}

// ---- the pop-up
// ----------------------------------------------------------------------------------

constexpr char16_t kPopupClass[] = u"MenuPopup";
constexpr int kSeparatorHeight = 5;
constexpr int kCheckColumn = 16;
constexpr int kShortcutGap = 16;

// Layout of the open pop-up. rows parallels menu->items one to one, is filled by Measure and is
// used both for painting and for hit tests.
struct Popup {
    Menu* menu = nullptr;
    int hot = -1;  // the highlighted item
    int itemHeight = 16;
    std::vector<RECT> rows;  // client coordinates
};

// Splits "label\bshortcut".
void SplitLabel(const std::u16string& text, std::u16string* label, std::u16string* shortcut) {
    // For example, "Open\bCtrl+O" gives the label "Open" and the shortcut "Ctrl+O". Without a \b
    // the whole text is the label, and the shortcut is empty.
    const size_t cut = text.find(u'\b');
    *label = text.substr(0, cut);
    *shortcut = cut == std::u16string::npos ? std::u16string() : text.substr(cut + 1);
}

// A disabled or grayed item is still drawn, in gray, but it cannot be highlighted by the pen or
// picked by an access key.
bool Selectable(const MenuItem& i) { return !(i.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }

void PaintPopup(HWND hwnd, HDC dc, Popup* p) {
    RECT r;
    GetClientRect(hwnd, &r);
    FillColor(dc, r, RGB(255, 255, 255));
    FrameRect1(dc, r, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, UiFont());
    SetBkMode(dc, TRANSPARENT);
    for (size_t k = 0; k < p->menu->items.size(); ++k) {
        const MenuItem& item = p->menu->items[k];
        const RECT row = p->rows[k];
        if (item.flags & MF_SEPARATOR) {
            const int y = (row.top + row.bottom) / 2;
            FillColor(dc, RECT{row.left + 2, y, row.right - 2, y + 1}, RGB(0, 0, 0));
            continue;
        }
        const bool hot = static_cast<int>(k) == p->hot;
        if (hot) FillColor(dc, row, RGB(0, 0, 0));
        const COLORREF ink =
            hot ? RGB(255, 255, 255) : (Selectable(item) ? RGB(0, 0, 0) : RGB(128, 128, 128));
        SetTextColor(dc, ink);
        // The tick is a 3-pixel stroke going down, followed by a 5-pixel stroke going up. The
        // outer loop draws each stroke twice, one pixel apart vertically, to make it two pixels
        // thick.
        if (item.flags & MF_CHECKED) {
            // A tick in the check column.
            const int cy = (row.top + row.bottom) / 2;
            for (int t = 0; t < 2; ++t) {
                for (int i = 0; i < 3; ++i)
                    FillColor(dc,
                              RECT{row.left + 3 + i, cy - 1 + i + t, row.left + 4 + i, cy + i + t},
                              ink);
                for (int i = 0; i < 5; ++i)
                    FillColor(
                        dc,
                        RECT{row.left + 6 + i, cy + 1 - i + t, row.left + 7 + i, cy + 2 - i + t},
                        ink);
            }
        }
        std::u16string label, shortcut;
        SplitLabel(item.text, &label, &shortcut);
        RECT text{row.left + kCheckColumn, row.top, row.right - 6, row.bottom};
        // The label is drawn with prefix processing, so an ampersand marks the access key. The
        // shortcut is right-aligned in the same rectangle and drawn literally.
        DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        if (!shortcut.empty()) {
            DrawTextW(dc, shortcut.c_str(), static_cast<int>(shortcut.size()), &text,
                      DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
        }
    }
    SelectObject(dc, old);
}

LRESULT PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The Popup is attached only after the window is created, so a paint that comes earlier falls
    // through to the default procedure.
    auto* p = reinterpret_cast<Popup*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_PAINT && p) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintPopup(hwnd, dc, p);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void Measure(Popup* p, int* width, int* height) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, UiFont());
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // Each ordinary row is the font height plus 3 pixels. Separators use the fixed
    // kSeparatorHeight.
    p->itemHeight = tm.tmHeight + 3;
    int labels = 0, shortcuts = 0;
    for (const MenuItem& i : p->menu->items) {
        std::u16string label, shortcut;
        SplitLabel(i.text, &label, &shortcut);
        RECT a{0, 0, 0, 0}, b{0, 0, 0, 0};
        DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &a,
                  DT_SINGLELINE | DT_CALCRECT);
        DrawTextW(dc, shortcut.c_str(), static_cast<int>(shortcut.size()), &b,
                  DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
        // Keeps the widest label and the widest shortcut separately, so every shortcut lines up in
        // one right-hand column.
        labels = std::max(labels, static_cast<int>(a.right));
        shortcuts = std::max(shortcuts, static_cast<int>(b.right));
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    *width = 1 + kCheckColumn + labels + (shortcuts ? kShortcutGap + shortcuts : 0) + 6 + 1;
    // Width is 1 pixel of border, the check column, the widest label, the gap and the widest
    // shortcut (only if any item has a shortcut), a 6-pixel right margin and 1 more pixel of
    // border. Labels of 60 and shortcuts of 40 give 140. Rows start at y 1 inside the top border.
    // Two 16-pixel items around a separator end at 38, so the height is 39.
    int y = 1;
    p->rows.clear();
    for (const MenuItem& i : p->menu->items) {
        const int h = (i.flags & MF_SEPARATOR) ? kSeparatorHeight : p->itemHeight;
        p->rows.push_back(RECT{1, y, *width - 1, y + h});
        y += h;
    }
    *height = y + 1;
}

// Points on the border, outside every row, give -1.
int ItemAt(const Popup* p, POINT client) {
    for (size_t k = 0; k < p->rows.size(); ++k) {
        if (PtInRect(&p->rows[k], client)) return static_cast<int>(k);
    }
    return -1;
}

void SetHot(HWND hwnd, Popup* p, int hot) {
    // Repaints only when the highlight really changes, which keeps pen moves within one row cheap.
    if (p->hot == hot) return;
    p->hot = hot;
    InvalidateRect(hwnd, nullptr, FALSE);
}

// The next selectable item from `from` in direction `step`, wrapping round.
int NextSelectable(const Popup* p, int from, int step) {
    // The double modulo keeps the index in range when stepping backwards. For example, with n 4,
    // from 0 and step -1, the first candidate is 3. The result is -1 when no item can be selected.
    const int n = static_cast<int>(p->menu->items.size());
    for (int k = 1; k <= n; ++k) {
        const int i = ((from + step * k) % n + n) % n;
        if (Selectable(p->menu->items[static_cast<size_t>(i)])) return i;
    }
    return -1;
}

// The state of an open pop-up's loop.
struct PopupTrack {
    // The loop in TrackPopupMenuEx runs while open is true. penStartedInside decides whether later
    // moves and pen-ups can highlight or pick an item.
    int chosen = 0;  // the command picked, 0 for none
    bool open = true;
    bool penDown = false;
    bool penStartedInside = false;
};

// Escape and Alt close the menu, the arrows move the highlight, Enter picks the highlighted
// item and an access key picks its item.
void PopupKey(HWND popup, Popup* p, UINT vk, PopupTrack* t) {
    Menu* m = p->menu;
    if (vk == VK_ESCAPE || vk == VK_MENU) {
        t->open = false;
    } else if (vk == VK_UP || vk == VK_DOWN) {
        // With nothing highlighted, Up starts the search from 0 going backwards, so it lands on
        // the last selectable item, and Down starts from -1, so it lands on the first.
        const int from = p->hot < 0 ? (vk == VK_UP ? 0 : -1) : p->hot;
        SetHot(popup, p, NextSelectable(p, from, vk == VK_UP ? -1 : 1));
    } else if (vk == VK_RETURN) {
        if (p->hot >= 0) {
            t->chosen = static_cast<int>(m->items[static_cast<size_t>(p->hot)].id);
            t->open = false;
        }
    } else if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
        // Only items without a sub-menu can be picked by an access key, and the first item whose
        // key matches wins.
        for (const MenuItem& i : m->items) {
            std::u16string label, shortcut;
            SplitLabel(i.text, &label, &shortcut);
            if (Selectable(i) && !i.sub && AccessKey(label) == static_cast<WCHAR>(vk)) {
                t->chosen = static_cast<int>(i.id);
                t->open = false;
                break;
            }
        }
    }
}

// A tap outside dismisses the menu; a pen that went down inside highlights the item under it
// and picks it when lifted there.
void PopupPen(HWND popup, Popup* p, const MSG& msg, PopupTrack* t) {
    Menu* m = p->menu;
    RECT screen;
    GetWindowRect(popup, &screen);
    const bool inside = PtInRect(&screen, msg.pt) != 0;
    POINT client = msg.pt;
    ScreenToClient(popup, &client);
    // A pen-down outside the window closes the menu with no command chosen.
    if (msg.message == WM_LBUTTONDOWN) {
        t->penDown = true;
        t->penStartedInside = inside;
        if (!inside)
            t->open = false;
        else
            SetHot(popup, p, ItemAt(p, client));
    } else if (t->penDown && t->penStartedInside) {
        const int at = inside ? ItemAt(p, client) : -1;
        const int hot = at >= 0 && Selectable(m->items[static_cast<size_t>(at)]) ? at : -1;
        SetHot(popup, p, hot);
        if (msg.message == WM_LBUTTONUP) {
            t->penDown = false;
            if (hot >= 0) {
                t->chosen = static_cast<int>(m->items[static_cast<size_t>(hot)].id);
                t->open = false;
            }
        }
    }
}

}  // namespace

std::u16string MenuItemText(HMENU menu, int position) {
    Menu* m = Lookup(menu);
    // An unknown handle or a bad position gives an empty string.
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return {};
    return m->items[static_cast<size_t>(position)].text;
}

}  // namespace velin::platform

using namespace velin::platform;

HMENU LoadMenuW(HINSTANCE, LPCWSTR name) {
    // Only integer resource ids are supported; a name string gives no menu. Each load makes a new
    // tree, which the caller frees with DestroyMenu.
    if (!IS_INTRESOURCE(name)) return nullptr;
    const auto* t = FindMenuTemplate(static_cast<int>(reinterpret_cast<uintptr_t>(name)));
    return t ? ToHandle(Build(*t)) : nullptr;
}

BOOL DestroyMenu(HMENU menu) {
    Menu* m = Lookup(menu);
    if (!m) return FALSE;
    // Sub-menus are freed with the menu, so handles obtained from GetSubMenu stop being valid too.
    FreeMenu(m);
    return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = Lookup(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
    // An item with no sub-menu gives a null handle.
    return ToHandle(m->items[static_cast<size_t>(position)].sub);
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = Lookup(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = Lookup(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return 0xFFFFFFFF;
    const MenuItem& i = m->items[static_cast<size_t>(position)];
    // A pop-up item, or a position out of range, reports 0xFFFFFFFF. A separator reports its id,
    // 0.
    return (i.flags & MF_POPUP) ? 0xFFFFFFFF : i.id;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* i = FindItem(Lookup(menu), item, flags);
    if (!i) return 0xFFFFFFFF;
    const DWORD previous = i->flags & MF_CHECKED;
    // Only the MF_CHECKED bit changes, and the item's other flags are kept. The return value is
    // the previous check bit, or 0xFFFFFFFF if the item was not found.
    i->flags = (i->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    MenuItem* i = FindItem(Lookup(menu), item, flags);
    return i ? i->flags : 0xFFFFFFFF;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const void*) {
    Menu* m = Lookup(menu);
    if (!m || m->items.empty()) return FALSE;
    WNDCLASSW existing;
    // The window class is registered on first use and then reused.
    if (!GetClassInfoW(nullptr, kPopupClass, &existing)) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = PopupProc;
        wc.lpszClassName = kPopupClass;
        RegisterClassW(&wc);
    }
    // WM_INITMENUPOPUP is sent before measuring, so the owner can change texts or check marks and
    // the pop-up is sized to the result.
    if (owner) SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    Popup p;
    p.menu = m;
    int width = 0, height = 0;
    Measure(&p, &width, &height);
    const int screenW = S().screen.width, screenH = S().screen.height;
    // With TPM_BOTTOMALIGN, y is the bottom edge. The pop-up is then kept on the screen, and one
    // that is wider or taller than the screen is pinned to the left or top edge.
    if (flags & TPM_BOTTOMALIGN) y -= height;
    x = std::clamp(x, 0, std::max(0, screenW - width));
    y = std::clamp(y, 0, std::max(0, screenH - height));
    // Created with no activation and shown with SW_SHOWNA, so the keyboard focus stays with the
    // owner while the loop reads the keys itself.
    HWND popup = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPopupClass, u"", WS_POPUP, x, y,
                                 width, height, owner, nullptr, nullptr, nullptr);
    if (!popup) return FALSE;
    // p lives on this stack frame. The window is destroyed before the function returns, so the
    // stored pointer does not outlive it.
    SetWindowLongPtrW(popup, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&p));
    ShowWindow(popup, SW_SHOWNA);
    // Every pen action comes to the pop-up while it is open, so that a tap elsewhere closes it.
    SetCapture(popup);
    PopupTrack track;
    while (track.open && IsWindow(popup)) {
        MSG msg;
        // When no further message can arrive, the loop ends with whatever has been chosen so far.
        if (!NextModalMessage(&msg)) break;
        switch (msg.message) {
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                PopupKey(popup, &p, static_cast<UINT>(msg.wParam), &track);
                continue;
            case WM_KEYUP:
            case WM_SYSKEYUP:
            case WM_CHAR:
            case WM_SYSCHAR:
                continue;  // keys belong to the menu while it is open
            case WM_LBUTTONDOWN:
            case WM_MOUSEMOVE:
            case WM_LBUTTONUP:
                PopupPen(popup, &p, msg, &track);
                continue;
            default:
                break;
        }
        // Every other message, such as a paint, is processed normally while the menu is open.
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    const int chosen = track.chosen;
    if (GetCapture() == popup) ReleaseCapture();
    if (IsWindow(popup)) DestroyWindow(popup);
    // With TPM_RETURNCMD the command id is returned and no WM_COMMAND is posted. Otherwise a
    // chosen command is posted to the owner, with the id in wParam and 0 in lParam.
    if (flags & TPM_RETURNCMD) return chosen;
    if (chosen && owner && !(flags & TPM_NONOTIFY))
        PostMessageW(owner, WM_COMMAND, static_cast<WPARAM>(chosen), 0);
    return chosen ? TRUE : FALSE;
}

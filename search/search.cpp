#include "search/search.h"

#include <cstring>

#include "textview/text_routines.h"

namespace {

// The reader's side, lent for the length of RunSearchDialog.
const SearchHost* g_host = nullptr;

size_t SearchTextLength() { return strnlen(g_host->text, kSearchTextSize); }

bool MatchCaseSet() { return (*g_host->flags & g_host->matchCaseFlag) != 0; }

void CloseSearchDialog(HWND dialog, INT_PTR code) {
    EndDialog(dialog, code);
    // The input panel goes down whether or not the switch let it come up.
    SHSipPreference(g_host->mainWindow, SIP_FORCEDOWN);
    SipShowIM(0);
    SHFullScreen(g_host->mainWindow, SHFS_HIDESIPBUTTON);
}

void OnSearchOk(HWND dialog) {
    if (SendDlgItemMessageW(dialog, kMatchCaseBoxId, BM_GETCHECK, 0, 0) == BST_CHECKED) {
        *g_host->flags |= g_host->matchCaseFlag;
    } else {
        *g_host->flags &= ~g_host->matchCaseFlag;
    }
    char16_t wide[kSearchTextSize] = {};
    const UINT count = GetDlgItemTextW(dialog, kSearchEditId, wide, kSearchTextSize);
    // The book's text is 8-bit: a character beyond U+00FF keeps its low 8 bits.
    char* text = g_host->text;
    size_t n = 0;
    for (; n < count && n < kSearchTextChars && wide[n] != 0; ++n) {
        text[n] = static_cast<char>(wide[n] & 0xFF);
    }
    text[n] = '\0';
    if (text[0] != '\0' && g_host->findNext && g_host->findNext(dialog) == 0) {
        SendDlgItemMessageW(dialog, kSearchEditId, EM_SETSEL, 0, -1);
        return;
    }
    CloseSearchDialog(dialog, IDOK);
}

}  // namespace

INT_PTR SearchDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    if (!g_host) return 0;
    switch (msg) {
        case WM_INITDIALOG: {
            SendDlgItemMessageW(dialog, kSearchEditId, EM_LIMITTEXT, kSearchTextChars, 0);
            WideText text = WidenText(g_host->text, SearchTextLength());
            if (text) SetDlgItemTextW(dialog, kSearchEditId, text.get());
            SendDlgItemMessageW(dialog, kMatchCaseBoxId, BM_SETCHECK,
                                MatchCaseSet() ? BST_CHECKED : BST_UNCHECKED, 0);
            return 1;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) != 0) {
                if (g_host->allowSip) SHFullScreen(g_host->mainWindow, SHFS_SHOWSIPBUTTON);
                if (LOWORD(wParam) == WA_ACTIVE && g_host->fullScreen && g_host->taskBar) {
                    ShowWindow(g_host->taskBar, SW_HIDE);
                }
            }
            return 0;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                    OnSearchOk(dialog);
                    return 1;
                case IDCANCEL:
                    CloseSearchDialog(dialog, IDCANCEL);
                    return 1;
                default:
                    return 0;
            }
        default:
            return 0;
    }
}

void RunSearchDialog(HINSTANCE instance, HWND owner, const SearchHost& host) {
    const SearchHost* outer = g_host;
    g_host = &host;
    DialogBoxParamW(instance, MAKEINTRESOURCEW(kSearchDialogId), owner, SearchDialogProc, 0);
    g_host = outer;
}

// The "Choose Font" dialog.
#include "textview/font_dialog.h"

#include <cstdio>
#include <cstring>

// Runs a modal dialog that picks a font face and size for a FontSpec, with a live preview.
// RunFontDialog stores the host and passes the spec to the dialog procedure. WM_INITDIALOG
// enumerates the font families into a linked list of block-allocated entries and fills both list
// boxes. Each list change rebuilds the preview font, and OK copies the choice into the spec. This
// module-wide state carries the name list, the spec, the preview LOGFONT and its font from one
// message to the next.
FontDialogState g_fontDialog;

namespace {

// Set only while RunFontDialog is inside the modal loop; the messages read it for the set-up
// callback and the full-screen task bar.
const FontDialogHost* g_host = nullptr;

constexpr int kStandardSizes[] = {10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 52, 72};

void AddSizeText(HWND list, int size) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", size);
    // The zeroed wide buffer keeps its terminator, since only the formatted characters are widened
    // over it.
    char16_t wide[16] = {};
    for (int i = 0; text[i]; ++i) wide[i] = static_cast<char16_t>(text[i]);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide));
}

void SelectSizeText(HWND list, int size) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", size);
    char16_t wide[16] = {};
    for (int i = 0; text[i]; ++i) wide[i] = static_cast<char16_t>(text[i]);
    // A wParam of -1 searches the whole list from its start, matching a prefix of each item's
    // text.
    SendMessageW(list, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(wide));
}

void PlaceControls(HWND dialog, int w, int h) {
    // W and H are the client area less a 7-pixel margin on each side; d and f split them at two
    // thirds. For a 314 x 214 client: W 300, H 200, d 200, f 133, so the family list is 193 x 126
    // at (7,7), the size list 100 x 74 at (207,59) and the preview 300 x 67 at (7,133).
    const int W = w - 14;
    const int H = h - 14;
    const int d = 2 * W / 3;
    const int f = 2 * H / 3;
    MoveWindow(GetDlgItem(dialog, kFontFamilyList), 7, 7, d - 7, f - 7, TRUE);
    MoveWindow(GetDlgItem(dialog, kFontSizeList), d + 7, 59, W - d, f - 59, TRUE);
    MoveWindow(GetDlgItem(dialog, kFontPreview), 7, f, W, H - f, TRUE);
}

}  // namespace

void ResetFontNames() {
    // Zeroes every field, previewFont and the preview LOGFONT included; the tail then points at
    // the head, so the first appended entry becomes names.
    g_fontDialog = FontDialogState{};
    g_fontDialog.tail = &g_fontDialog.names;
}

void FreeFontNames() {
    // Entries of one block are consecutive in the list, so a block is freed only once the walk
    // has reached the mark of the next one (or the end).
    void* block = nullptr;
    for (FontNameEntry* e = g_fontDialog.names; e;) {
        FontNameEntry* next = e->next;
        // A block's first entry has the block's own address (OnFontFamily marks it), so that
        // entry's pointer is what free() takes.
        if (e->blockStart) {
            std::free(block);
            block = e;
        }
        e = next;
    }
    std::free(block);
    // The preview font is not the list's: it outlives the list until the dialog is destroyed.
    HFONT preview = g_fontDialog.previewFont;
    FontSpec* spec = g_fontDialog.spec;
    // Clearing names makes a second call free nothing, so RunFontDialog can free again after OK or
    // Cancel already did.
    ResetFontNames();
    g_fontDialog.previewFont = preview;
    g_fontDialog.spec = spec;
}

// EnumFontFamiliesW callback: appends one face name per family in enumeration order; 1 asks for
// the next family, 0 stops the enumeration.
int OnFontFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM) {
    if (g_fontDialog.leftInBlock == 0) {
        auto* block =
            static_cast<FontNameEntry*>(AllocBytes(sizeof(FontNameEntry) * kFontNamesPerBlock));
        if (!block) return 0;  // the list keeps the families enumerated so far
        // Zeroing leaves blockStart 0 on every later entry, so only the first marks the block.
        std::memset(block, 0, sizeof(FontNameEntry) * kFontNamesPerBlock);
        block->blockStart = 1;
        g_fontDialog.nextFree = block;
        g_fontDialog.leftInBlock = kFontNamesPerBlock;
    }
    FontNameEntry* entry = g_fontDialog.nextFree++;
    --g_fontDialog.leftInBlock;
    std::memcpy(entry->faceName, font->lfFaceName, sizeof entry->faceName);
    entry->faceName[31] = 0;
    *g_fontDialog.tail = entry;
    g_fontDialog.tail = &entry->next;
    return 1;
}

void SetPreviewText(HWND dialog, int letterBase) {
    char16_t text[kPreviewLetters + 1];
    for (int i = 0; i < kPreviewLetters; ++i) text[i] = static_cast<char16_t>(letterBase + i);
    text[kPreviewLetters] = 0;
    SetDlgItemTextW(dialog, kFontPreview, text);
}

void InitFontDialog(HWND dialog, FontSpec* spec) {
    HWND parent = GetParent(dialog);
    HDC dc = GetDC(parent);
    if (g_host && g_host->setUpDialog) g_host->setUpDialog(dialog, 30);
    ResetFontNames();
    g_fontDialog.spec = spec;
    if (spec->letterBase == 0) spec->letterBase = 97;
    SetPreviewText(dialog, spec->letterBase);
    if (!g_fontDialog.names) EnumFontFamiliesW(dc, nullptr, OnFontFamily, 0);
    ReleaseDC(parent, dc);

    HWND families = GetDlgItem(dialog, kFontFamilyList);
    SendMessageW(families, LB_RESETCONTENT, 0, 0);
    for (FontNameEntry* e = g_fontDialog.names; e; e = e->next) {
        SendMessageW(families, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e->faceName));
    }
    // Only the stored face itself is chosen: a prefix search would take the first family for
    // an empty name, and OK would then change a face the user never picked.
    if (spec->faceName[0] != 0) {
        const LRESULT stored = SendMessageW(families, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(spec->faceName));
        if (stored >= 0) SendMessageW(families, LB_SETCURSEL, static_cast<WPARAM>(stored), 0);
    }

    HWND sizes = GetDlgItem(dialog, kFontSizeList);
    SendMessageW(sizes, LB_RESETCONTENT, 0, 0);
    // A stored size below 10, negative heights included, is not among the standard sizes, so it is
    // listed in front of them to be selectable.
    if (spec->size != 0 && spec->size < 10) AddSizeText(sizes, spec->size);
    for (int size : kStandardSizes) AddSizeText(sizes, size);
    if (spec->size != 0) SelectSizeText(sizes, spec->size);
    SetFocus(families);
}

void ApplyFontChoice(HWND dialog, int mode) {
    // The preview LOGFONT persists between calls: a list with no selection keeps what an earlier
    // call read, which starts zeroed.
    LOGFONTW& preview = g_fontDialog.preview;
    HWND families = GetDlgItem(dialog, kFontFamilyList);
    const LRESULT family = SendMessageW(families, LB_GETCURSEL, 0, 0);
    if (family >= 0 && SendMessageW(families, LB_GETTEXTLEN, family, 0) < LF_FACESIZE) {
        SendMessageW(families, LB_GETTEXT, family, reinterpret_cast<LPARAM>(preview.lfFaceName));
    }
    HWND sizes = GetDlgItem(dialog, kFontSizeList);
    const LRESULT size = SendMessageW(sizes, LB_GETCURSEL, 0, 0);
    // Size texts shorter than 8 units are parsed as decimal with an optional minus sign: "14"
    // gives 1*10+4 = 14.
    if (size >= 0 && SendMessageW(sizes, LB_GETTEXTLEN, size, 0) < 8) {
        char16_t text[8] = {};
        SendMessageW(sizes, LB_GETTEXT, size, reinterpret_cast<LPARAM>(text));
        // A stored size below 10 may be negative (a character height): its sign is read too,
        // or "-5" would come back as -25.
        const bool negative = text[0] == u'-';
        LONG value = 0;
        for (int i = negative ? 1 : 0; text[i]; ++i) value = value * 10 + (text[i] - u'0');
        preview.lfHeight = negative ? -value : value;
    }
    if (g_fontDialog.previewFont) {
        DeleteObject(g_fontDialog.previewFont);
        g_fontDialog.previewFont = nullptr;
    }
    // Mode 2 (a list change) only refreshes the preview; mode 1 (OK) writes into the spec instead.
    if (!(mode & 1)) {
        g_fontDialog.previewFont = CreateFontIndirectW(&preview);
        SendMessageW(GetDlgItem(dialog, kFontPreview), WM_SETFONT,
                     reinterpret_cast<WPARAM>(g_fontDialog.previewFont), 1);
        return;
    }
    FontSpec* spec = g_fontDialog.spec;
    // Zero height or an empty face means nothing was read, so the spec keeps its stored value.
    if (preview.lfHeight != 0) spec->size = preview.lfHeight;
    if (preview.lfFaceName[0] != 0) {
        static_assert(sizeof spec->faceName == sizeof preview.lfFaceName);
        std::memcpy(spec->faceName, preview.lfFaceName, sizeof spec->faceName);
    }
}

INT_PTR FontDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG:
            InitFontDialog(dialog, reinterpret_cast<FontSpec*>(lParam));
            // Focus was set in InitFontDialog; answering 0 keeps the system from moving it to the
            // first control.
            return 0;
        case WM_SIZE:
            PlaceControls(dialog, LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_ACTIVE && g_host && g_host->fullScreen && g_host->taskBar) {
                ShowWindow(g_host->taskBar, SW_HIDE);
            }
            return 0;
        case WM_COMMAND:
            // Only the control id is checked, so every notification from either list rebuilds the
            // preview.
            switch (LOWORD(wParam)) {
                case IDOK:
                    ApplyFontChoice(dialog, 1);
                    FreeFontNames();
                    EndDialog(dialog, 1);
                    return 1;
                case IDCANCEL:
                    FreeFontNames();
                    EndDialog(dialog, 2);
                    return 1;
                case kFontFamilyList:
                case kFontSizeList:
                    ApplyFontChoice(dialog, 2);
                    return 0;
            }
            return 0;
        case WM_DESTROY:
            if (g_fontDialog.previewFont) {
                // The preview control lets go of the font before it is deleted.
                SendMessageW(GetDlgItem(dialog, kFontPreview), WM_SETFONT, 0, 0);
                DeleteObject(g_fontDialog.previewFont);
                g_fontDialog.previewFont = nullptr;
            }
            return 1;
    }
    return 0;
}

INT_PTR RunFontDialog(HINSTANCE instance, HWND owner, FontSpec* spec, const FontDialogHost& host) {
    // Fails with -1 when the dialog template cannot be found or loaded, before any state is
    // touched.
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(kFontDialogId), RT_DIALOG);
    const auto* tmpl =
        found ? static_cast<const DLGTEMPLATE*>(LoadResource(instance, found)) : nullptr;
    if (!tmpl) return -1;
    g_host = &host;
    const INT_PTR result = DialogBoxIndirectParamW(instance, tmpl, owner, FontDialogProc,
                                                   reinterpret_cast<LPARAM>(spec));
    // A dialog that could not be made never reached OK or Cancel: its list goes now.
    FreeFontNames();
    g_host = nullptr;
    return result;
}

// search/ (dialog half): the Search dialog, where the user types the text to look for through
// the whole book and sets Match Case.
//
// The dialog edits the reader's search text and Match Case bit in place (they persist with the
// settings) and, on OK, asks the reader to find the next hit; "Not Found!" keeps the dialog
// open with the text selected. The walk itself is the reader's (it changes the day on show);
// finding a text in one lesson is the platform-free half (lesson_search.h).
#pragma once

#include <cstdint>

#include "platform/windows.h"
#include "search/lesson_search.h"

constexpr int kSearchDialogId = 115;
constexpr int kSearchEditId = 1013;
constexpr int kMatchCaseBoxId = 1014;
constexpr int kSearchTextSize = 34;  // 33 characters and the zero
constexpr int kSearchTextChars = kSearchTextSize - 1;

// What the dialog needs of the reader, lent for the length of RunSearchDialog.
struct SearchHost {
    char* text = nullptr;        // kSearchTextSize bytes, zero-terminated; read and written
    uint32_t* flags = nullptr;   // holds the Match Case bit; read and written
    uint32_t matchCaseFlag = 0;  // that bit
    // The reader's search from the last hit, owned by `owner` (its "Not Found!" box): 1 when a
    // hit is shown, 0 otherwise.
    int (*findNext)(HWND owner) = nullptr;
    HWND mainWindow = nullptr;  // whose input panel button the dialog shows and hides
    bool allowSip = false;      // the input panel button may come up while the dialog is active
    HWND taskBar = nullptr;     // hidden on activation in full-screen mode
    bool fullScreen = false;
};

// The Search dialog (template kSearchDialogId), modal over `owner`.
void RunSearchDialog(HINSTANCE instance, HWND owner, const SearchHost& host);
INT_PTR SearchDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);

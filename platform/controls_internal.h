// What the control files (controls, edit, listbox) share: colours, the record each control
// keeps behind its window, notifications and metrics. Private to those files.
#pragma once

#include "platform/dialog_internal.h"

namespace velin::platform {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);

// The control's own record, kept in its window's extra bytes.
template <typename T>
T* StateOf(HWND hwnd) {
    return reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, 0));
}

// Sends WM_COMMAND with the notification code to the control's parent.
void Notify(HWND hwnd, WORD code);
TEXTMETRICW MetricsOf(HFONT font);
DWORD StyleOf(HWND hwnd);
int LineHeight(HWND hwnd);  // of the control's font, at least 1

LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT ListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace velin::platform

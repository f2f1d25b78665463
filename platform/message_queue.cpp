// The message queue: sending, posting, peeking and getting messages, translation of keys to
// characters, dispatch and the default window procedure.
#include <algorithm>

#include "platform/backend.h"
#include "platform/internal.h"
#include "platform/script.h"
#include "platform/window_internal.h"

namespace velin::platform {}  // namespace velin::platform

using namespace velin::platform;

// ---- messages -----------------------------------------------------------------------------------

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Calls the window procedure directly and synchronously. An unknown local window gives 0.
    if (IsRemoteHandle(hwnd)) return RemoteSendMessage(hwnd, msg, wParam, lParam);
    Window* w = LookupWindow(hwnd);
    if (!w) return 0;
    return CallProc(w, msg, wParam, lParam);
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (IsRemoteHandle(hwnd)) {
        // A remote window receives the message synchronously even though it was posted.
        RemoteSendMessage(hwnd, msg, wParam, lParam);
        return TRUE;
    }
    // A null hwnd is accepted as a message for the thread. It is queued, but DispatchMessageW does
    // not deliver it to any window.
    if (hwnd && !LookupWindow(hwnd)) return FALSE;
    S().posted.push_back(MSG{hwnd, msg, wParam, lParam, 0, {0, 0}});
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    // The quit is a flag, not a queued message. PeekInternal reports it only after the posted
    // messages are exhausted, and only to a peek or get that uses no message filter.
    S().quitPosted = true;
    S().quitCode = exitCode;
}

namespace {

bool MessageMatches(const MSG& m, HWND hwnd, UINT lo, UINT hi) {
    // A window filter accepts messages for that window and for the windows IsDescendant links to
    // it. A message whose window is unknown never matches a window filter.
    if (hwnd) {
        Window* filter = LookupWindow(hwnd);
        Window* target = LookupWindow(m.hwnd);
        if (!filter || !target || !IsDescendant(filter, target)) return false;
    }
    if (lo == 0 && hi == 0) return true;
    return m.message >= lo && m.message <= hi;
}

// The search order is the posted messages first, then the quit, then paint. When nothing matches,
// one raw input event is converted into posted messages and the search starts again. The
// conversion happens one event at a time, so the messages from one event are handled before the
// next event is read.
bool PeekInternal(MSG* msg, HWND hwnd, UINT lo, UINT hi, bool remove) {
    State& s = S();
    for (;;) {
        for (auto it = s.posted.begin(); it != s.posted.end();) {
            if (it->hwnd && !LookupWindow(it->hwnd)) {
                it = s.posted.erase(it);  // its window is gone
                continue;
            }
            if (MessageMatches(*it, hwnd, lo, hi)) {
                *msg = *it;
                if (remove) s.posted.erase(it);
                return true;
            }
            ++it;
        }
        if (s.quitPosted && (lo == 0 && hi == 0)) {
            *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(s.quitCode), 0, 0, {0, 0}};
            if (remove) s.quitPosted = false;
            return true;
        }
        if (s.input.empty()) break;
        InputEvent e = s.input.front();
        s.input.pop_front();
        DeliverInput(e, &s.posted);
    }
    // Paint is offered only when no filter is set or the range includes WM_PAINT. The remove flag
    // does not apply to it.
    if ((lo == 0 && hi == 0) || (WM_PAINT >= lo && WM_PAINT <= hi)) {
        MSG m;
        if (NextPaintMessage(&m) && MessageMatches(m, hwnd, 0, 0)) {
            *msg = m;
            return true;
        }
    }
    return false;
}

}  // namespace

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT lo, UINT hi, UINT remove) {
    if (!msg) return FALSE;
    // Housekeeping runs on every peek, even when no message is found.
    FreeGraveyard();
    RendezvousPoll();
    if (PeekInternal(msg, hwnd, lo, hi, remove & PM_REMOVE)) {
        S().lastMsg = *msg;
        return TRUE;
    }
    return FALSE;
}

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT lo, UINT hi) {
    State& s = S();
    if (!msg) return -1;
    for (;;) {
        FreeGraveyard();
        RendezvousPoll();
        if (PeekInternal(msg, hwnd, lo, hi, true)) {
            s.lastMsg = *msg;
            // WM_QUIT ends the loop with FALSE. A null msg, no backend or a failed wait gives -1.
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        // Idle: everything pending has been handled and the screen is settled.
        if (s.backend) s.backend->Present(s.screen);
        // A stop request posts the quit and goes round again, so the next pass delivers WM_QUIT.
        const bool ending = TakeStopRequest();
        const int due = RunProgramIdleHook(ending);
        if (ending) {
            PostQuitMessage(0);
            continue;
        }
        if (s.script && !s.script->Finished()) {
            s.script->Step();
            continue;
        }
        if (s.script && s.script->Finished()) {
            if (s.script->CloseAfterEnd()) continue;
        }
        if (!s.backend) return -1;  // nothing could ever arrive
        // Waits until the idle hook's next due time but never longer than 50 ms. For example, due
        // 20 waits 20 ms, and due -1 waits 50 ms.
        if (!s.backend->WaitForInput(due < 0 ? 50 : std::min(due, 50))) return -1;
    }
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    // Bit 25 of lParam marks a key whose character the backend posts itself, so no second
    // character is made.
    if (msg->lParam & (1 << 25)) return FALSE;  // the backend sends this key's character itself
    const UINT vk = static_cast<UINT>(msg->wParam);
    const State& s = S();
    int ch = -1;
    if (vk >= 'A' && vk <= 'Z') {
        if (s.keyCtrl) {
            // Ctrl with a letter gives the control code, for example Ctrl+C gives 3. Otherwise
            // Shift alone decides between upper and lower case.
            ch = static_cast<int>(vk - 'A' + 1);
        } else {
            ch = static_cast<int>(s.keyShift ? vk : vk - 'A' + 'a');
        }
    } else if (vk >= '0' && vk <= '9' && !s.keyCtrl) {
        ch = static_cast<int>(vk);
    } else if (vk == VK_RETURN) {
        // Ctrl+Enter gives a line feed and a plain Enter gives a carriage return. Digits ignore
        // Shift and are not translated at all with Ctrl.
        ch = s.keyCtrl ? '\n' : '\r';
    } else if (vk == VK_ESCAPE) {
        ch = 0x1B;
    } else if (vk == VK_TAB && !s.keyCtrl) {
        ch = '\t';
    } else if (vk == VK_BACK) {
        ch = 0x08;
    } else if (vk == VK_SPACE) {
        ch = ' ';
    }
    if (ch < 0) return FALSE;
    const UINT charMsg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    // The character comes before anything queued after the key.
    S().posted.push_front(
        MSG{msg->hwnd, charMsg, static_cast<WPARAM>(ch), msg->lParam, msg->time, msg->pt});
    return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
    // A thread message with a null hwnd is not delivered, and the result is 0.
    if (!msg || !msg->hwnd) return 0;
    Window* w = LookupWindow(msg->hwnd);
    if (!w) return 0;
    return CallProc(w, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Window* w = LookupWindow(hwnd);
    if (!w) return 0;
    switch (msg) {
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // An empty BeginPaint and EndPaint pair validates the window, so the paint is not
            // reported again.
            BeginPaint(hwnd, &ps);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND: {
            Brush scratch;
            // The background is erased only if the class brush is known. Returning 1 tells the
            // caller that erasing was done.
            Brush* b = LookupBrush(w->cls->wc.hbrBackground, &scratch);
            if (!b) return 0;
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(reinterpret_cast<HDC>(wParam), &r, w->cls->wc.hbrBackground);
            return 1;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) SetFocus(hwnd);
            return 0;
        case WM_SETTEXT: {
            w->title = FromW(reinterpret_cast<LPCWSTR>(lParam));
            // Only a top-level window redraws its frame and updates the task bar when its title
            // changes.
            if (!w->parent) {
                w->ncDirty = true;
                TaskBarChanged();
            }
            return TRUE;
        }
        case WM_GETTEXT: {
            auto* buf = reinterpret_cast<LPWSTR>(lParam);
            const int cap = static_cast<int>(wParam);
            if (!buf || cap <= 0) return 0;
            // Copies at most cap-1 characters plus a terminating zero and returns the number
            // copied. For example, cap 5 and the title "Hello world" give "Hell" and 4.
            const int n = std::min<int>(cap - 1, static_cast<int>(w->title.size()));
            std::copy_n(w->title.data(), n, buf);
            buf[n] = 0;
            return n;
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(w->title.size());
        default:
            return 0;
    }
}

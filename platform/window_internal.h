// The window manager's shared steps: what its files (window, window_pos, focus, input,
// message_queue, paint, nonclient, taskbar) use of each other. Private to those files.
#pragma once

#include "platform/internal.h"

namespace velin::platform {

constexpr int kScrollBarWidth = 13;  // also the arrow boxes' height
constexpr int kCaptionHeight = 20;
constexpr int kTaskBarHeight = 26;

// Relations (window.cpp).
bool IsTopLevel(const Window* w);
Window* TopLevelOf(Window* w);
bool IsDescendant(const Window* ancestor, const Window* w);
RECT WorkArea();  // the screen less the task bar when it shows

// Update regions (paint.cpp).
void Invalidate(Window* w, const RECT* r, bool erase);
void InvalidateTree(Window* w);
// Invalidates the parts of w and its descendants that lie within the screen rectangle r.
void InvalidateScreenPart(Window* w, const RECT& r);

// Z-order (window_pos.cpp).
void Raise(Window* w);

// Activation and focus (focus.cpp).
void Activate(Window* w);
void ActivateNext(Window* gone);
void MoveFocusOff(Window* w);

// The font of captions and the task bar (taskbar.cpp).
HFONT TaskBarFont();

}  // namespace velin::platform

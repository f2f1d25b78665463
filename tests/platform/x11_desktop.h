// Reads what an X server shows in a top-level window and sends it input, for the desktop
// backend's test.
#pragma once

#include <string>

#include "platform/png.h"

namespace velin::platform::testing {

// The contents of the first top-level window named `title` on `display`, retried for a
// couple of seconds while the window is not there yet.
bool GrabWindow(const std::string& display, const std::string& title, Image* out);

// Input to that window, as the X server would deliver it from a person: a click of the left
// button at window pixel (x, y), a key press and release (an X keysym, with Control held when
// asked), and the window manager's close request. The window gets the keyboard focus first.
bool ClickWindow(const std::string& display, const std::string& title, int x, int y);
bool PressKey(const std::string& display, const std::string& title, unsigned long keysym,
              bool control);
// A key by its place on the keyboard (an X keycode), whatever the layout makes of it; the
// keycode of a keysym under the layout in use now.
bool PressKeycode(const std::string& display, const std::string& title, unsigned keycode,
                  bool control);
unsigned KeycodeOf(const std::string& display, unsigned long keysym);
// Makes the key that gives `from` give `to` (shifted or not), as a different keyboard layout
// would, for as long as it lives: it holds a connection, since Xvfb resets its keyboard when
// its last client leaves.
class KeyRemap {
  public:
    KeyRemap(const std::string& display, unsigned long from, unsigned long to);
    ~KeyRemap();
    KeyRemap(const KeyRemap&) = delete;
    KeyRemap& operator=(const KeyRemap&) = delete;
    unsigned keycode() const { return keycode_; }  // 0 when it failed

  private:
    unsigned keycode_ = 0;
    void* display_ = nullptr;
};
bool CloseWindow(const std::string& display, const std::string& title);
bool ResizeWindow(const std::string& display, const std::string& title, int width, int height);

}  // namespace velin::platform::testing

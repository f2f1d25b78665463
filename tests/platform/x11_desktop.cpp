/*
 * Drives a window on an X server for tests. Each entry point opens its own display connection,
 * finds the window by its exact title, and then sends it synthesized input, asks it to close,
 * resizes it or reads its pixels. Target bundles the connect, find and focus steps that clicking,
 * key presses, closing and resizing share, and closes the connection when it goes out of scope.
 * KeyRemap instead keeps its connection open for as long as the object lives.
 */
#include "x11_desktop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <cstring>

namespace velin::platform::testing {

namespace {

// Depth-first search in preorder: a window's own name is checked before its children, the loop
// stops at the first child subtree that yields a match, and 0 means no window in the tree has this
// exact name.
Window FindNamed(Display* d, Window w, const std::string& title) {
    char* name = nullptr;
    // The name can be null even when the fetch succeeds; it is freed before returning either way.
    if (XFetchName(d, w, &name) && name) {
        const bool match = title == name;
        XFree(name);
        if (match) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) found = FindNamed(d, children[i], title);
        // The child array is freed whether or not a match was found in it.
        if (children) XFree(children);
    }
    return found;
}

// Opens the display, finds the window and gives it the keyboard focus.
struct Target {
    explicit Target(const std::string& display, const std::string& title) {
        d = XOpenDisplay(display.c_str());
        if (!d) return;
        // Up to 40 tries 50 ms apart, about two seconds, while the window has not appeared yet; w
        // stays 0 when the display cannot be opened or the window never shows up, and every caller
        // checks that.
        for (int attempt = 0; attempt < 40 && !w; ++attempt) {
            w = FindNamed(d, DefaultRootWindow(d), title);
            if (!w) usleep(50000);
        }
        if (w) {
            XSetInputFocus(d, w, RevertToParent, CurrentTime);
            // The sync makes the server apply the focus change before any event is sent.
            XSync(d, False);
        }
    }
    ~Target() {
        if (d) XCloseDisplay(d);
    }
    // Stamps the target display and window into the event, then sends it with propagation on; the
    // sync makes the server handle it before the call returns. It returns false only when
    // XSendEvent returns zero.
    bool Send(XEvent& e, long mask) {
        e.xany.display = d;
        e.xany.window = w;
        const bool ok = XSendEvent(d, w, True, mask, &e) != 0;
        XSync(d, False);
        return ok;
    }
    Display* d = nullptr;
    Window w = 0;
};

}  // namespace

// A left click at window pixel (x, y): a press, then a release, stopping at the first send that
// fails. The release carries Button1Mask because the button is still down at that moment.
bool ClickWindow(const std::string& display, const std::string& title, int x, int y) {
    Target t(display, title);
    if (!t.w) return false;
    // The pointer goes there first: a button event takes the pointer's position.
    XWarpPointer(t.d, None, t.w, 0, 0, 0, 0, x, y);
    XSync(t.d, False);
    for (int type : {ButtonPress, ButtonRelease}) {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.root = DefaultRootWindow(t.d);
        e.xbutton.x = x;
        e.xbutton.y = y;
        e.xbutton.button = Button1;
        e.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        e.xbutton.same_screen = True;
        if (!t.Send(e, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask)) return false;
    }
    return true;
}

// Uses a short-lived connection; 0 means no display, or no key gives this keysym under the current
// mapping.
unsigned KeycodeOf(const std::string& display, unsigned long keysym) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return 0;
    const unsigned code = XKeysymToKeycode(d, keysym);
    XCloseDisplay(d);
    return code;
}

// keycode_ stays 0 when the display cannot be opened or no key gives `from`; an opened display is
// kept in display_ in both cases so that the destructor closes it.
KeyRemap::KeyRemap(const std::string& display, unsigned long from, unsigned long to) {
    Display* d = XOpenDisplay(display.c_str());
    display_ = d;
    if (!d) return;
    keycode_ = XKeysymToKeycode(d, from);
    if (!keycode_) return;
    KeySym syms[2] = {to, to};
    // One keycode, two keysyms for it (the unshifted and shifted columns), both set to `to`.
    XChangeKeyboardMapping(d, static_cast<int>(keycode_), 2, syms, 1);
    XSync(d, False);
}

KeyRemap::~KeyRemap() {
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

bool PressKey(const std::string& display, const std::string& title, unsigned long keysym,
              bool control) {
    // A keysym with no key gives keycode 0, which PressKeycode rejects.
    return PressKeycode(display, title, KeycodeOf(display, keysym), control);
}

bool PressKeycode(const std::string& display, const std::string& title, unsigned keycode,
                  bool control) {
    Target t(display, title);
    if (!t.w) return false;
    const KeyCode code = static_cast<KeyCode>(keycode);
    const KeyCode ctrl = XKeysymToKeycode(t.d, XK_Control_L);
    // Fails when the keycode is 0 or the layout has no key for Control_L.
    if (!code || !ctrl) return false;
    auto send = [&](int type, KeyCode key, unsigned state) {
        XEvent e{};
        e.xkey.type = type;
        e.xkey.root = DefaultRootWindow(t.d);
        e.xkey.keycode = key;
        e.xkey.state = state;
        e.xkey.same_screen = True;
        return t.Send(e, type == KeyPress ? KeyPressMask : KeyReleaseMask);
    };
    // Control is a key of its own, pressed around the other one.
    const unsigned state = control ? ControlMask : 0;
    // Control goes down with an empty state; the key's press and release then carry ControlMask;
    // Control's own release also carries ControlMask, since it is still held as it is let go.
    if (control && !send(KeyPress, ctrl, 0)) return false;
    if (!send(KeyPress, code, state) || !send(KeyRelease, code, state)) return false;
    return !control || send(KeyRelease, ctrl, ControlMask);
}

bool CloseWindow(const std::string& display, const std::string& title) {
    Target t(display, title);
    if (!t.w) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    // The window manager's close request: a WM_PROTOCOLS client message carrying WM_DELETE_WINDOW
    // and a timestamp. An empty event mask sends it to the client that created the window.
    e.xclient.message_type = XInternAtom(t.d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(t.d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    return t.Send(e, NoEventMask);
}

bool ResizeWindow(const std::string& display, const std::string& title, int width, int height) {
    Target t(display, title);
    if (!t.w) return false;
    // Returns true once the request has been synced; it does not check that the window took the
    // new size.
    XResizeWindow(t.d, t.w, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(t.d, False);
    return true;
}

bool GrabWindow(const std::string& display, const std::string& title, Image* out) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    bool ok = false;
    // Retries like Target, but also waits until the window is mapped and viewable before reading
    // its image.
    for (int attempt = 0; attempt < 40 && !ok; ++attempt) {
        const Window w = FindNamed(d, DefaultRootWindow(d), title);
        XWindowAttributes attrs;
        if (w && XGetWindowAttributes(d, w, &attrs) && attrs.map_state == IsViewable) {
            XImage* img = XGetImage(d, w, 0, 0, static_cast<unsigned>(attrs.width),
                                    static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap);
            if (img) {
                out->width = attrs.width;
                out->height = attrs.height;
                out->pixels.resize(static_cast<size_t>(attrs.width) * attrs.height);
                for (int y = 0; y < attrs.height; ++y) {
                    for (int x = 0; x < attrs.width; ++x) {
                        out->pixels[static_cast<size_t>(y) * attrs.width + x] =
                            static_cast<uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFF;
                    }
                }
                XDestroyImage(img);
                ok = true;
            }
        }
        if (!ok) usleep(50000);
    }
    XCloseDisplay(d);
    return ok;
}

}  // namespace velin::platform::testing

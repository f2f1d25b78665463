// The desktop backend: an SDL window showing the screen through the window's own surface
// (software blits, scaled by a whole factor; no GPU context). It implements:
//   - zoom (Ctrl with =, - or 0, and Ctrl with the wheel) by that factor, and full screen (F11);
//   - presenting the framebuffer whenever it changed;
//   - the mouse as the pen (left button down, moves while down, up);
//   - keys with Ctrl, Alt and Shift as WM_KEYDOWN/WM_KEYUP, typed text as WM_CHAR; shortcuts
//     by the key's Latin letter under any layout;
//   - the window's close button as the close request to the program's main window;
//   - resizing: the screen takes the new size (in screen pixels) and windows follow it;
//   - focus and raising, for the single-instance hand-over;
//   - the desktop clipboard (UTF-8) and the browser, as hooks of the services;
//   - a lost X display: the settings saved and the process ended (x11_display.cpp).
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/backend.h"
#include "platform/sdl/x11_display.h"

namespace velin::platform {

namespace {

UINT VirtualKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<UINT>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<UINT>('0' + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + static_cast<UINT>(k - SDLK_F1);
    switch (k) {
        case SDLK_LEFT:
            return VK_LEFT;
        case SDLK_RIGHT:
            return VK_RIGHT;
        case SDLK_UP:
            return VK_UP;
        case SDLK_DOWN:
            return VK_DOWN;
        case SDLK_PAGEUP:
            return VK_PRIOR;
        case SDLK_PAGEDOWN:
            return VK_NEXT;
        case SDLK_HOME:
            return VK_HOME;
        case SDLK_END:
            return VK_END;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return VK_RETURN;
        case SDLK_ESCAPE:
            return VK_ESCAPE;
        case SDLK_TAB:
            return VK_TAB;
        case SDLK_BACKSPACE:
            return VK_BACK;
        case SDLK_DELETE:
            return VK_DELETE;
        case SDLK_INSERT:
            return VK_INSERT;
        case SDLK_SPACE:
            return VK_SPACE;
        default:
            return 0;
    }
}

// The virtual key of a key press. With Ctrl or Alt held, a letter or digit key is a shortcut
// and means its Latin letter whatever the layout: the layout's own character when it is a
// Latin letter or a digit, else the one at that place on the standard keyboard. So Ctrl+F
// still opens the font dialog under a Hebrew or a Russian layout, and Ctrl+A stays Ctrl+A on
// a French one.
UINT KeyOf(const SDL_Keysym& k, bool shortcut) {
    const UINT vk = VirtualKey(k.sym);
    if (vk || !shortcut) return vk;
    if (k.scancode >= SDL_SCANCODE_A && k.scancode <= SDL_SCANCODE_Z)
        return static_cast<UINT>('A' + (k.scancode - SDL_SCANCODE_A));
    if (k.scancode >= SDL_SCANCODE_1 && k.scancode <= SDL_SCANCODE_9)
        return static_cast<UINT>('1' + (k.scancode - SDL_SCANCODE_1));
    if (k.scancode == SDL_SCANCODE_0) return '0';
    return 0;
}

// The zoom asked for by Ctrl with =, +, - or 0 (by the key's place, so any layout works):
// +1, -1, or 0 for the first size; kNoZoom for any other key.
constexpr int kNoZoom = 2;
int ZoomKey(const SDL_Keysym& k) {
    switch (k.scancode) {
        case SDL_SCANCODE_EQUALS:
        case SDL_SCANCODE_KP_PLUS:
            return 1;
        case SDL_SCANCODE_MINUS:
        case SDL_SCANCODE_KP_MINUS:
            return -1;
        case SDL_SCANCODE_0:
        case SDL_SCANCODE_KP_0:
            return 0;
        default:
            return kNoZoom;
    }
}

constexpr int kMaxScale = 8;

bool GetDesktopClipboard(std::string* utf8) {
    if (!SDL_HasClipboardText()) return false;
    char* text = SDL_GetClipboardText();
    if (!text) return false;
    *utf8 = text;
    SDL_free(text);
    return true;
}

void SetDesktopClipboard(const std::string* utf8) {
    SDL_SetClipboardText(utf8 ? utf8->c_str() : "");
}

bool OpenInBrowser(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

// The display the desktop names, for messages.
std::string DisplayName() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    if (x && *x) return x;
    if (wl && *wl) return std::string("wayland:") + wl;
    return "(none)";
}

class SdlBackend : public Backend {
  public:
    ~SdlBackend() override {
        SetClipboardHooks(ClipboardHooks{nullptr, nullptr});
        SetOpenUrlHook(nullptr);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Open(int scale, std::string* error) {
        // A software surface: no GL context, which costs start-up time and memory for nothing.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        // The platform's own handlers take SIGINT and SIGTERM (stop_request.cpp).
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        const std::string display = DisplayName();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            *error = "cannot open the display " + display + ": " + SDL_GetError();
            return false;
        }
        // A driver that shows nothing is taken only when asked for by name: otherwise the
        // reader would run on a window nobody can see, for ever.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if ((driver == "offscreen" || driver == "dummy") && (!asked || driver != asked)) {
            *error = "cannot open the display " + display;
            return false;
        }
        if (driver == "x11") WatchX11Display(display);
        const Framebuffer& fb = S().screen;
        scale_ = scale;
        if (scale_ <= 0) {
            SDL_Rect usable{0, 0, 1024, 768};
            SDL_GetDisplayUsableBounds(0, &usable);
            scale_ = std::max(1, std::min(usable.w / std::max(1, fb.width),
                                          (usable.h - 40) / std::max(1, fb.height)));
        }
        firstScale_ = scale_;
        window_ = SDL_CreateWindow("Velin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   fb.width * scale_, fb.height * scale_,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (!window_) {
            *error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        SDL_StartTextInput();
        SetClipboardHooks(ClipboardHooks{GetDesktopClipboard, SetDesktopClipboard});
        SetOpenUrlHook(OpenInBrowser);
        return true;
    }

    void Present(Framebuffer& fb) override {
        if (!window_) return;
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        const bool sameSize = w == fb.width * scale_ && h == fb.height * scale_;
        if (sameSize && !exposed_ && shown_.size() == fb.pixels.size() &&
            std::memcmp(shown_.data(), fb.pixels.data(), fb.pixels.size() * 4) == 0) {
            return;  // nothing changed since the last time
        }
        if (!visible_) {
            // Shown at the first screen to show, so that a second copy that hands over to the
            // running one and ends never flashes a window.
            SDL_ShowWindow(window_);
            visible_ = true;
        }
        SDL_Surface* target = SDL_GetWindowSurface(window_);
        if (!target) return;
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
            fb.pixels.data(), fb.width, fb.height, 32, fb.width * 4, SDL_PIXELFORMAT_RGB888);
        if (!source) return;
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 128, 128, 128));
        SDL_Rect dst{0, 0, fb.width * scale_, fb.height * scale_};
        SDL_BlitScaled(source, nullptr, target, &dst);  // whole factors: every pixel a block
        SDL_FreeSurface(source);
        SDL_UpdateWindowSurface(window_);
        shown_ = fb.pixels;
        exposed_ = false;
    }

    bool WaitForInput(int timeoutMs) override {
        if (StopPending()) return true;  // the loop ends the program before it waits again
        SDL_Event e;
        // Short waits, so that the rendezvous is served while the desktop is quiet.
        bool got = SDL_WaitEventTimeout(&e, std::min(timeoutMs, 20)) == 1;
        while (got) {
            Handle(e);
            got = SDL_PollEvent(&e) == 1;
        }
        RendezvousPoll();
        // The task bar's clock moves on by the minute.
        const time_t minute = std::time(nullptr) / 60;
        if (minute != lastMinute_) {
            lastMinute_ = minute;
            TaskBarChanged();
        }
        return true;
    }

    void Pump() override {
        SDL_Event e;
        while (SDL_PollEvent(&e) == 1) Handle(e);
    }

    void Raise() override {
        if (window_) SDL_RaiseWindow(window_);
    }

    bool HasFocus() const override {
        return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS);
    }

  private:
    void Handle(const SDL_Event& e) {
        State& s = S();
        switch (e.type) {
            case SDL_QUIT:
                if (HWND main = ProgramMainWindow()) PostMessageW(main, WM_CLOSE, 0, 0);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    const auto kind =
                        e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::kPenDown : InputEvent::kPenUp;
                    s.input.push_back(
                        InputEvent{kind, 0, e.button.x / scale_, e.button.y / scale_});
                }
                break;
            case SDL_MOUSEWHEEL:
                if (e.wheel.y != 0 && (SDL_GetModState() & KMOD_CTRL)) {
                    const int notches =
                        e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                    Zoom(notches > 0 ? 1 : -1);
                } else if (e.wheel.y != 0) {
                    int x = 0, y = 0;
                    SDL_GetMouseState(&x, &y);
                    const int notches =
                        e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                    s.input.push_back(InputEvent{InputEvent::kWheel,
                                                 static_cast<UINT>(notches * WHEEL_DELTA),
                                                 x / scale_, y / scale_});
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.state & SDL_BUTTON_LMASK) {
                    s.input.push_back(InputEvent{InputEvent::kPenMove, 0, e.motion.x / scale_,
                                                 e.motion.y / scale_});
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const Uint16 mod = e.key.keysym.mod;
                const bool ctrl = (mod & KMOD_CTRL) != 0;
                const bool alt = (mod & KMOD_ALT) != 0;
                // The window's own keys: full screen and zoom; the program never sees them.
                if (e.key.keysym.sym == SDLK_F11 && !ctrl && !alt) {
                    if (e.type == SDL_KEYDOWN && !e.key.repeat) ToggleFullScreen();
                    break;
                }
                if (ctrl && !alt && ZoomKey(e.key.keysym) != kNoZoom) {
                    if (e.type == SDL_KEYDOWN) Zoom(ZoomKey(e.key.keysym));
                    break;
                }
                const UINT vk = KeyOf(e.key.keysym, ctrl || alt);
                if (!vk) break;
                InputEvent in{e.type == SDL_KEYDOWN ? InputEvent::kKeyDown : InputEvent::kKeyUp,
                              vk};
                in.ctrl = ctrl;
                in.alt = alt;
                in.shift = (mod & KMOD_SHIFT) != 0;
                // Printable keys come back as text input with the layout's character.
                const bool printable =
                    (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || vk == VK_SPACE;
                in.textFollows = printable && !in.ctrl && !in.alt;
                s.input.push_back(in);
                break;
            }
            case SDL_TEXTINPUT: {
                std::u16string text;
                DecodeUtf8(e.text.text, &text);
                for (char16_t c : text) s.input.push_back(InputEvent{InputEvent::kChar, c});
                break;
            }
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        FitScreenToWindow();
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                        exposed_ = true;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        if (!s.inFront) {
                            s.inFront = true;
                            RendezvousClaimFront();
                        }
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        if (HWND main = ProgramMainWindow()) PostMessageW(main, WM_CLOSE, 0, 0);
                        break;
                    default:
                        break;
                }
                break;
            default:
                break;
        }
    }

    // Whole-screen zoom: every screen pixel drawn larger or smaller; the window keeps its size
    // and the screen takes what now fits in it. Step 0 goes back to the first size.
    void Zoom(int step) {
        const int scale = step == 0 ? firstScale_ : std::clamp(scale_ + step, 1, kMaxScale);
        if (scale == scale_) return;
        scale_ = scale;
        FitScreenToWindow();
    }

    void ToggleFullScreen() {
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (!full) SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        // Back at the size it had: without a window manager nobody else restores it.
        if (full && windowedW_ > 0) SDL_SetWindowSize(window_, windowedW_, windowedH_);
        FitScreenToWindow();
    }

    void FitScreenToWindow() {
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        ResizeScreen(std::clamp(w / scale_, kMinScreenSide, kMaxScreenSide),
                     std::clamp(h / scale_, kMinScreenSide, kMaxScreenSide));
        exposed_ = true;
    }

    SDL_Window* window_ = nullptr;
    int scale_ = 1;
    int firstScale_ = 1;
    int windowedW_ = 0, windowedH_ = 0;  // the window's size before full screen
    bool exposed_ = true;
    bool visible_ = false;
    std::vector<uint32_t> shown_;
    time_t lastMinute_ = 0;
};

}  // namespace

std::unique_ptr<Backend> MakeDesktopBackend(int scale, std::string* error) {
    auto backend = std::make_unique<SdlBackend>();
    if (!backend->Open(scale, error)) return nullptr;
    return backend;
}

}  // namespace velin::platform

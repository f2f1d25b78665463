// The X display going away under the desktop backend: the server ended or restarted, a remote
// session closed, or the window manager killed the program's connection (`xdotool windowkill`
// does that). Xlib then calls its I/O error handler from inside whatever call found the
// connection dead, and that handler must not return: Xlib ends the process if it does. So ours
// saves the settings, says which display was lost, and ends the process with 0, as a stop
// signal does.
//
// The handler runs from inside SDL's event pump or a screen update, that is from the platform's
// own loop between two messages, where the program's state is whole. Nothing in the save may
// touch the display again: the platform reports as it does headless from here on, so the
// settings writer tells a failure on standard error, not in a message box.
#include "platform/sdl/x11_display.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "platform/internal.h"

// Last: Xlib's macros (Status, None, Bool) would clash with the platform's names.
#include <X11/Xlib.h>

namespace velin::platform {

namespace {

char g_displayName[256] = "";
volatile std::sig_atomic_t g_inHandler = 0;

int OnDisplayLost(Display*) {
    // A second failure while saving (a message box would try to draw) ends at once.
    if (g_inHandler) _exit(0);
    g_inHandler = 1;
    NoteDisplayLost();
    std::fprintf(stderr, "velin: lost the connection to the display %s; saving and ending\n",
                 g_displayName);
    std::fflush(stderr);
    RunProgramIdleHook(true);
    _exit(0);
}

}  // namespace

void WatchX11Display(const std::string& name) {
    std::snprintf(g_displayName, sizeof g_displayName, "%s", name.c_str());
    XSetIOErrorHandler(OnDisplayLost);
}

}  // namespace velin::platform

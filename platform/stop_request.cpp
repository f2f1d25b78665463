// Requests to end the program that come from outside its windows: SIGTERM, SIGINT and SIGHUP,
// and a display that went away. They are only noted here; the message loop sees them when it
// next looks for work, runs the program's idle hook (which saves) and ends with the quit request.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/backend.h"
#include "platform/internal.h"

namespace velin::platform {

namespace {

volatile sig_atomic_t g_stopRequested = 0;
// A pipe the handler writes a byte to, so that a backend waiting on file descriptors wakes at
// once. Both ends are non-blocking: a full pipe already says everything a new byte would.
int g_wakeFds[2] = {-1, -1};
ProgramIdleHook g_idleHook = nullptr;
volatile sig_atomic_t g_displayLost = 0;

void OnStopSignal(int) {
    const int saved = errno;  // the handler interrupts code that may read errno next
    g_stopRequested = 1;
    if (g_wakeFds[1] >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(g_wakeFds[1], "s", 1);
    }
    errno = saved;
}

}  // namespace

void InstallStopSignals() {
    if (g_wakeFds[0] < 0 && ::pipe2(g_wakeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
        g_wakeFds[0] = g_wakeFds[1] = -1;
    }
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
}

int StopWakeFd() { return g_wakeFds[0]; }

void RequestStop() { g_stopRequested = 1; }

bool StopPending() { return g_stopRequested != 0; }

bool TakeStopRequest() {
    if (!g_stopRequested) return false;
    g_stopRequested = 0;
    char drain[64];
    while (g_wakeFds[0] >= 0 && ::read(g_wakeFds[0], drain, sizeof drain) > 0) {
    }
    return true;
}

void SetProgramIdleHook(ProgramIdleHook hook) { g_idleHook = hook; }

int RunProgramIdleHook(bool ending) { return g_idleHook ? g_idleHook(ending) : -1; }

void NoteDisplayLost() { g_displayLost = 1; }

bool DisplayLost() { return g_displayLost != 0; }

}  // namespace velin::platform

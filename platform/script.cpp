// The script runner: parses commands and turns them into input, screenshots and printed lines.
#include "platform/script.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>

#include "platform/backend.h"

namespace velin::platform {

namespace {

// The hooks live in the shared state's settings, keyed by topic; the transparent comparator lets
// find take any string-like key.
std::map<std::string, PrintHook, std::less<>>& PrintHooks() { return S().settings.printHooks; }

// Backslashes are always doubled. With crlf set, carriage returns and line ends become \r and \n,
// so a two-line clipboard "a", "b" prints on one line as a\nb, with a literal backslash.
std::string Escaped(std::string_view text, bool crlf) {
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (crlf && c == '\r') {
            out += "\\r";
        } else if (crlf && c == '\n') {
            out += "\\n";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

HWND MainWindow() { return ProgramMainWindow(); }

}  // namespace

void SetStateHook(StateHook hook) { S().settings.stateHook = hook; }

void SetScriptMainWindow(HWND hwnd) { S().scriptMainWindow = hwnd; }

// A later hook for the same topic replaces the earlier one.
void SetPrintHook(std::string_view topic, PrintHook hook) {
    PrintHooks()[std::string(topic)] = hook;
}

std::unique_ptr<ScriptRunner> ScriptRunner::Open(const std::string& path, std::string* error) {
    std::unique_ptr<ScriptRunner> r(new ScriptRunner());
    // "-" reads standard input, which ownsStream_ keeps the runner from ever closing.
    std::FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "r");
    if (!f) {
        *error = path + ": " + std::strerror(errno);
        return nullptr;
    }
    r->stream_ = f;
    r->ownsStream_ = f != stdin;
    struct stat st {};
    // If fstat fails, the type is unknown, and the stream is read lazily like a pipe.
    const bool known = fstat(fileno(f), &st) == 0;
    if (known && S_ISDIR(st.st_mode)) {
        // A folder opens for reading but reads as nothing: a script that ran no commands.
        *error = path + ": " + std::strerror(EISDIR);
        return nullptr;
    }
    if (known && S_ISREG(st.st_mode)) {
        // Read and check the whole file now, so that a typo is reported before anything runs.
        std::string line;
        // NextLine counts lineNo_ as it goes, so the error names the failing line. On reaching the
        // end it also drops the stream, leaving ready_ as the only source of commands.
        while (r->NextLine(&line) == LineStatus::kLine) {
            std::optional<ScriptCommand> c;
            std::string why;
            if (!ParseScriptLine(line, &c, &why)) {
                *error = path + ":" + std::to_string(r->lineNo_) + ": " + why;
                return nullptr;
            }
            if (c) {
                // The line is kept in the command as well, so that a failing `shot` can name it
                // when it runs.
                c->line = r->lineNo_;
                r->ready_.emplace_back(r->lineNo_, *c);
            }
        }
    }
    return r;
}

ScriptRunner::~ScriptRunner() {
    // NextLine nulls stream_ once it has closed it at the end, so the stream is never closed
    // twice.
    if (stream_ && ownsStream_) std::fclose(stream_);
}

ScriptRunner::LineStatus ScriptRunner::NextLine(std::string* line) {
    if (!stream_) return LineStatus::kEnd;
    // Wait for the stream while serving the rendezvous and the desktop, so that a program
    // driven through a pipe still answers other programs and a person between commands.
    const int fd = fileno(stream_);
    State& s = S();
    for (;;) {
        // pending_ holds bytes read past the last line returned; a complete line is handed out
        // before the stream is polled again.
        const size_t nl = pending_.find('\n');
        if (nl != std::string::npos) {
            *line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            ++lineNo_;
            return LineStatus::kLine;
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {RendezvousFd(), POLLIN, 0}};
        // With a backend, poll waits at most 20 ms so that the backend's pump keeps running.
        // Without one, it waits until the script or the rendezvous has something. A negative
        // RendezvousFd leaves only the script's descriptor.
        const int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, s.backend ? 20 : -1);
        // A stop signal goes back to the loop; a change waiting to be saved is saved meanwhile.
        if (StopPending()) return LineStatus::kNotYet;
        RunProgramIdleHook(false);
        if (n < 0 && errno == EINTR) continue;
        // The queue's size before the rendezvous and the pump run shows whether either of them
        // posted a message.
        const size_t queued = s.posted.size();
        if (fds[1].fd >= 0 && (fds[1].revents & POLLIN)) RendezvousPoll();
        if (s.backend) s.backend->Pump();
        // New input or a new posted message returns before the script is read, so the loop handles
        // it first and the script waits.
        if (!s.input.empty() || s.posted.size() != queued) return LineStatus::kNotYet;
        // A poll error other than EINTR also goes to read; if that read fails too, the script ends
        // as at end of file.
        if (n < 0 || (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buf[4096];
            const ssize_t got = read(fd, buf, sizeof buf);
            if (got > 0) {
                pending_.append(buf, static_cast<size_t>(got));
                continue;
            }
            if (got < 0 && errno == EINTR) continue;
            // End of the script: a last line without a line end still counts.
            if (ownsStream_) std::fclose(stream_);
            stream_ = nullptr;
            if (!pending_.empty()) {
                *line = pending_;
                pending_.clear();
                ++lineNo_;
                return LineStatus::kLine;
            }
            return LineStatus::kEnd;
        }
    }
}

// The script is finished only when no checked command is queued, the stream is closed and no
// release is held back.
bool ScriptRunner::Finished() const { return ready_.empty() && !stream_ && !release_; }

void ScriptRunner::Step() {
    State& s = S();
    // A held release goes out on its own step, so a key's up and the pen's lift come one loop turn
    // after the down.
    if (release_) {
        s.input.push_back(*release_);
        release_.reset();
        return;
    }
    if (ready_.empty()) {
        std::string line;
        // On kNotYet or kEnd this step runs nothing; the loop asks again later.
        if (NextLine(&line) != LineStatus::kLine) return;
        std::optional<ScriptCommand> c;
        std::string why;
        if (!ParseScriptLine(line, &c, &why)) {
            std::cerr << "script:" << lineNo_ << ": " << why << std::endl;
            std::exit(2);
        }
        // A blank or comment line uses up a step without running anything.
        if (!c) return;
        c->line = lineNo_;
        ready_.emplace_back(lineNo_, *c);
    }
    // The command is copied before pop_front destroys the queued element.
    const ScriptCommand c = ready_.front().second;
    ready_.pop_front();
    Run(c);
}

void ScriptRunner::Run(const ScriptCommand& c) {
    State& s = S();
    switch (c.kind) {
        case ScriptCommand::kKey: {
            // The press is queued now, and the matching release is held in release_ for the next
            // Step.
            InputEvent e{InputEvent::kKeyDown, c.key, 0, 0, c.ctrl, c.alt, c.shift};
            s.input.push_back(e);
            e.kind = InputEvent::kKeyUp;
            release_ = e;
            return;
        }
        case ScriptCommand::kTap: {
            InputEvent e{InputEvent::kPenDown, 0, c.x, c.y, false, false, false};
            s.input.push_back(e);
            e.kind = InputEvent::kPenUp;
            release_ = e;
            return;
        }
        case ScriptCommand::kDrag: {
            // Down and move are queued together; the lift at the end point waits for the next
            // Step.
            s.input.push_back(InputEvent{InputEvent::kPenDown, 0, c.x, c.y, false, false, false});
            s.input.push_back(InputEvent{InputEvent::kPenMove, 0, c.x2, c.y2, false, false, false});
            release_ = InputEvent{InputEvent::kPenUp, 0, c.x2, c.y2, false, false, false};
            return;
        }
        case ScriptCommand::kType: {
            std::u16string text;
            DecodeUtf8(c.text, &text);
            // One kChar event per UTF-16 unit, so a character outside the basic plane arrives as
            // two events, a surrogate pair; typed text has no release step.
            for (char16_t ch : text)
                s.input.push_back(InputEvent{InputEvent::kChar, ch, 0, 0, false, false, false});
            return;
        }
        case ScriptCommand::kCommand:
            // The command id goes out as wParam; nothing happens while there is no main window.
            if (HWND main = MainWindow())
                PostMessageW(main, WM_COMMAND, static_cast<WPARAM>(c.x), 0);
            return;
        case ScriptCommand::kShot:
            if (!SaveScreenshot(c.text)) {
                std::cerr << "script:" << c.line << ": cannot write " << c.text << std::endl;
                std::exit(2);
            }
            return;
        case ScriptCommand::kPrint: {
            std::string out;
            if (c.text == "state") {
                out = "state";
                if (const StateHook stateHook = S().settings.stateHook) {
                    const std::string body = stateHook();
                    if (!body.empty()) out += " " + body;
                }
            } else if (c.text == "windows") {
                out = PrintWindowsText();
                if (!out.empty() && out.back() == '\n') out.pop_back();
            } else if (c.text == "clipboard") {
                std::u16string text;
                out = PeekClipboardText(&text) ? "clipboard " + Escaped(Utf16ToUtf8(text), true)
                                               : "clipboard none";
            } else if (c.text == "url") {
                const std::string& url = LastOpenedAddress();
                out = url.empty() ? "url none" : "url " + url;
            } else {
                // Other topics go to their hook; a topic with no hook, or an empty one, prints
                // "<topic> none", for example "messagebox none".
                auto it = PrintHooks().find(c.text);
                out = it != PrintHooks().end() && it->second ? it->second() : c.text + " none";
            }
            // Empty output prints nothing, for example `windows` when no window is visible, or a
            // hook that returns "".
            if (!out.empty()) std::cout << out << '\n' << std::flush;
            return;
        }
        case ScriptCommand::kResize:
            ResizeScreen(c.x, c.y);
            return;
        case ScriptCommand::kQuit:
            if (HWND main = MainWindow()) PostMessageW(main, WM_CLOSE, 0, 0);
            return;
    }
}

// Each call goes one step further: the first posts WM_CLOSE, the second destroys the main window,
// and any later call, or a missing window, posts a quit message. A step that cannot act falls
// through to the next one.
bool ScriptRunner::CloseAfterEnd() {
    ++closeSteps_;
    HWND main = MainWindow();
    switch (closeSteps_) {
        case 1:
            if (main) {
                PostMessageW(main, WM_CLOSE, 0, 0);
                return true;
            }
            [[fallthrough]];
        case 2:
            // The close request was refused or a loop still waits: end the window outright.
            if (main && DestroyWindow(main)) return true;
            [[fallthrough]];
        default:
            // Every loop that still waits is told to end, a modal loop inside another as well.
            PostQuitMessage(0);
            return true;
    }
}

// Visible windows are listed top to bottom in z-order, one line each, with names quoted where
// needed: window class=Reader title="My Book" rect=0,26,240,320.
std::string PrintWindowsText() {
    std::string out;
    for (const Window* w : S().zorder) {
        if (!(w->style & WS_VISIBLE)) continue;
        const RECT r = ScreenRect(w);
        out += "window class=" + QuoteScriptValue(Utf16ToUtf8(w->cls->name)) +
               " title=" + QuoteScriptValue(Utf16ToUtf8(w->title)) +
               " rect=" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
               std::to_string(r.right) + "," + std::to_string(r.bottom) + "\n";
    }
    return out;
}

}  // namespace velin::platform

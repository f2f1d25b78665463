// The script's line parser, kept apart from the runner so that the fuzz target can take it
// with nothing else of the layer.
#include "base/base.h"
#include "platform/script.h"

namespace velin::platform {

namespace {

// The right end also drops '\r', so lines from a file with CRLF line ends parse the same as LF
// ones.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Accepts only plain digits, so a sign such as "-5" or "+5" fails. At most 9 digits keeps v below
// 10^9, so it cannot overflow an int before the range check.
bool ParseInt(std::string_view s, int lo, int hi, int* out) {
    if (s.empty() || s.size() > 9) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool ParseKey(std::string_view name, ScriptCommand* c) {
    // Modifiers first: Ctrl+, Alt+, Shift+, in any order.
    for (;;) {
        const size_t plus = name.find('+');
        // A '+' that is last in the name ends the modifier loop, leaving it as the key name; "+"
        // itself then matches no key.
        if (plus == std::string_view::npos || plus + 1 == name.size()) break;
        const std::string_view mod = name.substr(0, plus);
        if (EqualsIgnoreAsciiCase(mod, "ctrl")) {
            c->ctrl = true;
        } else if (EqualsIgnoreAsciiCase(mod, "alt")) {
            c->alt = true;
        } else if (EqualsIgnoreAsciiCase(mod, "shift")) {
            c->shift = true;
        } else {
            return false;
        }
        // Modifiers may repeat or come in any order: "Shift+ctrl+f" sets shift and ctrl, and the
        // key becomes 'F'.
        name.remove_prefix(plus + 1);
    }
    static const struct {
        const char* name;
        UINT vk;
    } kNames[] = {{"Left", VK_LEFT},     {"Right", VK_RIGHT},  {"Up", VK_UP},
                  {"Down", VK_DOWN},     {"PageUp", VK_PRIOR}, {"PageDown", VK_NEXT},
                  {"Home", VK_HOME},     {"End", VK_END},      {"Enter", VK_RETURN},
                  {"Escape", VK_ESCAPE}, {"Tab", VK_TAB},      {"Backspace", VK_BACK},
                  {"Delete", VK_DELETE}, {"Space", VK_SPACE},  {"Insert", VK_INSERT}};
    for (const auto& k : kNames) {
        if (EqualsIgnoreAsciiCase(name, k.name)) {
            c->key = k.vk;
            return true;
        }
    }
    // "F3" gives VK_F1 + 2. "F13" fails the range and matches nothing else, while a lone "F" skips
    // this branch and becomes the letter key.
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
        int n = 0;
        if (ParseInt(name.substr(1), 1, 12, &n)) {
            c->key = VK_F1 + static_cast<UINT>(n - 1);
            return true;
        }
    }
    if (name.size() == 1) {
        char ch = name[0];
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        // Letters are upper-cased first, because the virtual key code of a letter or digit is its
        // upper-case ASCII code.
        if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) {
            c->key = static_cast<UINT>(ch);
            return true;
        }
    }
    return false;
}

}  // namespace

std::string QuoteScriptValue(std::string_view value) {
    // Quotes are added only when the value holds a space or a double quote, so My "Book" becomes
    // "My \"Book\"". A value with only tabs or backslashes is returned as it is.
    if (value.find_first_of(" \"") == std::string_view::npos) return std::string(value);
    std::string out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

bool ParseScriptLine(std::string_view raw, std::optional<ScriptCommand>* out, std::string* error) {
    out->reset();
    std::string_view line = Trim(raw);
    // Only a '#' that starts the line (after blanks) makes the whole line a comment.
    if (line.empty() || line.front() == '#') return true;
    const size_t space = line.find_first_of(" \t");
    const std::string_view verb = line.substr(0, space);
    std::string_view rest =
        space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    ScriptCommand c;
    if (verb == "type") {
        // The rest of the line is the text, '#' included; one separating blank is dropped.
        std::string_view text = raw;
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        // The verb was found as exactly "type" after leading blanks, so dropping four characters
        // leaves the text. Because raw is used rather than the trimmed line, trailing blanks stay
        // in the text: "type  a b " types " a b ".
        text.remove_prefix(4);
        if (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
        c.kind = ScriptCommand::kType;
        c.text = std::string(text);
        std::u16string check;
        // The decode here only validates the text; the runner decodes it again when the command
        // runs.
        if (!DecodeUtf8(c.text, &check)) {
            *error = "type: the text is not valid UTF-8";
            return false;
        }
        *out = c;
        return true;
    }
    // Elsewhere '#' starts a comment.
    if (const size_t hash = rest.find('#'); hash != std::string_view::npos)
        rest = rest.substr(0, hash);
    rest = Trim(rest);
    std::vector<std::string_view> args;
    // Arguments are split on runs of blanks and tabs, so "tap 10    20" gives two arguments.
    while (!rest.empty()) {
        const size_t sp = rest.find_first_of(" \t");
        args.push_back(rest.substr(0, sp));
        rest = sp == std::string_view::npos ? std::string_view() : Trim(rest.substr(sp));
    }
    if (verb == "key") {
        c.kind = ScriptCommand::kKey;
        if (args.size() != 1 || !ParseKey(args[0], &c)) {
            *error = "key: expected one key name such as Left, Enter, F3, Q or Ctrl+F";
            return false;
        }
    } else if (verb == "tap") {
        c.kind = ScriptCommand::kTap;
        if (args.size() != 2 || !ParseInt(args[0], 0, 32767, &c.x) ||
            !ParseInt(args[1], 0, 32767, &c.y)) {
            *error = "tap: expected two pixel coordinates X Y";
            return false;
        }
    } else if (verb == "drag") {
        // The pen goes down at X1 Y1, moves to X2 Y2 and lifts there: a scroll-bar thumb
        // dragged, a selection made with the pen.
        c.kind = ScriptCommand::kDrag;
        if (args.size() != 4 || !ParseInt(args[0], 0, 32767, &c.x) ||
            !ParseInt(args[1], 0, 32767, &c.y) || !ParseInt(args[2], 0, 32767, &c.x2) ||
            !ParseInt(args[3], 0, 32767, &c.y2)) {
            *error = "drag: expected four pixel coordinates X1 Y1 X2 Y2";
            return false;
        }
    } else if (verb == "command") {
        c.kind = ScriptCommand::kCommand;
        if (args.size() != 1 || !ParseInt(args[0], 0, 65535, &c.x)) {
            *error = "command: expected one command id from 0 to 65535";
            return false;
        }
    } else if (verb == "resize") {
        // The screen takes a new size, as when the desktop window is resized or maximised.
        c.kind = ScriptCommand::kResize;
        // The size limits come from the screen's bounds, so a `resize` that parses is already
        // within the range the screen accepts.
        if (args.size() != 2 || !ParseInt(args[0], kMinScreenSide, kMaxScreenSide, &c.x) ||
            !ParseInt(args[1], kMinScreenSide, kMaxScreenSide, &c.y)) {
            *error = "resize: expected a width and a height, each from " +
                     std::to_string(kMinScreenSide) + " to " + std::to_string(kMaxScreenSide);
            return false;
        }
    } else if (verb == "shot") {
        c.kind = ScriptCommand::kShot;
        if (args.size() != 1) {
            *error = "shot: expected one file name";
            return false;
        }
        c.text = std::string(args[0]);
    } else if (verb == "print") {
        c.kind = ScriptCommand::kPrint;
        static const char* kTopics[] = {"state", "windows", "messagebox", "clipboard", "url"};
        bool known = false;
        // The topic must be the only argument; "messagebox" is accepted here and is answered at
        // run time only by a hook registered for it.
        for (const char* t : kTopics) known = known || (args.size() == 1 && args[0] == t);
        if (!known) {
            *error = "print: expected state, windows, messagebox, clipboard or url";
            return false;
        }
        c.text = std::string(args[0]);
    } else if (verb == "quit") {
        c.kind = ScriptCommand::kQuit;
        if (!args.empty()) {
            *error = "quit: takes no arguments";
            return false;
        }
    } else {
        *error = "unknown command '" + std::string(verb) + "'";
        return false;
    }
    *out = c;
    return true;
}

}  // namespace velin::platform

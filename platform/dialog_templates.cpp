// The text form of dialog templates and menus (resources/ui/dialogs.inc) and its parser.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>

#include "platform/dialog_internal.h"
#include "platform/shell.h"

namespace velin::platform {

namespace {

// The included file must expand to one or more string literals, which join into this single array;
// Templates() parses it the first time a dialog or menu is looked up.
const char kTemplateText[] =
#include "resources/ui/dialogs.inc"
    ;

struct StyleName {
    std::string_view name;
    DWORD value;
};
// Style and extended-style names share one table, so STYLE and EXSTYLE lines both accept every
// name here. A word missing from the table is read as a number instead.
constexpr StyleName kStyleNames[] = {
    {"WS_POPUP", WS_POPUP},
    {"WS_CHILD", WS_CHILD},
    {"WS_VISIBLE", WS_VISIBLE},
    {"WS_DISABLED", WS_DISABLED},
    {"WS_CAPTION", WS_CAPTION},
    {"WS_BORDER", WS_BORDER},
    {"WS_DLGFRAME", WS_DLGFRAME},
    {"WS_VSCROLL", WS_VSCROLL},
    {"WS_HSCROLL", WS_HSCROLL},
    {"WS_SYSMENU", WS_SYSMENU},
    {"WS_GROUP", WS_GROUP},
    {"WS_TABSTOP", WS_TABSTOP},
    {"WS_EX_CAPTIONOKBTN", WS_EX_CAPTIONOKBTN},
    {"WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE},
    {"WS_EX_WINDOWEDGE", WS_EX_WINDOWEDGE},
    {"WS_EX_DLGMODALFRAME", WS_EX_DLGMODALFRAME},
    {"DS_ABSALIGN", DS_ABSALIGN},
    {"DS_SETFONT", DS_SETFONT},
    {"DS_MODALFRAME", DS_MODALFRAME},
    {"DS_SETFOREGROUND", DS_SETFOREGROUND},
    {"DS_CENTER", DS_CENTER},
    {"SS_LEFT", SS_LEFT},
    {"SS_CENTER", SS_CENTER},
    {"SS_RIGHT", SS_RIGHT},
    {"SS_BITMAP", SS_BITMAP},
    {"SS_NOPREFIX", SS_NOPREFIX},
    {"SS_NOTIFY", SS_NOTIFY},
    {"BS_PUSHBUTTON", BS_PUSHBUTTON},
    {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
    {"BS_CHECKBOX", BS_CHECKBOX},
    {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
    {"BS_OWNERDRAW", BS_OWNERDRAW},
    {"ES_LEFT", ES_LEFT},
    {"ES_CENTER", ES_CENTER},
    {"ES_MULTILINE", ES_MULTILINE},
    {"ES_AUTOVSCROLL", ES_AUTOVSCROLL},
    {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
    {"ES_READONLY", ES_READONLY},
    {"ES_WANTRETURN", ES_WANTRETURN},
    {"LBS_NOTIFY", LBS_NOTIFY},
    {"LBS_SORT", LBS_SORT},
    {"LBS_NOINTEGRALHEIGHT", LBS_NOINTEGRALHEIGHT},
};

// Splits a line into words, quoted strings (unescaped, marked by a leading '"') and '|'.
bool Tokenize(std::string_view line, std::vector<std::string>* out, std::string* error) {
    // Tokens come out in line order. For example, `ITEM 5 "&Open" # note` gives the three tokens
    // ITEM, 5 and "&Open; everything from the '#' on is dropped.
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            // A '#' outside a string ends the line. Inside a bare word it does not, because the
            // word loop below does not stop at '#'.
            break;
        } else if (c == '|') {
            out->push_back("|");
            ++i;
        } else if (c == '"') {
            // The leading quote marks the token as a string. This lets IsString and Number tell
            // the text "12" from the number 12, and it keeps an empty string "" from becoming an
            // empty token.
            std::string s = "\"";
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\') {
                    // A backslash as the last character leaves closed false, so the line fails as
                    // an unterminated string.
                    if (i >= line.size()) break;
                    const char e = line[i++];
                    if (e == 'b') {
                        s.push_back('\b');
                    } else if (e == '"' || e == '\\') {
                        s.push_back(e);
                    } else {
                        *error = std::string("unknown escape \\") + e;
                        return false;
                    }
                } else {
                    s.push_back(d);
                }
            }
            if (!closed) {
                *error = "unterminated string";
                return false;
            }
            out->push_back(s);
        } else {
            size_t j = i;
            // A bare word also ends at a quote or a '|' with no space before it, so `A|B` gives
            // three tokens.
            while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '|' &&
                   line[j] != '"' && line[j] != '\r') {
                ++j;
            }
            out->emplace_back(line.substr(i, j - i));
            i = j;
        }
    }
    return true;
}

std::optional<long> Number(const std::string& word) {
    if (word.empty() || word[0] == '"') return std::nullopt;
    char* end = nullptr;
    // Base 0 lets strtol read decimal, 0x hex and leading-zero octal, so "010" is 8. It also
    // accepts a sign. The *end check rejects trailing text such as "12px".
    const long v = std::strtol(word.c_str(), &end, 0);
    if (*end) return std::nullopt;
    return v;
}

bool IsString(const std::string& word) { return !word.empty() && word[0] == '"'; }

// The first character is skipped as the string marker, so the word must not be empty. Callers
// either check IsString first or add a quote themselves.
std::u16string Text(const std::string& word) {
    std::u16string out;
    DecodeUtf8(std::string_view(word).substr(1), &out);
    return out;
}

// A style expression starting at token *pos: NAME or number, joined by '|'.
bool Styles(const std::vector<std::string>& t, size_t* pos, DWORD* out, std::string* error) {
    // Each name or number is ORed into v. For example, `WS_CHILD | 0x10` gives WS_CHILD|0x10. The
    // expression ends at the first token not followed by '|', and the caller decides whether what
    // follows is allowed. A trailing '|' with nothing after it fails as "a style is missing".
    DWORD v = 0;
    for (;;) {
        if (*pos >= t.size()) {
            *error = "a style is missing";
            return false;
        }
        const std::string& w = t[*pos];
        bool found = false;
        for (const StyleName& s : kStyleNames) {
            if (s.name == w) {
                v |= s.value;
                found = true;
            }
        }
        if (!found) {
            std::optional<long> n = Number(w);
            if (!n) {
                *error = "unknown style " + w;
                return false;
            }
            v |= static_cast<DWORD>(*n);
        }
        ++*pos;
        if (*pos < t.size() && t[*pos] == "|") {
            ++*pos;
            continue;
        }
        *out = v;
        return true;
    }
}

enum class Where { kTop, kDialog, kMenu };

// The parser between lines: where it is and what it is building.
struct TemplateParser {
    // out is appended to and never cleared. dialog and menu hold the template being built until
    // its END copies it into out.
    TemplateSet* out = nullptr;
    Where where = Where::kTop;
    DLGTEMPLATE dialog;
    int menuId = 0;
    std::vector<MenuTemplateItem> menu;
    // items points into the tree under menu. It is always taken fresh from back() after a push, so
    // a reallocation of the list being filled cannot leave it dangling.
    std::vector<MenuTemplateItem>* items = nullptr;  // where menu items go now
    int popupDepth = 0;
};

bool Fail(std::string* why, std::string text) {
    *why = std::move(text);
    return false;
}

// DIALOG id x y width height, or MENU id.
bool TopStatement(TemplateParser* ps, const std::vector<std::string>& t, std::string* why) {
    // The caller never passes an empty token list, so t[0] exists.
    const std::string& verb = t[0];
    if (verb == "DIALOG") {
        if (t.size() != 6) return Fail(why, "DIALOG needs an id, x, y, width and height");
        long v[5];
        for (int i = 0; i < 5; ++i) {
            std::optional<long> n = Number(t[1 + i]);
            if (!n) return Fail(why, "not a number: " + t[1 + i]);
            v[i] = *n;
        }
        // The template is reset so that caption, font and items from the previous DIALOG do not
        // carry over.
        ps->dialog = DLGTEMPLATE{};
        ps->dialog.resourceId = static_cast<int>(v[0]);
        ps->dialog.x = static_cast<short>(v[1]);
        ps->dialog.y = static_cast<short>(v[2]);
        ps->dialog.cx = static_cast<short>(v[3]);
        ps->dialog.cy = static_cast<short>(v[4]);
        ps->where = Where::kDialog;
    } else if (verb == "MENU") {
        std::optional<long> n = t.size() == 2 ? Number(t[1]) : std::nullopt;
        if (!n) return Fail(why, "MENU needs an id");
        ps->menuId = static_cast<int>(*n);
        ps->menu.clear();
        ps->items = &ps->menu;
        ps->popupDepth = 0;
        ps->where = Where::kMenu;
    } else {
        return Fail(why, "expected DIALOG or MENU, not " + verb);
    }
    return true;
}

// CONTROL id "class" styles x y width height "text"
bool ControlStatement(const std::vector<std::string>& t, DLGITEMTEMPLATEW* out, std::string* why) {
    DLGITEMTEMPLATEW& item = *out;
    // The size check also guarantees that t[2] exists. The class is a bare word, such as BUTTON,
    // given a quote here so that Text can decode it.
    std::optional<long> id = t.size() > 2 ? Number(t[1]) : std::nullopt;
    if (!id) return Fail(why, "CONTROL needs an id");
    item.id = static_cast<int>(*id);
    item.className = Text("\"" + t[2]);
    size_t pos = 3;
    if (!Styles(t, &pos, &item.style, why)) return false;
    // After the styles exactly five tokens must remain. For example, in `CONTROL 1 BUTTON
    // BS_DEFPUSHBUTTON | WS_TABSTOP 10 20 50 14 "&OK"` the styles end at pos 6, and the line has
    // 11 tokens, which is 6 + 5.
    if (t.size() != pos + 5) return Fail(why, "CONTROL needs x, y, width, height and a text");
    short v[4];
    for (int i = 0; i < 4; ++i) {
        std::optional<long> n = Number(t[pos + i]);
        if (!n) return Fail(why, "not a number: " + t[pos + i]);
        v[i] = static_cast<short>(*n);
    }
    if (!IsString(t[pos + 4])) return Fail(why, "the control's text is missing");
    item.x = v[0];
    item.y = v[1];
    item.cx = v[2];
    item.cy = v[3];
    item.text = Text(t[pos + 4]);
    // Every control is made a visible child, whatever its STYLE lists.
    item.style |= WS_CHILD | WS_VISIBLE;
    return true;
}

// CAPTION, STYLE, EXSTYLE, FONT, CONTROL and END inside a dialog.
bool DialogStatement(TemplateParser* ps, const std::vector<std::string>& t, std::string* why) {
    const std::string& verb = t[0];
    size_t pos = 1;
    if (verb == "END") {
        // A copy is stored, so the next DIALOG can reset ps->dialog without touching it.
        ps->out->dialogs.push_back(ps->dialog);
        ps->where = Where::kTop;
    } else if (verb == "CAPTION") {
        if (t.size() != 2 || !IsString(t[1])) return Fail(why, "CAPTION needs a text");
        ps->dialog.caption = Text(t[1]);
    } else if (verb == "STYLE" || verb == "EXSTYLE") {
        DWORD v = 0;
        if (!Styles(t, &pos, &v, why)) return false;
        if (pos != t.size()) return Fail(why, "unexpected " + t[pos]);
        (verb == "STYLE" ? ps->dialog.style : ps->dialog.exStyle) = v;
    } else if (verb == "FONT") {
        std::optional<long> n = t.size() == 3 ? Number(t[1]) : std::nullopt;
        if (!n || !IsString(t[2])) return Fail(why, "FONT needs a size and a face");
        ps->dialog.pointSize = static_cast<int>(*n);
        ps->dialog.faceName = Text(t[2]);
    } else if (verb == "CONTROL") {
        DLGITEMTEMPLATEW item;
        if (!ControlStatement(t, &item, why)) return false;
        // Controls keep the order of their CONTROL lines.
        ps->dialog.items.push_back(std::move(item));
    } else {
        return Fail(why, "unknown dialog statement " + verb);
    }
    return true;
}

// POPUP, ITEM, SEPARATOR and END inside a menu.
bool MenuStatement(TemplateParser* ps, const std::vector<std::string>& t, std::string* why) {
    const std::string& verb = t[0];
    if (verb == "END") {
        if (ps->popupDepth == 0) {
            // END at depth 0 closes the whole menu; a deeper END only closes the innermost POPUP.
            ps->out->menus.emplace_back(ps->menuId, ps->menu);
            ps->where = Where::kTop;
        } else {
            --ps->popupDepth;
            // Back to the enclosing list: walk down from the top along the last pop-ups.
            ps->items = &ps->menu;
            // No parent pointers are kept, so the enclosing list is found again from the root. For
            // example, an END at depth 2 leaves depth 1, and items becomes &menu.back().popup.
            for (int d = 0; d < ps->popupDepth; ++d) ps->items = &ps->items->back().popup;
        }
    } else if (verb == "POPUP") {
        if (t.size() != 2 || !IsString(t[1])) return Fail(why, "POPUP needs a text");
        MenuTemplateItem p;
        p.isPopup = true;
        p.text = Text(t[1]);
        ps->items->push_back(std::move(p));
        // Items that follow go into the new pop-up until its END.
        ps->items = &ps->items->back().popup;
        ++ps->popupDepth;
    } else if (verb == "ITEM") {
        std::optional<long> id = t.size() == 3 ? Number(t[1]) : std::nullopt;
        if (!id || !IsString(t[2])) return Fail(why, "ITEM needs an id and a text");
        MenuTemplateItem i;
        // A negative id wraps around in the conversion to UINT.
        i.id = static_cast<UINT>(*id);
        i.text = Text(t[2]);
        ps->items->push_back(std::move(i));
    } else if (verb == "SEPARATOR") {
        MenuTemplateItem i;
        i.separator = true;
        ps->items->push_back(std::move(i));
    } else {
        return Fail(why, "unknown menu statement " + verb);
    }
    return true;
}

}  // namespace

bool ParseTemplates(std::string_view text, TemplateSet* out, std::string* error) {
    TemplateParser parser;
    parser.out = out;
    int lineNo = 0;
    size_t start = 0;
    auto fail = [&](const std::string& why) {
        *error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    // Using <= treats text without a final newline as one more line. Text ending in '\n' gives one
    // last empty line, which is skipped.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        std::vector<std::string> t;
        std::string why;
        if (!Tokenize(line, &t, &why)) return fail(why);
        if (t.empty()) continue;
        bool ok = false;
        switch (parser.where) {
            case Where::kTop:
                ok = TopStatement(&parser, t, &why);
                break;
            case Where::kDialog:
                ok = DialogStatement(&parser, t, &why);
                break;
            case Where::kMenu:
                ok = MenuStatement(&parser, t, &why);
                break;
        }
        if (!ok) return fail(why);
    }
    if (parser.where != Where::kTop) return fail("END is missing");
    return true;
}

namespace {

const TemplateSet& Templates() {
    // Parsed once for the process: the text is built in and never changes.
    static const TemplateSet set = [] {
        TemplateSet s;
        std::string error;
        if (!ParseTemplates(kTemplateText, &s, &error)) {
            std::fprintf(stderr, "resources/ui/dialogs.inc: %s\n", error.c_str());
            std::abort();
        }
        return s;
    }();
    return set;
}

}  // namespace

const DLGTEMPLATE* FindDialogTemplate(int id) {
    // The search is linear and the first template with the id wins. The pointer stays valid for
    // the life of the process, because the set is static and never changed.
    for (const DLGTEMPLATE& d : Templates().dialogs) {
        if (d.resourceId == id) return &d;
    }
    return nullptr;
}

const std::vector<MenuTemplateItem>* FindMenuTemplate(int id) {
    // The same rule holds for menus: the first menu with the id is returned, and nullptr when
    // there is none.
    for (const auto& [menuId, items] : Templates().menus) {
        if (menuId == id) return &items;
    }
    return nullptr;
}

}  // namespace velin::platform

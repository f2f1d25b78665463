// Night mode: the palette every reading surface paints with, chosen from the Go menu or with
// Ctrl+N, kept in the settings file, and on the very first start taken from the desktop's
// preference where one can be read without asking any service.
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/app.h"
#include "textview/palette.h"

namespace {

std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The toolkit settings file's "gtk-application-prefer-dark-theme" (true or 1 asks for dark).
bool SettingsFilePrefersDark(const std::string& path) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        if (Trim(line.substr(0, eq)) != "gtk-application-prefer-dark-theme") continue;
        const std::string value = Lower(Trim(line.substr(eq + 1)));
        return value == "1" || value == "true";
    }
    return false;
}

}  // namespace

bool DesktopPrefersDark() {
    // A theme named in the environment wins: "Name:dark" is its dark variant.
    if (const char* theme = std::getenv("GTK_THEME"); theme && theme[0] != 0) {
        const std::string t = Lower(theme);
        return t.size() >= 5 && t.compare(t.size() - 5, 5, ":dark") == 0;
    }
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
        config = xdg;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        config = std::string(home) + "/.config";
    } else {
        return false;
    }
    return SettingsFilePrefersDark(config + "/gtk-4.0/settings.ini") ||
           SettingsFilePrefersDark(config + "/gtk-3.0/settings.ini");
}

int32_t NightModeSetting() { return CurrentPaletteMode() == PaletteMode::kNight ? 1 : 0; }

void SetNightModeSetting(int32_t value) {
    const bool night = value < 0 ? DesktopPrefersDark() : value != 0;
    SetPaletteMode(night ? PaletteMode::kNight : PaletteMode::kLight);
}

void RefreshNightModeCheck() {
    HMENU menu = GoMenu();
    if (!menu) return;
    CheckMenuItem(menu, kCmdNightMode,
                  MF_BYCOMMAND | (NightModeSetting() != 0 ? MF_CHECKED : MF_UNCHECKED));
}

void ToggleNightMode(HWND window) {
    SetNightModeSetting(NightModeSetting() == 0 ? 1 : 0);
    RefreshNightModeCheck();
    // Everything is repainted, the gutter round the text included.
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
}

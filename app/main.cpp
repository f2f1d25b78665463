// velin, the reader.
//
//   velin [/today] [--date YYYY-MM-DD] [--book FILE] [--registry FILE] [--screen WxH]
//         [--scale N] [--os-version X.Y] [--headless --script FILE] [--help] [--version]
//
// With a display (or --headless) it runs the reader's window. Without one it prints the date
// caption and the lesson of today (or of --date) as plain text and exits, so that it shows
// something useful on any machine.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "app/app.h"
#include "resources/builtin_book.h"
#include "tools/day_text.h"

namespace {

constexpr const char* kUsage =
    "usage: velin [/today] [--date YYYY-MM-DD] [--book FILE] [--registry FILE]\n"
    "             [--screen WxH] [--scale N] [--os-version X.Y] [--headless --script FILE]\n"
    "       velin --help | --version\n";

constexpr const char* kHelp =
    "Shows the lesson of the day under its Hebrew date. Without a display it prints the\n"
    "caption and lesson of today (or of --date) as plain text.\n"
    "\n"
    "  /today             open on today even when another day is pinned\n"
    "  --date YYYY-MM-DD  take this date for today\n"
    "  --book FILE        read this book file instead of the built-in book\n"
    "  --registry FILE    keep the settings in FILE (default ~/.config/velin/registry.reg)\n"
    "  --screen WxH       the size of the reader's screen in pixels (default 240x320)\n"
    "  --scale N          draw each pixel N times as large (default: the largest that fits)\n"
    "  --os-version X.Y   the system version the reader sees (default 5.1)\n"
    "  --headless         run without a window, driven by --script\n"
    "  --script FILE      read input commands from FILE (- for standard input)\n"
    "  --help             print this help and exit\n"
    "  --version          print the version and exit\n"
    "\n"
    "Exit status: 0 when done, 1 on a fault (no book, no display), 2 on a wrong command line\n"
    "or a bad script, and without a display 2 when the day has no lesson in the book.\n";

static_assert(std::string_view(kVersionText) == kVelinVersionText);

velin::platform::PlatformOptions g_options;
velin::platform::StartStatus g_startStatus = velin::platform::StartStatus::kOk;

bool StartThePlatform() {
    g_startStatus = velin::platform::StartPlatform(g_options);
    return g_startStatus == velin::platform::StartStatus::kOk;
}

// What the reader's own switches ask for, once the platform's are taken out.
struct ReaderOptions {
    std::string date;
    std::string book;
    std::string commandLine;  // the handheld's command line: "/today" or nothing
};

int UsageError(const std::string& message) {
    std::cerr << "velin: " << message << "\n" << kUsage;
    return kExitUsage;
}

bool IsTodayWord(const std::string& arg) {
    static constexpr char kToday[] = "/today";
    if (arg.size() != sizeof kToday - 1) return false;
    for (size_t i = 0; i < arg.size(); ++i) {
        const char c = arg[i] >= 'A' && arg[i] <= 'Z' ? static_cast<char>(arg[i] + 32) : arg[i];
        if (c != kToday[i]) return false;
    }
    return true;
}

// Reads the reader's switches. Returns -1 to go on, else the exit code (after --help,
// --version, or a one-line error and the usage).
int ParseReaderOptions(int argc, char** argv, ReaderOptions* options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= argc || argv[i + 1][0] == 0) return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--version") {
            std::cout << "velin " << kVersionText << "\n";
            return 0;
        } else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage << "\n" << kHelp;
            return 0;
        } else if (arg == "--date") {
            if (!value(&options->date) || !SetFixedDate(options->date)) {
                return UsageError("--date needs a date YYYY-MM-DD of the years 1 to 9999");
            }
        } else if (arg == "--book") {
            if (!value(&options->book)) return UsageError("--book needs a file");
        } else if (arg == "--registry") {
            if (!value(&v)) return UsageError("--registry needs a file");
            SetRegistryFilePath(v);
        } else if (arg == "--os-version") {
            if (!value(&v) || !SetOsVersion(v)) {
                return UsageError("--os-version needs a version X.Y");
            }
        } else if (IsTodayWord(arg) && options->commandLine.empty()) {
            options->commandLine = arg;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return UsageError("unknown option '" + arg + "'");
        } else {
            return UsageError("unexpected argument '" + arg + "'");
        }
    }
    if (g_options.headless && g_options.scriptPath.empty()) {
        return UsageError("--headless needs --script FILE (the commands that drive the reader)");
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    if (velin::platform::ParsePlatformOptions(argc, argv, &g_options, &error) !=
        velin::platform::OptionsStatus::kOk) {
        return UsageError(error);
    }
    ReaderOptions options;
    if (const int code = ParseReaderOptions(argc, argv, &options); code >= 0) return code;

    if (!g_options.headless && !velin::platform::DesktopAvailable()) {
        // No screen: the lesson as text, as `velin-book lesson` prints it. No day is pinned
        // without the reader's window, so it is today's (or --date's).
        return PrintLessonOfDay(options.date.empty() ? "today" : options.date, options.book,
                                std::cout, std::cerr, "velin");
    }

    if (!InstallBook(options.book, &error)) {
        std::cerr << "velin: " << error << "\n";
        return 1;
    }
    const std::u16string line = Utf8ToUtf16(options.commandLine);
    const int code = ReaderMain(GetModuleHandleW(nullptr), line.c_str(), SW_SHOW, StartThePlatform);
    velin::platform::StopPlatform();
    if (g_startStatus == velin::platform::StartStatus::kBadScript) return 2;
    if (g_startStatus == velin::platform::StartStatus::kNoDisplay) return 1;
    return code;
}

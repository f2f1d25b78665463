// The settings: read once at start into AppState, written once at the end, and the memory
// guard that ends the program in order when an allocation it cannot do without fails.
//
// The settings file is a text file a person may edit, so nothing read from it is trusted:
// sizes come from the file, strings may lack their terminator, numbers may hold any digits.
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/app.h"
#include "book/book.h"

AppState g_app;
StartupSwitches g_switches;

namespace {

// Where the settings are in their life. Saving before they were loaded would write the
// half-read record (Flags 0, Day 0, no bookmarks) over the stored one; saving twice (the
// window's destruction after AllocOrQuit already saved) would write the freed bookmark list
// as empty. Either loses what the user had.
enum class SettingsPhase { kNotLoaded, kLoaded, kSaved };
SettingsPhase g_phase = SettingsPhase::kNotLoaded;

char16_t g_programPath[261] = {};  // stored as "Program Path" when not empty

// The writer's state. A change is written kSaveDelayMs after the last one, so that paging
// through a lesson writes once, not at every key.
constexpr int kSaveDelayMs = 500;
struct WriterState {
    std::string saved;  // the settings as last written (or loaded)
    std::string seen;   // as last looked at; a difference restarts the delay
    std::chrono::steady_clock::time_point due{};
    bool pending = false;
    bool failureShown = false;  // one message until a write succeeds again
};
WriterState g_writer;

std::string SettingsSnapshot();

}  // namespace

void ClearAppState() {
    g_app = AppState{};
    // The font record's own defaults are not "cleared": start-up reads every field of it.
    g_app.fontSpec = FontSpec{};
    g_app.fontSpec.letterBase = 0;
    g_switches = StartupSwitches{};
    g_phase = SettingsPhase::kNotLoaded;
    g_programPath[0] = 0;
    g_writer = WriterState{};
}

void* AllocOrQuit(size_t size) {
    void* block = AllocBytes(size);
    if (block) return block;
    MessageBoxW(nullptr, u"There is not enough memory, aborting", u"Error", MB_OK | MB_ICONSTOP);
    SaveAndQuit();
    return nullptr;
}

// ---- Readers ------------------------------------------------------------------------------------

namespace {

// A value read whole: the key is open only for the call.
struct RawValue {
    uint8_t* bytes = nullptr;  // AllocOrQuit block, zero past `size`
    size_t size = 0;
    DWORD type = REG_NONE;
};

// Reads `name` under `key` into a block of at least `size` x `factor` + `extra` bytes (the
// bytes past the stored ones are zero). False when the key or value is missing or unreadable,
// or memory ran out (AllocOrQuit has then ended the program).
bool ReadWhole(const char16_t* key, const char16_t* name, size_t factor, size_t extra,
               RawValue* out) {
    HKEY hkey = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &hkey) != ERROR_SUCCESS) return false;
    bool ok = false;
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueExW(hkey, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        const size_t capacity = static_cast<size_t>(size) * factor + extra;
        auto* bytes = static_cast<uint8_t*>(AllocOrQuit(capacity));
        if (bytes) {
            std::memset(bytes, 0, capacity);
            DWORD got = size;
            // An empty value has nothing more to read.
            if (size == 0 ||
                (RegQueryValueExW(hkey, name, nullptr, &type, bytes, &got) == ERROR_SUCCESS &&
                 got <= size)) {
                *out = RawValue{bytes, got, type};
                ok = true;
            } else {
                std::free(bytes);
            }
        }
    }
    RegCloseKey(hkey);
    return ok;
}

// Digits of a UTF-16 string, up to its zero or the end of the stored bytes. Any unit counts as
// a digit (c - 48), as the settings have always been read; the arithmetic is unsigned, so a
// number too long for 32 bits wraps instead of overflowing.
uint32_t ParseDigits(const uint8_t* bytes, size_t size) {
    uint32_t value = 0;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const uint32_t c =
            static_cast<uint32_t>(bytes[i]) | (static_cast<uint32_t>(bytes[i + 1]) << 8);
        if (c == 0) break;
        value = value * 10u + (c - 48u);
    }
    return value;
}

}  // namespace

int32_t ReadRegistryInteger(const char16_t* key, const char16_t* name, int32_t fallback) {
    // A stored number is read as it is, without a buffer.
    HKEY hkey = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &hkey) != ERROR_SUCCESS) return fallback;
    DWORD type = REG_NONE;
    DWORD stored = 0;
    DWORD size = sizeof stored;
    const LONG status =
        RegQueryValueExW(hkey, name, nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size);
    RegCloseKey(hkey);
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) return fallback;
    if (type == REG_DWORD) {
        return status == ERROR_SUCCESS && size == sizeof stored ? static_cast<int32_t>(stored)
                                                                : fallback;
    }
    // Anything else is a string of decimal digits, read whole.
    RawValue v;
    if (!ReadWhole(key, name, 1, 0, &v)) return fallback;
    const auto result = static_cast<int32_t>(ParseDigits(v.bytes, v.size));
    std::free(v.bytes);
    return result;
}

char16_t* ReadRegistryString(const char16_t* name) {
    RawValue v;
    // Twice the stored size, and one more unit, so that a string stored without its
    // terminator (or of an odd number of bytes) still ends inside the block.
    if (!ReadWhole(kSettingsKey, name, 2, sizeof(char16_t), &v)) return nullptr;
    // An odd last byte is half a unit: no character.
    if (v.size % 2 != 0) v.bytes[v.size - 1] = 0;
    return reinterpret_cast<char16_t*>(v.bytes);
}

uint8_t* ReadRegistryBinary(const char16_t* name, size_t* size) {
    RawValue v;
    if (!ReadWhole(kSettingsKey, name, 1, 0, &v)) return nullptr;
    if (size) *size = v.size;
    return v.bytes;
}

// ---- Writers ------------------------------------------------------------------------------------

namespace {

int WriteValue(const char16_t* name, DWORD type, const void* bytes, size_t size) {
    HKEY hkey = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &hkey, &disposition) != ERROR_SUCCESS) {
        return 0;
    }
    const LONG set = RegSetValueExW(hkey, name, 0, type, static_cast<const BYTE*>(bytes),
                                    static_cast<DWORD>(size));
    // Closing writes the file; a failed write is a failed store.
    const LONG closed = RegCloseKey(hkey);
    return set == ERROR_SUCCESS && closed == ERROR_SUCCESS ? 1 : 0;
}

}  // namespace

int WriteRegistryInteger(const char16_t* name, uint32_t value) {
    return WriteValue(name, REG_DWORD, &value, sizeof value);
}

int WriteRegistryString(const char16_t* name, const char16_t* text) {
    const size_t length = std::char_traits<char16_t>::length(text);
    return WriteValue(name, REG_SZ, text, (length + 1) * sizeof(char16_t));
}

int WriteRegistryBinaryText(const char16_t* name, const char* text) {
    return WriteValue(name, REG_BINARY, text, std::strlen(text) + 1);
}

int WriteRegistryBinary(const char16_t* name, const void* bytes, size_t size) {
    return WriteValue(name, REG_BINARY, bytes, size);
}

// ---- The table of settings ------------------------------------------------------------------

namespace {

// Where a number is kept in AppState and what the file may hold for it. A value outside its
// range was written by hand or by something else, and would reach code that trusts it (a
// glyph millions of pixels high, a day past the calendar's end): it is replaced by the default.
enum class WhenWritten { kAlways, kWhenNotZero, kWithView };
struct IntegerSetting {
    const char16_t* name;
    int32_t min;
    int32_t max;
    int32_t fallback;
    WhenWritten when;
    int32_t (*get)();
    void (*set)(int32_t);
};

constexpr int32_t kAnyMin = INT32_MIN;
constexpr int32_t kAnyMax = INT32_MAX;

const IntegerSetting kIntegerSettings[] = {
    {u"FontSize", -kMaxFontSize, kMaxFontSize, 0, WhenWritten::kWhenNotZero,
     [] { return g_app.fontSpec.size; }, [](int32_t v) { g_app.fontSpec.size = v; }},
    // The preview shows 26 characters from this one, all inside 16 bits.
    {u"FontAsciiBase", 0, 0xFFFF - 26, 97, WhenWritten::kWhenNotZero,
     [] { return g_app.fontSpec.letterBase; }, [](int32_t v) { g_app.fontSpec.letterBase = v; }},
    // Kept to 16 bits as stored; a row past the lesson's end is brought back by the view.
    {u"LastPosition", kAnyMin, kAnyMax, 0, WhenWritten::kWithView,
     [] { return g_app.textView ? int32_t{g_app.textView->topRow} : int32_t{g_app.LastPosition}; },
     [](int32_t v) { g_app.LastPosition = static_cast<uint16_t>(v); }},
    {u"Flags", kAnyMin, kAnyMax, static_cast<int32_t>(kFlagsDefault), WhenWritten::kAlways,
     [] { return static_cast<int32_t>(g_app.Flags); },
     [](int32_t v) { g_app.Flags = static_cast<uint32_t>(v); }},
    // 0: no day chosen yet. Any other value is a day of the calendar's range.
    {u"Day", 0, kMaxDayNumber, 0, WhenWritten::kAlways, [] { return g_app.Day; },
     [](int32_t v) { g_app.Day = v; }},
    {u"Lesson", kAnyMin, kAnyMax, 0, WhenWritten::kWhenNotZero,
     [] { return static_cast<int32_t>(g_app.Lesson); },
     [](int32_t v) { g_app.Lesson = static_cast<DayCode>(v); }},
    // 1: light text on a dark ground. Nothing stored (-1) follows the desktop's preference.
    {u"NightMode", -1, 1, -1, WhenWritten::kAlways, NightModeSetting, SetNightModeSetting},
};

int32_t ReadSetting(const IntegerSetting& row) {
    const int32_t value = ReadRegistryInteger(kSettingsKey, row.name, row.fallback);
    if (value >= row.min && value <= row.max) return value;
    std::fprintf(stderr,
                 "velin: the setting %s is %" PRId32 ", outside %" PRId32 " to %" PRId32
                 "; the default %" PRId32 " is used\n",
                 Utf16ToUtf8(std::u16string_view(row.name), LineEnds::kKeep).c_str(), value,
                 row.min, row.max, row.fallback);
    return row.fallback;
}

}  // namespace

void LoadSettings() {
    // The program's path is stored with the other settings, at the next save: starting the
    // reader writes nothing.
    WCHAR path[261] = {};
    if (GetModuleFileNameW(nullptr, path, 260) > 0 && path[0] != 0) {
        std::memcpy(g_programPath, path, sizeof g_programPath);
    }

    if (char16_t* name = ReadRegistryString(u"FontName")) {
        if (name[0] != 0) {
            int n = 0;
            while (n < kFontNameChars && name[n] != 0) {
                g_app.fontSpec.faceName[n] = name[n];
                ++n;
            }
            g_app.fontSpec.faceName[n] = 0;
        }
        std::free(name);
    }

    size_t size = 0;
    if (uint8_t* search = ReadRegistryBinary(u"SearchString", &size)) {
        if (size > 0 && search[0] != 0) {
            // Cut at the first zero, at 33 characters or at the end of the stored bytes.
            size_t n = 0;
            while (n < static_cast<size_t>(kSearchStringChars) && n < size && search[n] != 0) {
                g_app.SearchString[n] = static_cast<char>(search[n]);
                ++n;
            }
            g_app.SearchString[n] = 0;
        }
        std::free(search);
    }

    for (const IntegerSetting& row : kIntegerSettings) row.set(ReadSetting(row));
    if (g_app.Day != 0) {
        DayNumberToHebrew(g_app.Day, g_app.date);
        g_app.captionLength = FormatDateCaption(g_app.date, g_app.caption);
        if (g_app.captionLength == 0) g_app.caption[0] = 0;
        // The lesson always belongs to the day; one stored without it, or with another day's,
        // would open a lesson the day does not show (or none at all).
        g_app.Lesson = DayCodeOfDate(g_app.date.month, g_app.date.day, g_app.date.year);
    } else {
        // No day to keep: a pinned flag without one would keep the reader on no day at all.
        g_app.Flags &= ~kFlagPinnedDay;
    }

    for (int i = 0; i < 3; ++i) {
        g_app.outlineGlyphs[i] = LoadBitmapW(g_app.instance, MAKEINTRESOURCEW(201 + i));
    }
    LoadBookmarks();
    // A reader that ran out of memory has already ended the program: nothing is saved then.
    if (g_phase == SettingsPhase::kNotLoaded) g_phase = SettingsPhase::kLoaded;
    g_writer.saved = g_writer.seen = SettingsSnapshot();
    // A program that moved stores its new path with the next save, whatever that save holds.
    if (g_programPath[0] != 0) {
        char16_t* stored = ReadRegistryString(u"Program Path");
        if (!stored || std::u16string_view(stored) != std::u16string_view(g_programPath)) {
            g_writer.saved.clear();
        }
        std::free(stored);
    }
}

DayNumber StepDay(DayNumber day, int step) {
    // Widened, so that a day at either end of the range cannot overflow.
    const int64_t next = static_cast<int64_t>(day) + step;
    return static_cast<DayNumber>(std::clamp<int64_t>(next, kMinDayNumber, kMaxDayNumber));
}

// ---- The one writer --------------------------------------------------------------------------

namespace {

// The list as the bookmarks reader expects it: little-endian entries and a closing 0.
void PutBookmarks(HKEY key) {
    const size_t count = g_app.bookmarks ? static_cast<size_t>(g_app.bookmarkCount) : 0;
    std::string bytes((count + 1) * 2, '\0');
    for (size_t i = 0; i < count; ++i) {
        bytes[2 * i] = static_cast<char>(g_app.bookmarks[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(g_app.bookmarks[i] >> 8);
    }
    RegSetValueExW(key, u"Bookmarks", 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                   static_cast<DWORD>(bytes.size()));
}

void PutInteger(HKEY key, const char16_t* name, uint32_t value) {
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// Everything that is saved, as one string: two equal snapshots write the same file.
std::string SettingsSnapshot() {
    std::string s;
    auto add = [&](const void* p, size_t n) { s.append(static_cast<const char*>(p), n); };
    add(g_programPath, sizeof g_programPath);
    add(g_app.fontSpec.faceName, sizeof g_app.fontSpec.faceName);
    add(g_app.SearchString, sizeof g_app.SearchString);
    for (const IntegerSetting& row : kIntegerSettings) {
        const int32_t v = row.get();
        add(&v, sizeof v);
    }
    s.push_back(g_app.textView ? 1 : 0);
    for (int i = 0; g_app.bookmarks && i < g_app.bookmarkCount; ++i) {
        add(&g_app.bookmarks[i], sizeof g_app.bookmarks[i]);
    }
    return s;
}

}  // namespace

bool SaveSettings() {
    if (g_phase != SettingsPhase::kLoaded) return true;
    const std::string snapshot = SettingsSnapshot();
    g_writer.seen = snapshot;
    g_writer.pending = false;
    if (snapshot == g_writer.saved) return true;
    // Every value goes into one opening of the key, so closing it writes the file once.
    HKEY key = nullptr;
    LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr,
                                  REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS) {
        if (g_programPath[0] != 0) {
            const size_t n = std::char_traits<char16_t>::length(g_programPath);
            RegSetValueExW(key, u"Program Path", 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(g_programPath),
                           static_cast<DWORD>((n + 1) * sizeof(char16_t)));
        }
        if (g_app.SearchString[0] != 0) {
            RegSetValueExW(key, u"SearchString", 0, REG_BINARY,
                           reinterpret_cast<const BYTE*>(g_app.SearchString),
                           static_cast<DWORD>(std::strlen(g_app.SearchString) + 1));
        }
        if (g_app.fontSpec.faceName[0] != 0) {
            const size_t n = std::char_traits<char16_t>::length(g_app.fontSpec.faceName);
            RegSetValueExW(key, u"FontName", 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(g_app.fontSpec.faceName),
                           static_cast<DWORD>((n + 1) * sizeof(char16_t)));
        }
        for (const IntegerSetting& row : kIntegerSettings) {
            const int32_t v = row.get();
            if ((row.when == WhenWritten::kWhenNotZero && v == 0) ||
                (row.when == WhenWritten::kWithView && !g_app.textView)) {
                continue;
            }
            PutInteger(key, row.name, static_cast<uint32_t>(v));
        }
        PutBookmarks(key);
        status = RegCloseKey(key);
    }
    if (status != ERROR_SUCCESS) {
        // Kept in memory and tried again at the next change (and at the end).
        if (!g_writer.failureShown && !velin::platform::RunsHeadless()) {
            MessageBoxW(g_app.mainWindow,
                        u"The settings could not be saved. They are kept and saving will be "
                        u"tried again at the next change.",
                        u"Error", MB_OK | MB_ICONEXCLAMATION);
        }
        g_writer.failureShown = true;
        return false;
    }
    g_writer.failureShown = false;
    g_writer.saved = snapshot;
    return true;
}

int SettingsIdle(bool ending) {
    if (g_phase != SettingsPhase::kLoaded) return -1;
    const auto now = std::chrono::steady_clock::now();
    std::string snapshot = SettingsSnapshot();
    if (snapshot != g_writer.seen) {
        g_writer.seen = std::move(snapshot);
        // Back where the file is: nothing to write.
        g_writer.pending = g_writer.seen != g_writer.saved;
        g_writer.due = now + std::chrono::milliseconds(kSaveDelayMs);
    }
    if (ending || (g_writer.pending && now >= g_writer.due)) {
        SaveSettings();
        return -1;
    }
    if (!g_writer.pending) return -1;
    return static_cast<int>(
        std::chrono::ceil<std::chrono::milliseconds>(g_writer.due - now).count());
}

void SaveAndQuit() {
    SaveSettings();
    g_phase = SettingsPhase::kSaved;
    for (HBITMAP& glyph : g_app.outlineGlyphs) {
        if (glyph) DeleteObject(glyph);
        glyph = nullptr;
    }
    if (g_app.textView) TextView::Destroy(g_app.textView, DestroyView::kFreeObject);
    g_app.textView = nullptr;
    std::free(g_app.bookmarks);
    g_app.bookmarks = nullptr;
    g_app.bookmarkCount = 0;
    PostQuitMessage(0);
}

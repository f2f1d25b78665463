/*
 * Tests the shell, system and device calls of the platform layer. Each test calls the
 * Windows-style entry points directly and checks results against tables of cases. The cases cover
 * opening addresses, input-panel bookkeeping, the reported OS version, the module path, fixed
 * dates with their weekdays, and the bell. Tests that install a hook or a fixed value reset it
 * before returning so later tests see the defaults.
 */
#include "platform/shell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_opened;
// Hook for opened addresses: keeps each URL in g_opened and returns true, so ShellExecuteEx can
// report success without anything else being opened.
bool RecordUrl(const std::string& url) {
    g_opened.push_back(url);
    return true;
}

TEST(ShellTest, OpenHandsWebAddressesToTheBrowserAndRecordsEveryOne) {
    const struct {
        const char16_t* verb;
        const char16_t* file;
        bool opened;
    } kCases[] = {
        {u"Open", u"http://example.org/cgi-bin/upgrade?p=arm/Ostrelle/Velin%2DEnglish&v=1.84a",
         true},
        {u"open", u"HTTPS://example.org/", true},
        {nullptr, u"mailto:someone@example.org", true},
        {u"Edit", u"http://example.org/", false},  // only Open
        {u"Open", u"/bin/sh", false},              // never a program or a local file
        {u"Open", u"file:///etc/passwd", false},
        {u"Open", u"-help", false},
    };
    // Routes every address the loop opens to RecordUrl; it is cleared again at the end of the
    // loop.
    SetOpenUrlHook(RecordUrl);
    for (const auto& c : kCases) {
        // Emptied per case so the vector comparison sees only this case's call, or none for a
        // refused one.
        g_opened.clear();
        SHELLEXECUTEINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_FLAG_NO_UI;
        info.lpVerb = c.verb;
        info.lpFile = c.file;
        // The UTF-8 form is what the hook records and what LastOpenedAddress returns, so both
        // comparisons use it.
        std::string url = Utf16ToUtf8(c.file);
        SCOPED_TRACE(url);
        EXPECT_EQ(ShellExecuteEx(&info), c.opened ? TRUE : FALSE);
        EXPECT_EQ(g_opened, c.opened ? std::vector<std::string>{url} : std::vector<std::string>{});
        // Every case but the Edit verb expects LastOpenedAddress to hold the file, refused ones
        // such as /bin/sh included; the Edit case leaves it unchecked.
        if (c.verb == nullptr || Utf16ToUtf8(c.verb) != "Edit") {
            EXPECT_EQ(LastOpenedAddress(), url);
        }
    }
    // Without a hook the headless platform still records the address and reports TRUE.
    SetOpenUrlHook(nullptr);

    // Headless: recorded, reported as opened.
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.lpVerb = u"Open";
    info.lpFile = u"http://example.org/headless";
    EXPECT_EQ(ShellExecuteEx(&info), TRUE);
    EXPECT_EQ(LastOpenedAddress(), "http://example.org/headless");
    // A cbSize smaller than the structure fails, as does a null pointer.
    info.cbSize = 4;
    EXPECT_EQ(ShellExecuteEx(&info), FALSE);
    EXPECT_EQ(ShellExecuteEx(nullptr), FALSE);
}

TEST(ShellTest, InputPanelCallsAreRecorded) {
    ResetSipCalls();
    // A made-up handle: it is only stored and compared, never used as a window.
    HWND window = reinterpret_cast<HWND>(0x1234);
    EXPECT_TRUE(SHSipPreference(window, SIP_FORCEDOWN));
    EXPECT_TRUE(SipShowIM(SIPF_OFF));
    // 9 is not a known preference, so it fails and is not counted; preferenceCalls stays 1.
    EXPECT_FALSE(SHSipPreference(window, 9));
    const SipRecord& calls = SipCalls();
    EXPECT_EQ(calls.preferenceCalls, 1);
    EXPECT_EQ(calls.preferenceWindow, window);
    EXPECT_EQ(calls.preference, SIP_FORCEDOWN);
    EXPECT_EQ(calls.showCalls, 1);
    EXPECT_EQ(calls.showFlags, SIPF_OFF);

    SHACTIVATEINFO activate{};
    activate.cbSize = sizeof activate;
    EXPECT_TRUE(SHHandleWMSettingChange(window, 0, 0, &activate));
    // Null activation info fails.
    EXPECT_FALSE(SHHandleWMSettingChange(window, 0, 0, nullptr));
}

TEST(ShellTest, VersionIsFiveOneUnlessSet) {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwMajorVersion, 5u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_WIN32_CE);

    const struct {
        const char* text;
        bool ok;
        DWORD major, minor;
    } kCases[] = {
        {"4.20", true, 4, 20}, {"4.21", true, 4, 21},  {"4.2", true, 4, 2},
        {"4", false, 0, 0},    {"4.", false, 0, 0},    {"a.b", false, 0, 0},
        {"-4.2", false, 0, 0}, {"4.2.1", false, 0, 0}, {"70000.1", false, 0, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        // Resetting to 5.1 first lets a rejected text show that the version stayed 5.1 rather than
        // keeping an earlier case's value.
        ASSERT_TRUE(SetOsVersion("5.1"));
        EXPECT_EQ(SetOsVersion(c.text), c.ok);
        ASSERT_TRUE(GetVersionExW(&info));
        EXPECT_EQ(info.dwMajorVersion, c.ok ? c.major : 5u);
        EXPECT_EQ(info.dwMinorVersion, c.ok ? c.minor : 1u);
    }
    SetOsVersion("5.1");
    // A size field of 4 is too small for OSVERSIONINFOW and fails.
    info.dwOSVersionInfoSize = 4;
    EXPECT_FALSE(GetVersionExW(&info));
}

TEST(ShellTest, ModuleFileNameIsTheProgramsPath) {
    char path[4096];
    // readlink does not add a terminator, so one byte is kept spare and n gives the length.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    ASSERT_GT(n, 0);
    std::u16string expected = Utf8ToUtf16(std::string(path, static_cast<size_t>(n)));

    WCHAR buffer[260];
    DWORD length = GetModuleFileNameW(nullptr, buffer, 260);
    // The returned length excludes the terminator.
    ASSERT_EQ(length, expected.size());
    EXPECT_EQ(std::u16string(buffer), expected);
    EXPECT_EQ(GetModuleFileNameW(GetModuleHandleW(nullptr), buffer, 260), length);

    // Too small: cut, terminated, and the full size says so.
    WCHAR small[5];
    // With room for 5 characters the call returns 5, the buffer size, to signal truncation; it
    // holds the first 4 characters plus the terminator.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
    EXPECT_EQ(std::u16string(small), expected.substr(0, 4));
    // 8 is not a module handle, so the call returns 0.
    EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(8), buffer, 260), 0u);
}

// Weekdays count from Sunday as 0: Thursday is 4, Saturday 6, Monday 1.
TEST(ShellTest, FixedDatesAndTheirWeekdays) {
    const struct {
        const char* text;
        bool ok;
        WORD year, month, day, weekday;
    } kCases[] = {
        {"2024-02-29", true, 2024, 2, 29, 4},  // leap day, a Thursday
        {"2000-01-01", true, 2000, 1, 1, 6},  {"0001-01-01", true, 1, 1, 1, 1},  // a Monday
        {"2023-02-29", false, 0, 0, 0, 0},                                       // not a leap year
        {"1900-02-29", false, 0, 0, 0, 0},    {"2024-13-01", false, 0, 0, 0, 0},
        {"2024-00-10", false, 0, 0, 0, 0},    {"2024-1-01", false, 0, 0, 0, 0},
        {"0000-01-01", false, 0, 0, 0, 0},    {"2024-01-01x", false, 0, 0, 0, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        // Cleared each time so every case starts with no fixed date.
        ClearFixedDate();
        EXPECT_EQ(SetFixedDate(c.text), c.ok);
        if (!c.ok) continue;
        SYSTEMTIME t{};
        GetLocalTime(&t);
        EXPECT_EQ(t.wYear, c.year);
        EXPECT_EQ(t.wMonth, c.month);
        EXPECT_EQ(t.wDay, c.day);
        EXPECT_EQ(t.wDayOfWeek, c.weekday);
        // A fixed date reads as noon.
        EXPECT_EQ(t.wHour, 12);
        EXPECT_EQ(t.wMinute, 0);
    }
    ClearFixedDate();
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // With the date cleared the real clock is used, so only loose bounds are checked.
    EXPECT_GE(now.wYear, 2024);
    EXPECT_LE(now.wDayOfWeek, 6);
}

int g_beeps = 0;
TEST(ShellTest, MessageBeepRingsTheBellWhenThereIsOne) {
    // Without a bell hook MessageBeep still succeeds.
    EXPECT_TRUE(MessageBeep(0));
    // The lambda captures nothing, so it converts to a plain function pointer; g_beeps is global
    // for that reason.
    SetBellHook([](UINT) { ++g_beeps; });
    EXPECT_TRUE(MessageBeep(0x10));
    SetBellHook(nullptr);
    // Only the beep made while the hook was set is counted.
    EXPECT_EQ(g_beeps, 1);
}

}  // namespace

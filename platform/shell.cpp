/*
 * Implements the shell and system services on the platform's state from S(). ShellExecuteEx
 * records each address and hands web schemes to the open-URL hook. The soft input panel calls are
 * only counted in a record that SipCalls reads and ResetSipCalls clears. GetVersionExW,
 * GetLocalTime and MessageBeep answer from settings that the setters fill, and the setters parse
 * their text with ParseNumber. The instance handle is the address of a file-level variable, and
 * GetModuleFileNameW compares against that same handle.
 */
#include "platform/shell.h"

#include <unistd.h>

#include <charconv>
#include <ctime>
#include <optional>

#include "calendar/hebrew_date.h"
#include "platform/internal.h"

namespace {

using velin::platform::S;

// The instance handle only has to be unique and not null, so it is this variable's address;
// it stays outside the platform's state, which a restart replaces.
char g_instanceTag;

bool IsWebAddress(std::string_view url) {
    size_t colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view scheme = url.substr(0, colon);
    for (std::string_view web : {"http", "https", "ftp", "mailto"}) {
        if (EqualsIgnoreAsciiCase(scheme, web)) return true;
    }
    return false;
}

// Only ASCII digits pass the loop, so an empty text, a sign or a space fails. from_chars can still
// fail on a value past int's range, such as "99999999999".
bool ParseNumber(std::string_view text, int* out) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

BOOL ShellExecuteEx(SHELLEXECUTEINFO* info) {
    if (info == nullptr || info->cbSize != sizeof(SHELLEXECUTEINFO) || info->lpFile == nullptr ||
        info->lpFile[0] == 0) {
        return FALSE;
    }
    if (info->lpVerb != nullptr &&
        !EqualsIgnoreAsciiCase(std::u16string_view(info->lpVerb), u"open"))
        return FALSE;
    // The address is stored before the scheme check, so LastOpenedAddress also reports a refused
    // address. A call that failed the checks above leaves it unchanged.
    std::string& address = S().shell.lastAddress;
    address = Utf16ToUtf8(info->lpFile);
    const OpenUrlHook openUrl = S().settings.openUrl;
    // With no hook installed, a web address counts as opened. With a hook, its answer decides.
    bool opened = IsWebAddress(address) && (openUrl == nullptr || openUrl(address));
    // 33 is the smallest value above 32, the success threshold for hInstApp.
    info->hInstApp = reinterpret_cast<HINSTANCE>(opened ? 33 : SE_ERR_NOASSOC);
    return opened ? TRUE : FALSE;
}

void SetOpenUrlHook(OpenUrlHook hook) { S().settings.openUrl = hook; }
const std::string& LastOpenedAddress() { return S().shell.lastAddress; }

BOOL SHSipPreference(HWND hwnd, SIPSTATE state) {
    // A state outside SIP_UP..SIP_INPUTDIALOG is refused and not counted.
    if (state < SIP_UP || state > SIP_INPUTDIALOG) return FALSE;
    SipRecord& sip = S().shell.sip;
    ++sip.preferenceCalls;
    sip.preferenceWindow = hwnd;
    sip.preference = state;
    return TRUE;
}

BOOL SipShowIM(DWORD flags) {
    SipRecord& sip = S().shell.sip;
    ++sip.showCalls;
    sip.showFlags = flags;
    return TRUE;
}

const SipRecord& SipCalls() { return S().shell.sip; }
void ResetSipCalls() { S().shell.sip = SipRecord{}; }

BOOL SHHandleWMSettingChange(HWND, WPARAM, LPARAM, SHACTIVATEINFO* info) {
    return info != nullptr && info->cbSize == sizeof(SHACTIVATEINFO) ? TRUE : FALSE;
}

BOOL GetVersionExW(OSVERSIONINFOW* info) {
    if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) return FALSE;
    info->dwMajorVersion = S().settings.osMajor;
    info->dwMinorVersion = S().settings.osMinor;
    info->dwBuildNumber = 0;
    info->dwPlatformId = VER_PLATFORM_WIN32_CE;
    info->szCSDVersion[0] = 0;
    return TRUE;
}

bool SetOsVersion(std::string_view text) {
    size_t dot = text.find('.');
    // "5.1" gives 5 and 1. "5." fails because its empty minor part fails ParseNumber. "5.1.2"
    // fails because the minor part "1.2" holds a dot.
    int major, minor;
    if (dot == std::string_view::npos || !ParseNumber(text.substr(0, dot), &major) ||
        !ParseNumber(text.substr(dot + 1), &minor) || major > 0xFFFF || minor > 0xFFFF) {
        return false;
    }
    S().settings.osMajor = static_cast<DWORD>(major);
    S().settings.osMinor = static_cast<DWORD>(minor);
    return true;
}

HINSTANCE GetModuleHandleW(LPCWSTR moduleName) {
    // Only a null name, meaning this program, has a handle; any named module gets null.
    if (moduleName != nullptr) return nullptr;
    return reinterpret_cast<HINSTANCE>(&g_instanceTag);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
    if ((module != nullptr && module != GetModuleHandleW(nullptr)) || buffer == nullptr ||
        size == 0) {
        return 0;
    }
    std::string path(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    // readlink does not terminate the path. A result that fills the whole buffer may have been
    // cut, so it is treated as a failure.
    if (n <= 0 || static_cast<size_t>(n) >= path.size()) {
        buffer[0] = 0;
        return 0;
    }
    path.resize(static_cast<size_t>(n));
    std::u16string wide = Utf8ToUtf16(path);
    // For size 10 and a path of 12 code units, 9 units are copied, the terminator goes at index 9,
    // and the call returns 10.
    if (wide.size() >= size) {
        // Cut to fit and still terminated; the full size tells the caller it was cut.
        wide.copy(buffer, size - 1);
        buffer[size - 1] = 0;
        return size;
    }
    wide.copy(buffer, wide.size());
    buffer[wide.size()] = 0;
    return static_cast<DWORD>(wide.size());
}

void GetLocalTime(SYSTEMTIME* time) {
    if (time == nullptr) return;
    // A fixed date takes its weekday from the day number modulo 7 and always reads as noon.
    if (const auto& fixed = S().settings.fixedDate) {
        const velin::platform::FixedDate& d = *fixed;
        *time = SYSTEMTIME{static_cast<WORD>(d.year),
                           static_cast<WORD>(d.month),
                           static_cast<WORD>(GregorianToDayNumber(d.month, d.day, d.year) % 7),
                           static_cast<WORD>(d.day),
                           12,
                           0,
                           0,
                           0};
        return;
    }
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets. Milliseconds come from the
    // nanosecond part.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    *time = SYSTEMTIME{static_cast<WORD>(local.tm_year + 1900), static_cast<WORD>(local.tm_mon + 1),
                       static_cast<WORD>(local.tm_wday), static_cast<WORD>(local.tm_mday),
                       static_cast<WORD>(local.tm_hour), static_cast<WORD>(local.tm_min),
                       // a leap second reads as the 59th
                       static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec),
                       static_cast<WORD>(now.tv_nsec / 1000000)};
}

bool SetFixedDate(std::string_view text) {
    int year, month, day;
    // "2024-02-30" has the right shape and digits but fails the month-length check. A 4-digit year
    // keeps the range at 1..9999.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
        !ParseNumber(text.substr(0, 4), &year) || !ParseNumber(text.substr(5, 2), &month) ||
        !ParseNumber(text.substr(8, 2), &day) || year < 1 || month < 1 || month > 12 || day < 1 ||
        day > kGregorianMonthDays[IsGregorianLeapYear(year) ? 1 : 0][month]) {
        return false;
    }
    S().settings.fixedDate = velin::platform::FixedDate{year, month, day};
    return true;
}

void ClearFixedDate() { S().settings.fixedDate.reset(); }

void SetBellHook(BellHook hook) { S().settings.bell = hook; }

BOOL MessageBeep(UINT type) {
    // With no bell installed, nothing happens and the call still reports success.
    if (const BellHook bell = S().settings.bell) bell(type);
    return TRUE;
}

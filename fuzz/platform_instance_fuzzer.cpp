// The single-instance service on requests from another program: the input is a run of
// requests of the wire size (the last one may be short), answered one after the other by a
// headless program with a main window and a child. Window handles 1 and 2 in a request stand
// for those two windows, so that every operation reaches a live window as well as made-up ones.
// A reply is given exactly for a whole request with the mark, and a search by the main
// window's class finds it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/internal.h"
#include "platform/registry.h"

namespace {

constexpr uint32_t kMagic = 0x56454C31;
constexpr size_t kReplySize = 24;
// Where the fields lie in a request: mark, operation, window, message, flags, parameters, class
// and title (64 UTF-16 units each).
constexpr size_t kOpAt = 4, kWindowAt = 8, kFlagsAt = 20, kClassAt = 40;

LRESULT KeepOpen(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) return 0;  // the windows stay for the next request
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

struct Windows {
    HWND main = nullptr;
    HWND child = nullptr;
};

const Windows& Program() {
    static const Windows windows = [] {
        // A settings path of its own: the single-instance socket is named after it, and
        // another program's socket must not be met.
        SetRegistryFilePath("/tmp/velin-fuzz-" + std::to_string(getpid()) + ".reg");
        velin::platform::SetDefaultFaceName(u"Velin Test");
        velin::platform::PlatformOptions options;
        options.headless = true;
        if (velin::platform::StartPlatform(options) != velin::platform::StartStatus::kOk) abort();
        std::atexit([] { velin::platform::StopPlatform(); });  // removes the socket
        WNDCLASSW wc{};
        wc.lpfnWndProc = KeepOpen;
        wc.lpszClassName = u"VelinFuzz";
        RegisterClassW(&wc);
        Windows w;
        w.main = CreateWindowExW(0, u"VelinFuzz", u"Main", WS_VISIBLE, 0, 0, 240, 320, nullptr,
                                 nullptr, nullptr, nullptr);
        w.child = CreateWindowExW(0, u"VelinFuzz", u"Child", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100,
                                  w.main, nullptr, nullptr, nullptr);
        if (!w.main || !w.child) abort();
        return w;
    }();
    return windows;
}

template <typename T>
T Get(const std::string& bytes, size_t at) {
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Windows& windows = Program();
    const size_t wire = velin::platform::RendezvousRequestSize();
    std::string_view input(reinterpret_cast<const char*>(data), size);
    while (!input.empty()) {
        std::string request(input.substr(0, wire));
        input.remove_prefix(request.size());
        if (request.size() >= kWindowAt + 8) {
            const uint64_t stands = Get<uint64_t>(request, kWindowAt);
            const HWND handle = stands == 1 ? windows.main : stands == 2 ? windows.child : nullptr;
            if (handle) {
                const uint64_t real = reinterpret_cast<uintptr_t>(handle);
                std::memcpy(request.data() + kWindowAt, &real, sizeof real);
            }
        }
        const std::string reply = velin::platform::AnswerRendezvousRequest(request);
        const bool whole = request.size() == wire && Get<uint32_t>(request, 0) == kMagic;
        if (reply.size() != (whole ? kReplySize : 0)) abort();
        if (!whole || Get<uint32_t>(request, kOpAt) != 1) continue;
        // A search by class alone, for the main window's class, finds a window of that class.
        const uint32_t flags = Get<uint32_t>(request, kFlagsAt);
        const std::u16string cls = u"VelinFuzz";
        if ((flags & 3) == 1 &&
            std::memcmp(request.data() + kClassAt, cls.c_str(), (cls.size() + 1) * 2) == 0 &&
            Get<uint64_t>(reply, 16) == 0) {
            abort();
        }
    }
    return 0;
}

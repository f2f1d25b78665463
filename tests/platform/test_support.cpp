/*
 * Implements the per-test fixture that starts a headless platform with its own folder and registry
 * file. It also provides helpers that queue input events and then pump messages, and a pixel
 * reader for the screen.
 */
#include "test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/golden.h"

namespace velin::platform::testing {

std::string MakeTempDir(const std::string& name) {
    const char* base = std::getenv("TEST_TMPDIR");
    // Uses TEST_TMPDIR when set and non-empty, else /tmp; the process id and name keep folders of
    // concurrent runs and tests apart.
    std::filesystem::path p = std::filesystem::path(base && *base ? base : "/tmp") /
                              ("velin-platform-" + std::to_string(getpid()) + "-" + name);
    // Removing first clears anything left from an earlier run with the same name.
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string();
}

void PlatformTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = MakeTempDir(std::string(info->test_suite_name()) + "-" + info->name());
    // Set before StartPlatform so each test's registry lives in its own folder.
    SetRegistryFilePath(dir_ + "/registry.reg");
    SetDefaultFaceName(u"Velin Test");
    PlatformOptions options;
    options.headless = true;
    ASSERT_EQ(StartPlatform(options), StartStatus::kOk);
}

void PlatformTest::TearDown() {
    StopPlatform();
    std::filesystem::remove_all(dir_);
}

void PlatformTest::Pump() {
    MSG m;
    // The guard stops after 100000 messages, so a handler that keeps posting cannot hang the test.
    for (int guard = 0; guard < 100000 && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
        if (m.message == WM_QUIT) {
            // Posted again rather than dispatched so the quit is still in the queue.
            PostQuitMessage(static_cast<int>(m.wParam));  // leave it for the test to see
            return;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

void PlatformTest::Key(UINT vk, bool ctrl, bool alt, bool shift) {
    // Each key queues a down and an up with the same modifiers, then one pump delivers both.
    S().input.push_back(InputEvent{InputEvent::kKeyDown, vk, 0, 0, ctrl, alt, shift});
    S().input.push_back(InputEvent{InputEvent::kKeyUp, vk, 0, 0, ctrl, alt, shift});
    Pump();
}

void PlatformTest::PenDown(int x, int y) {
    S().input.push_back(InputEvent{InputEvent::kPenDown, 0, x, y, false, false, false});
    Pump();
}
void PlatformTest::PenMove(int x, int y) {
    S().input.push_back(InputEvent{InputEvent::kPenMove, 0, x, y, false, false, false});
    Pump();
}
void PlatformTest::PenUp(int x, int y) {
    S().input.push_back(InputEvent{InputEvent::kPenUp, 0, x, y, false, false, false});
    Pump();
}
void PlatformTest::Tap(int x, int y) {
    // Pumps after the pen goes down and again after it lifts.
    PenDown(x, y);
    PenUp(x, y);
}

uint32_t PlatformTest::Pixel(int x, int y) {
    const Framebuffer& fb = S().screen;
    // Row-major: on a 240-pixel-wide screen, (3, 2) reads index 2 * 240 + 3 = 483.
    return fb.pixels[static_cast<size_t>(y) * fb.width + x];
}

::testing::AssertionResult MatchesGolden(const Image& actual, const std::string& name) {
    return velin::testing::MatchesGoldenImage(actual, "tests/platform", name);
}

}  // namespace velin::platform::testing

// A restart of the layer: StopPlatform forgets what the run left behind and keeps what the
// program set before it started the layer.
#include <cstring>

#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/shell.h"
#include "test_support.h"

namespace velin::platform::testing {
namespace {

int g_beeps = 0;

class RestartTest : public PlatformTest {
  protected:
    void TearDown() override {
        SetOsVersion("5.1");
        ClearFixedDate();
        SetBellHook(nullptr);
        PlatformTest::TearDown();
    }
    static void Restart() {
        StopPlatform();
        PlatformOptions options;
        options.headless = true;
        ASSERT_EQ(StartPlatform(options), StartStatus::kOk);
    }
};

TEST_F(RestartTest, StopForgetsTheRunAndKeepsWhatTheProgramSet) {
    ASSERT_TRUE(SetOsVersion("4.20"));
    ASSERT_TRUE(SetFixedDate("2024-03-05"));
    SetBellHook([](UINT) { ++g_beeps; });

    // A run that ends with the clipboard open and holding text, a menu, shell calls.
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    HLOCAL block = LocalAlloc(LMEM_ZEROINIT, 8);
    ASSERT_NE(block, nullptr);
    std::memcpy(block, u"abc", 6);
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, block), nullptr);
    HMENU menu = LoadMenuW(nullptr, MAKEINTRESOURCEW(102));
    ASSERT_GT(GetMenuItemCount(menu), 0);
    SHELLEXECUTEINFO info{};
    info.cbSize = sizeof info;
    info.lpFile = u"http://example.org/";
    ASSERT_TRUE(ShellExecuteEx(&info));
    ASSERT_TRUE(SHSipPreference(nullptr, SIP_DOWN));

    Restart();

    // The clipboard is closed and empty, so the next run can use it.
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(GetMenuItemCount(menu), -1) << "the old run's menu handle is no longer live";
    EXPECT_EQ(LastOpenedAddress(), "");
    EXPECT_EQ(SipCalls().preferenceCalls, 0);

    // The switches and hooks set before the start stay.
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    ASSERT_TRUE(GetVersionExW(&version));
    EXPECT_EQ(version.dwMajorVersion, 4u);
    EXPECT_EQ(version.dwMinorVersion, 20u);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    EXPECT_EQ(now.wYear, 2024);
    EXPECT_EQ(now.wMonth, 3);
    EXPECT_EQ(now.wDay, 5);
    g_beeps = 0;
    MessageBeep(MB_OK);
    EXPECT_EQ(g_beeps, 1);
}

}  // namespace
}  // namespace velin::platform::testing

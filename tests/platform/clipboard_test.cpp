/*
 * Runs the platform clipboard through the Windows-style calls twice: once headless, and once with
 * hooks that send it on to g_desktop, which holds the desktop side as UTF-8. Put and Get wrap the
 * open, set or read, close sequence. Each parameterised test starts from ResetClipboard, and in
 * the Desktop run it also installs the hooks, so the same checks cover both paths. The two plain
 * tests check how desktop text is decoded, how long a handed-out block stays fixed, and how local
 * memory blocks behave.
 */
#include "platform/clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "book/book.h"

namespace {

// Allocates one UTF-16 unit more than the text and writes the terminating zero itself, so "ab"
// takes 6 bytes. The handle is written through directly because this platform's LocalLock returns
// the handle unchanged, as LocalMemoryTest checks.
HLOCAL TextBlock(std::u16string_view text) {
    HLOCAL block = LocalAlloc(LMEM_MOVEABLE, (text.size() + 1) * 2);
    auto* p = static_cast<char16_t*>(block);
    text.copy(p, text.size());
    p[text.size()] = 0;
    return block;
}

// Emptying first makes the new text the only content. Success means SetClipboardData handed back
// the same block.
bool Put(std::u16string_view text) {
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    HLOCAL block = TextBlock(text);
    bool ok = SetClipboardData(CF_UNICODETEXT, block) == block;
    CloseClipboard();
    return ok;
}

// Gives nullopt both when the clipboard cannot be opened and when it holds no Unicode text. The
// string is copied before CloseClipboard, because the data pointer is only promised until the
// close.
std::optional<std::u16string> Get() {
    if (!OpenClipboard(nullptr)) return std::nullopt;
    auto* text = static_cast<const char16_t*>(GetClipboardData(CF_UNICODETEXT));
    std::optional<std::u16string> out;
    if (text != nullptr) out = std::u16string(text);
    CloseClipboard();
    return out;
}

// The desktop's clipboard, as the desktop backend would reach it.
std::optional<std::string> g_desktop;
// Reports false while g_desktop is empty, so the desktop side reads as holding nothing.
bool DesktopGet(std::string* utf8) {
    if (!g_desktop) return false;
    *utf8 = *g_desktop;
    return true;
}
void DesktopSet(const std::string* utf8) {
    // A null pointer means clear, which is how emptying the clipboard reaches the desktop side.
    g_desktop = utf8 ? std::optional<std::string>(*utf8) : std::nullopt;
}

class ClipboardTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        ResetClipboard();
        g_desktop.reset();
        // The hooks go in after both sides are reset, so the Desktop run starts with nothing on
        // either side.
        if (GetParam()) SetClipboardHooks({DesktopGet, DesktopSet});
    }
    void TearDown() override { ResetClipboard(); }
};

// Latin-1 (the book's characters), CR LF line ends and a character outside the BMP.
constexpr std::u16string_view kText = u"abc \u00D5\u00E9\r\n\U0001F600";

TEST_P(ClipboardTest, TextRoundTrips) {
    EXPECT_EQ(Get(), std::nullopt);
    ASSERT_TRUE(Put(kText));
    EXPECT_EQ(Get(), std::u16string(kText));
    std::u16string peeked;
    ASSERT_TRUE(PeekClipboardText(&peeked));
    EXPECT_EQ(peeked, kText);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    // The desktop side holds the same text as UTF-8: the CR LF pair is kept and the character
    // outside the BMP becomes one four-byte sequence, not two surrogates.
    if (GetParam()) {
        EXPECT_EQ(g_desktop, "abc \xC3\x95\xC3\xA9\r\n\xF0\x9F\x98\x80");
    }

    // Emptying leaves nothing, here and on the desktop.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
    CloseClipboard();
    EXPECT_FALSE(PeekClipboardText(&peeked));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
}

// The calls run in order. Before OpenClipboard every call fails. A second open fails while the
// clipboard is already open. While it is open, a set is refused for any format other than
// CF_UNICODETEXT and for a null block.
TEST_P(ClipboardTest, TheClipboardMustBeOpenAndIsOpenedOnce) {
    HLOCAL block = TextBlock(u"x");
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), nullptr) << "not open";
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
    EXPECT_FALSE(CloseClipboard());
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));
    EXPECT_EQ(SetClipboardData(1, block), nullptr) << "only Unicode text";
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, nullptr), nullptr);
    EXPECT_TRUE(CloseClipboard());
    LocalFree(block);  // every refusal left the block with the caller
}

// The block holds exactly two characters and no zero, yet the peek stops at the block's end
// instead of reading past it.
TEST_P(ClipboardTest, ABlockWithoutItsZeroIsReadToItsEnd) {
    HLOCAL block = LocalAlloc(LMEM_MOVEABLE, 4);
    std::memcpy(block, u"ab", 4);  // no terminating zero
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    ASSERT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
    CloseClipboard();
    std::u16string text;
    ASSERT_TRUE(PeekClipboardText(&text));
    EXPECT_EQ(text, u"ab");
}

// The name generator gives each run a readable suffix, so reports show TextRoundTrips/Headless and
// TextRoundTrips/Desktop.
INSTANTIATE_TEST_SUITE_P(HeadlessAndDesktop, ClipboardTest, ::testing::Bool(),
                         [](const auto& param_info) {
                             return param_info.param ? "Desktop" : "Headless";
                         });

TEST(ClipboardDesktopTest, TextThatAnotherProgramCopiedIsRead) {
    ResetClipboard();
    SetClipboardHooks({DesktopGet, DesktopSet});
    // The stray 0xFF byte is not valid UTF-8 and is read back as U+FFFD, while the valid two-byte
    // é is decoded normally.
    g_desktop = "caf\xC3\xA9 \xFF";  // a stray byte that is not UTF-8
    std::optional<std::u16string> text = Get();
    EXPECT_EQ(text, u"caf\u00E9 \uFFFD");
    // A block handed out stays valid until the clipboard is closed.
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE first = GetClipboardData(CF_UNICODETEXT);
    g_desktop = "changed";
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), first);
    CloseClipboard();
    EXPECT_EQ(Get(), u"changed");
    ResetClipboard();
}

TEST(LocalMemoryTest, BlocksKeepTheirSizeAndCanFail) {
    HLOCAL zeroed = LocalAlloc(LPTR, 6);
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(LocalSize(zeroed), 6u);
    EXPECT_EQ(LocalLock(zeroed), zeroed);
    EXPECT_EQ(std::memcmp(zeroed, "\0\0\0\0\0\0", 6), 0);
    EXPECT_EQ(LocalFree(zeroed), nullptr);
    EXPECT_EQ(LocalFree(nullptr), nullptr);
    // Both requests that follow return null, and the second one asks for SIZE_MAX bytes.
    FailNextAllocations(0, 1);
    EXPECT_EQ(LocalAlloc(LMEM_MOVEABLE, 10), nullptr);
    EXPECT_EQ(LocalAlloc(LMEM_MOVEABLE, SIZE_MAX), nullptr);
}

}  // namespace

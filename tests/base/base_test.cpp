#include "base/base.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "base/file.h"

namespace {

TEST(AllocBytes, FailsTheChosenCallsOnly) {
    // Two calls pass, the next two fail, and every later one passes again.
    FailNextAllocations(2, 2);
    const bool expected[] = {true, true, false, false, true};
    for (bool succeeds : expected) {
        std::unique_ptr<void, FreeBytes> block(AllocBytes(16));
        EXPECT_EQ(block != nullptr, succeeds);
    }
    // A block of no bytes is still a block, not a failure.
    std::unique_ptr<void, FreeBytes> empty(AllocBytes(0));
    EXPECT_NE(empty, nullptr);
}

TEST(TextConversions, ReplaceWhatCannotBeConverted) {
    const struct {
        std::u16string wide;
        std::string utf8;
    } kCases[] = {
        {u"\u00D5", "\xC3\x95"},
        {u"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD"},  // unpaired high surrogate
        {std::u16string(1, char16_t(0xDC00)), "\xEF\xBF\xBD"},  // low surrogate first
        // A high surrogate followed by another unit: the other unit is kept.
        {std::u16string{char16_t(0xD83D), u'a'},
         "\xEF\xBF\xBD"
         "a"},
    };
    for (const auto& c : kCases) EXPECT_EQ(Utf16ToUtf8(c.wide), c.utf8);
    EXPECT_EQ(Utf16ToUtf8(u"a\r\nb\r", LineEnds::kLf), "a\nb\r");  // a lone CR is kept

    EXPECT_EQ(Utf8ToUtf16("a\xC0\x80z"), u"a\uFFFD\uFFFDz");        // an overlong zero
    EXPECT_EQ(Utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD\uFFFD\uFFFD");  // an encoded surrogate
    EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), u"\uFFFD\uFFFD");            // cut short
    EXPECT_EQ(Utf8ToUtf16("\xF4\x90\x80\x80"), u"\uFFFD\uFFFD\uFFFD\uFFFD");  // above U+10FFFF
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
    std::u16string out = u"kept";
    EXPECT_FALSE(DecodeUtf8("ok\xFF", &out));
    EXPECT_EQ(out, u"kept");
    EXPECT_TRUE(DecodeUtf8("\xC3\x95", &out));
    EXPECT_EQ(out, u"\u00D5");
}

TEST(EqualsIgnoreAsciiCase, FoldsOnlyAsciiLetters) {
    const struct {
        std::string_view a, b;
        bool equal;
    } kCases[] = {
        {"Ctrl", "cTRL", true},
        {"", "", true},
        {"ctrl", "ctrl ", false},
        // Pairs 32 apart that are not letters: a fold by setting bit 5 would join them.
        {"[", "{", false},
        {"@", "`", false},
        {"\xC0", "\xE0", false},  // Latin-1 letters compare as they are
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(EqualsIgnoreAsciiCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    }
    EXPECT_TRUE(EqualsIgnoreAsciiCase(std::u16string_view(u"OPEN"), u"open"));
    EXPECT_FALSE(EqualsIgnoreAsciiCase(std::u16string_view(u"\u00C9"), u"\u00E9"));
    EXPECT_FALSE(EqualsIgnoreAsciiCase(std::u16string_view(u"open"), u"ope"));
}

}  // namespace

TEST(WriteFileAtomically, ReplacesWholeOrLeavesTheOldFile) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(VELIN_BINARY_DIR) / "tests" / "base_write";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "out.txt").string();
    auto read = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    ASSERT_TRUE(WriteFileAtomically(path, "old"));
    ASSERT_TRUE(WriteFileAtomically(path, std::string_view("new\0bytes", 9)));
    EXPECT_EQ(read(path), std::string("new\0bytes", 9));
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    // A target that cannot be replaced (a folder) keeps what was there and leaves no temporary.
    const std::string folder = (dir / "folder").string();
    fs::create_directories(folder + "/inside");
    EXPECT_FALSE(WriteFileAtomically(folder, "text"));
    EXPECT_TRUE(fs::is_directory(folder + "/inside"));
    EXPECT_FALSE(fs::exists(folder + ".tmp"));
    // A folder that does not exist cannot take the temporary file.
    EXPECT_FALSE(WriteFileAtomically((dir / "missing" / "x.txt").string(), "text"));
}

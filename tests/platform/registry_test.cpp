/*
 * Tests for the registry layer that keeps registry keys and values in a REGEDIT4-style text file.
 * Each test points the layer at a fresh temporary folder in SetUp. It then either sets values
 * through an opened key or writes the file by hand, and checks both the file text and what a later
 * open and query return. Closing a key that was changed writes the whole file. Calling
 * SetRegistryFilePath again makes the next open read the file anew, which is how the tests act as
 * a fresh program. Write faults are injected to check that a failed write keeps the old file.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The key path every test writes its values under; the doubled backslash in the literal is one
// separator.
constexpr const char16_t* kSettings = u"Ostrelle\\Velin-English";

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Encodes each UTF-16 unit low byte first and adds two zero bytes as the terminator, so u"Tahoma"
// gives 6 * 2 + 2 = 14 bytes, the size a REG_SZ query reports.
std::vector<uint8_t> Utf16Bytes(std::u16string_view s) {
    std::vector<uint8_t> out;
    for (char16_t c : s) {
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the array must be writable and must
        // be read back only after the call.
        char pattern[] = "/tmp/velin-registry-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        file_ = dir_ / "registry.reg";
        // Every test starts against a file in its own folder that does not exist yet.
        SetRegistryFilePath(file_.string());
    }
    void TearDown() override {
        // Detaches the layer from the file before the folder is removed, so no later flush writes
        // into a deleted path.
        SetRegistryFilePath("");
        fs::remove_all(dir_);
    }

    // Sets values in one opening of the settings key and closes it, which writes the file.
    LONG SetValues(const std::vector<RegValueEntry>& values) {
        HKEY key = nullptr;
        LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, kSettings, 0, nullptr, 0, KEY_ALL_ACCESS,
                                      nullptr, &key, nullptr);
        // On a failed create there is no key to set values on or to close, so the status is
        // returned as it is.
        if (status != ERROR_SUCCESS) return status;
        for (const RegValueEntry& v : values) {
            EXPECT_EQ(RegSetValueExW(key, v.name.c_str(), 0, v.type, v.data.data(),
                                     static_cast<DWORD>(v.data.size())),
                      ERROR_SUCCESS);
        }
        // The close status is what the tests compare, because the write happens here and
        // ERROR_REGISTRY_IO_FAILED comes back from this call.
        return RegCloseKey(key);
    }

    // Reads a value as a fresh program would: the file is loaded anew.
    bool Query(std::u16string_view keyPath, const std::u16string& name, DWORD* type,
               std::vector<uint8_t>* data) {
        HKEY key = nullptr;
        std::u16string path(keyPath);
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            return false;
        }
        DWORD size = 0;
        // The first call passes no buffer and only learns the size; the second reads into a buffer
        // of exactly that size.
        LONG status = RegQueryValueExW(key, name.c_str(), nullptr, type, nullptr, &size);
        if (status == ERROR_SUCCESS) {
            // The buffer is filled with a marker byte, so any byte the second read fails to fill
            // shows up as a mismatch with the expected data.
            data->assign(size, 0xCC);
            status = RegQueryValueExW(key, name.c_str(), nullptr, type, data->data(), &size);
        }
        // Reading leaves nothing to write, so the close is expected to succeed even when the query
        // failed.
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
        return status == ERROR_SUCCESS;
    }

    void Reload() { SetRegistryFilePath(file_.string()); }

    fs::path dir_;
    fs::path file_;
};

TEST_F(RegistryTest, ValuesOfEveryTypeSurviveTheFile) {
    std::vector<uint8_t> longBinary;
    // The byte is taken modulo 256: for i = 99 it is 693 - 512 = 181. This gives 100 bytes with no
    // simple run, enough to spill over several file lines.
    for (int i = 0; i < 100; ++i) longBinary.push_back(static_cast<uint8_t>(i * 7));
    const std::vector<RegValueEntry> kValues = {
        {u"Flags", REG_DWORD, {0x40, 0x00, 0x14, 0xD1}},
        {u"FontName", REG_SZ, Utf16Bytes(u"Tahoma")},
        {u"Bookmarks", REG_BINARY, {0x13, 0x19, 0x00, 0x00}},
        // Latin-1, a quote, a backslash and a character outside the BMP.
        {u"Caption", REG_SZ, Utf16Bytes(u"\u00D5r \"a\\b\" \u05D0 \U0001F600")},
        // long enough to be written over several lines
        {u"Long", REG_BINARY, longBinary},
        {u"Empty", REG_BINARY, {}},
        // no terminating zero: kept byte for byte
        {u"Unterminated", REG_SZ, {'a', 0, 'b', 0}},
        // a line break cannot stand in a quoted string
        {u"Lines", REG_SZ, Utf16Bytes(u"a\r\nb")},
        {u"", REG_SZ, Utf16Bytes(u"default value")},
        {u"Multi", REG_MULTI_SZ, {'a', 0, 0, 0, 0, 0}},
    };
    // Setting the values and closing the key writes the file once, so the text below holds all ten
    // values.
    ASSERT_EQ(SetValues(kValues), ERROR_SUCCESS);

    std::string text = ReadText(file_);
    // rfind with position 0 only matches at the start, so this checks that the header is the very
    // first line.
    EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u) << text;
    EXPECT_NE(text.find("[Ostrelle\\Velin-English]\n"), std::string::npos) << text;
    // The four bytes are read low byte first, giving the 32-bit value d1140040, written as eight
    // lower-case hex digits.
    EXPECT_NE(text.find("\"Flags\"=dword:d1140040\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"FontName\"=\"Tahoma\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Bookmarks\"=hex:13,19,00,00\n"), std::string::npos) << text;
    // The caption is written as UTF-8 characters, with its quote and backslash each escaped by a
    // backslash. This includes the character that needs a surrogate pair in UTF-16.
    EXPECT_NE(text.find("\"Caption\"=\"\xC3\x95r \\\"a\\\\b\\\" \xD7\x90 \xF0\x9F\x98\x80\"\n"),
              std::string::npos)
        << text;

    // From here every value is read back from the file alone, so type and bytes must survive the
    // text form: the empty binary, the unterminated string, the embedded line break and the empty
    // default name.
    Reload();
    for (const RegValueEntry& v : kValues) {
        // The names are ASCII, so narrowing each UTF-16 unit to char gives a readable trace.
        SCOPED_TRACE(std::string(v.name.begin(), v.name.end()));
        DWORD type = 0;
        std::vector<uint8_t> data;
        ASSERT_TRUE(Query(kSettings, v.name, &type, &data));
        EXPECT_EQ(type, v.type);
        EXPECT_EQ(data, v.data);
    }
}

TEST_F(RegistryTest, SizeQueriesAndShortBuffers) {
    ASSERT_EQ(SetValues({{u"FontName", REG_SZ, Utf16Bytes(u"Tahoma")}, {u"Empty", REG_BINARY, {}}}),
              ERROR_SUCCESS);
    Reload();
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSettings, 0, KEY_READ, &key), ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"FontName", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    // 14 bytes is 6 * 2 bytes of text plus the 2-byte terminator from Utf16Bytes.
    EXPECT_EQ(size, 14u);  // six characters and the terminating zero

    BYTE buffer[14] = {};
    // One byte short of the 14 needed.
    size = 13;
    EXPECT_EQ(RegQueryValueExW(key, u"FontName", nullptr, nullptr, buffer, &size), ERROR_MORE_DATA);
    // A short buffer still reports the size needed, so the caller can retry with it.
    EXPECT_EQ(size, 14u);
    EXPECT_EQ(buffer[0], 0) << "a short buffer must be left alone";
    size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExW(key, u"FontName", nullptr, nullptr, buffer, &size), ERROR_SUCCESS);
    // A buffer of the full size gets the string with its terminator.
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 14), Utf16Bytes(u"Tahoma"));

    // An empty value read into a buffer: nothing is copied, the size becomes 0.
    size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExW(key, u"Empty", nullptr, nullptr, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);

    // A missing value name fails even when only the size is asked for.
    EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, nullptr, &size),
              ERROR_FILE_NOT_FOUND);
    // A buffer without a size pointer is refused, because the layer could not know how much room
    // it has.
    EXPECT_EQ(RegQueryValueExW(key, u"FontName", nullptr, nullptr, buffer, nullptr),
              ERROR_INVALID_PARAMETER);
    // Writing needs a key opened with write access; KEY_READ is not enough.
    EXPECT_EQ(RegSetValueExW(key, u"FontName", 0, REG_SZ, buffer, 2), ERROR_ACCESS_DENIED)
        << "a key opened for reading";
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // The handle is dead after the first close, so a second close is refused.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

    // Set to a non-null value so the check below shows that a failed open clears the output
    // handle.
    HKEY missing = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Ostrelle\\Nothing", 0, KEY_READ, &missing),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing, nullptr);
}

TEST_F(RegistryTest, ArgumentsThatAreRefused) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettings, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const BYTE three[3] = {1, 2, 3};
    // A DWORD must be exactly 4 bytes; 3 is refused.
    EXPECT_EQ(RegSetValueExW(key, u"Flags", 0, REG_DWORD, three, 3), ERROR_INVALID_PARAMETER);
    // A name with a line break cannot be written as one line of the file.
    EXPECT_EQ(RegSetValueExW(key, u"Bad\nName", 0, REG_BINARY, three, 3), ERROR_INVALID_PARAMETER);
    // Null data with a non-zero size is refused.
    EXPECT_EQ(RegSetValueExW(key, u"Flags", 0, REG_BINARY, nullptr, 3), ERROR_INVALID_PARAMETER);
    HKEY sub = nullptr;
    // Two backslashes in a row make an empty path part, which is refused.
    EXPECT_EQ(
        RegCreateKeyExW(key, u"a\\\\b", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
        ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // The handle was closed above, so even a valid write through it is refused.
    EXPECT_EQ(RegSetValueExW(key, u"Flags", 0, REG_BINARY, three, 3), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, NamesIgnoreLetterCase) {
    WriteText(file_,
              "REGEDIT4\n\n[software\\Ostrelle]\n\"FullScreen\"=dword:00000001\n"
              "\n[Ostrelle\\Velin-English]\n\"FontName\"=\"\xC3\x84rial\"\n");
    DWORD type;
    std::vector<uint8_t> data;
    // Both the key path and the value name match regardless of letter case, so both spellings find
    // what the file holds.
    EXPECT_TRUE(Query(u"SOFTWARE\\ostrelle", u"fullscreen", &type, &data));
    EXPECT_TRUE(Query(u"ostrelle\\VELIN-english", u"FONTNAME", &type, &data));
    // A key holding only keys below it exists too.
    HKEY key = nullptr;
    // The file has no section for Software alone, yet it opens because a key below it exists.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_SUCCESS);
    HKEY below = nullptr;
    EXPECT_EQ(RegOpenKeyExW(key, u"OSTRELLE", 0, KEY_READ, &below), ERROR_SUCCESS);
    // Null type and size pointers are allowed when only existence is checked.
    EXPECT_TRUE(RegQueryValueExW(below, u"FullScreen", nullptr, &type, nullptr, nullptr) ==
                ERROR_SUCCESS);
    RegCloseKey(below);
    RegCloseKey(key);

    // Setting a value under another letter case replaces it and keeps one entry.
    ASSERT_EQ(SetValues({{u"FONTNAME", REG_SZ, Utf16Bytes(u"Tahoma")}}), ERROR_SUCCESS);
    std::string text = ReadText(file_);
    // The old value is gone from the file, so the differently cased name replaced it and did not
    // add a second entry.
    EXPECT_EQ(text.find("\xC3\x84rial"), std::string::npos) << text;
    EXPECT_NE(text.find("=\"Tahoma\""), std::string::npos) << text;
}

TEST_F(RegistryTest, ReadsWhatAPersonOrAnotherToolWrites) {
    // The text mixes forms another tool or a person may write: a byte-order mark, CR LF endings, a
    // ';' comment, the HKEY_CURRENT_USER prefix, upper-case DWORD and hex digits, blanks around
    // '=', a short dword and backslash continuations.
    WriteText(file_,
              "\xEF\xBB\xBFREGEDIT4\r\n"
              "; the reader's settings\r\n"
              "[HKEY_CURRENT_USER\\Ostrelle\\Velin-English]\r\n"
              "\"Flags\"=DWORD:D1140040\r\n"
              "\"Day\" = dword:2a\r\n"
              "\"Bookmarks\"=hex:13,19,\\\r\n"
              "  14,19,\\\r\n"
              "  00,00\r\n");
    DWORD type;
    std::vector<uint8_t> data;
    ASSERT_TRUE(Query(kSettings, u"Flags", &type, &data));
    EXPECT_EQ(data, (std::vector<uint8_t>{0x40, 0x00, 0x14, 0xD1}));
    ASSERT_TRUE(Query(kSettings, u"Day", &type, &data));
    // The short dword 2a is widened to four bytes, low byte first.
    EXPECT_EQ(data, (std::vector<uint8_t>{0x2a, 0, 0, 0}));
    ASSERT_TRUE(Query(kSettings, u"Bookmarks", &type, &data));
    EXPECT_EQ(type, REG_BINARY);
    // The three continued lines join into one six-byte binary value.
    EXPECT_EQ(data, (std::vector<uint8_t>{0x13, 0x19, 0x14, 0x19, 0, 0}));
}

TEST_F(RegistryTest, DamagedLinesAreSkippedWarnedAndKept) {
    const struct {
        const char* line;
        const char* why;  // part of the warning
    } kCases[] = {
        {"\"Nine\"=dword:123456789", "1 to 8 hex digits"},
        {"\"NotHex\"=dword:12g4", "1 to 8 hex digits"},
        {"\"Open\"=\"no closing quote", "no closing quote"},
        {"\"Escape\"=\"a\\nb\"", "backslash"},
        {"\"Byte\"=hex:01,1g", "hex digits"},
        {"\"Wide\"=hex:01,123", "1 or 2 digits"},
        {"\"NoEquals\" dword:1", "not followed by ="},
        {"\"Latin1\"=\"\xD5\"", "not UTF-8"},
        {"Flags=dword:1", "neither a key"},
        {"\"Kind\"=qword:1", "neither a string"},
    };
    std::string text = "REGEDIT4\n\n[Ostrelle\\Velin-English]\n\"Before\"=dword:00000001\n";
    for (const auto& c : kCases) text += std::string(c.line) + "\n";
    text += "\"After\"=dword:00000002\n";
    WriteText(file_, text);

    // The layer writes its warnings to stderr while loading, which happens on the queries below.
    testing::internal::CaptureStderr();
    DWORD type;
    std::vector<uint8_t> data;
    EXPECT_TRUE(Query(kSettings, u"Before", &type, &data));
    // Values before and after the damaged lines still load, so one bad line does not end the
    // parse.
    EXPECT_TRUE(Query(kSettings, u"After", &type, &data));
    std::string warnings = testing::internal::GetCapturedStderr();
    int lineNo = 5;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.line);
        // Each case should be warned about with its own line number, in the order of kCases.
        std::string expected = "line " + std::to_string(lineNo++) + ": skipped a damaged line";
        size_t at = warnings.find(expected);
        ASSERT_NE(at, std::string::npos) << warnings;
        // Only the warning's own line is searched for the reason, so a reason belonging to another
        // case cannot satisfy it.
        EXPECT_NE(warnings.substr(at, warnings.find('\n', at) - at).find(c.why), std::string::npos)
            << warnings;
    }
    // The skipped dword is not stored with a cut or partial value.
    EXPECT_FALSE(Query(kSettings, u"Nine", &type, &data));

    // Rewriting the file keeps every damaged line as it was typed.
    testing::internal::CaptureStderr();
    // Stderr is captured so the warnings printed again when the file is read for the write stay
    // out of the test output.
    ASSERT_EQ(SetValues({{u"New", REG_DWORD, {1, 0, 0, 0}}}), ERROR_SUCCESS);
    testing::internal::GetCapturedStderr();
    std::string rewritten = ReadText(file_);
    // Each damaged line is kept in the rewritten file exactly as it was typed.
    for (const auto& c : kCases) EXPECT_NE(rewritten.find(c.line), std::string::npos) << c.line;
}

TEST_F(RegistryTest, LinesWithoutAKeyAreNotPutUnderAnother) {
    WriteText(file_,
              "REGEDIT4\n"
              "\"Stray\"=dword:00000001\n"  // before any key
              "[Ostrelle\\Velin-English]\n"
              "\"Flags\"=dword:00000001\n"
              "[Ostrelle\\Broken\n"  // the values below have no key to go to
              "\"Lost\"=dword:00000002\n"
              "[Ostrelle\\Other]\n"
              "\"Kept\"=dword:00000003\n");
    testing::internal::CaptureStderr();
    DWORD type;
    std::vector<uint8_t> data;
    EXPECT_TRUE(Query(kSettings, u"Flags", &type, &data));
    // The values after the unclosed key line belong to no key, so they must not fall to the key
    // above it.
    EXPECT_FALSE(Query(kSettings, u"Lost", &type, &data));
    // A value before the first key line belongs to no key.
    EXPECT_FALSE(Query(kSettings, u"Stray", &type, &data));
    // A well-formed key after the damaged one loads again.
    EXPECT_TRUE(Query(u"Ostrelle\\Other", u"Kept", &type, &data));
    // This rewrite must keep the damaged lines where they are and still put the new value under
    // the settings key.
    ASSERT_EQ(SetValues({{u"Day", REG_DWORD, {1, 0, 0, 0}}}), ERROR_SUCCESS);
    Reload();
    EXPECT_TRUE(Query(kSettings, u"Day", &type, &data)) << "a new value must not land under the "
                                                           "damaged key line";
    // After the rewrite and a reload, the lost value is still not attached to the settings key.
    EXPECT_FALSE(Query(kSettings, u"Lost", &type, &data));
    EXPECT_TRUE(Query(u"Ostrelle\\Other", u"Kept", &type, &data));
    testing::internal::GetCapturedStderr();
}

TEST_F(RegistryTest, KeysAndValuesOfOthersSurviveARewrite) {
    WriteText(file_,
              "REGEDIT4\n\n[Other\\Program]\n\"List\"=hex(7):61,00,00,00,00,00\n"
              "@=\"default\"\n\n[Ostrelle\\Velin-English]\n\"Unknown\"=\"kept\"\n");
    // The write touches only the settings key; the other program's key must come through it
    // unchanged.
    ASSERT_EQ(SetValues({{u"Flags", REG_DWORD, {1, 0, 0, 0}}}), ERROR_SUCCESS);
    Reload();
    DWORD type;
    std::vector<uint8_t> data;
    ASSERT_TRUE(Query(u"Other\\Program", u"List", &type, &data));
    // hex(7) in the file stands for REG_MULTI_SZ.
    EXPECT_EQ(type, REG_MULTI_SZ);
    EXPECT_EQ(data, (std::vector<uint8_t>{0x61, 0, 0, 0, 0, 0}));
    // An @ name in the file is the default value, queried with an empty name.
    ASSERT_TRUE(Query(u"Other\\Program", u"", &type, &data));
    EXPECT_EQ(data, Utf16Bytes(u"default"));
    EXPECT_TRUE(Query(kSettings, u"Unknown", &type, &data));
    EXPECT_TRUE(Query(kSettings, u"Flags", &type, &data));
}

// Every way a write can fail leaves the old file as it was, reports the failure, and keeps
// the new values in memory for the next write.
TEST_F(RegistryTest, AFailedWriteKeepsTheOldFile) {
    // The old file the write must leave alone in every case.
    const std::string kOld = "REGEDIT4\n\n[Ostrelle\\Velin-English]\n\"Flags\"=dword:00000007\n";
    // The temporary file sits beside the settings file and carries the process id, which is why
    // the test can block or look for it.
    const fs::path temp = file_.string() + ".tmp-" + std::to_string(getpid());
    const struct {
        const char* name;
        RegistryWriteFault fault;
        bool blockTemporary;  // a folder stands where the temporary file would go
    } kCases[] = {
        {"temporary file cannot be made", RegistryWriteFault::kNone, true},
        {"disk full halfway", RegistryWriteFault::kDiskFullHalfway, false},
        {"rename fails", RegistryWriteFault::kFailRename, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        WriteText(file_, kOld);
        Reload();
        // A folder at the temporary path makes creating the temporary file fail, so no injected
        // fault is needed for that case.
        if (c.blockTemporary) fs::create_directory(temp);
        InjectRegistryWriteFault(c.fault);
        testing::internal::CaptureStderr();
        // Closing the key does the write, so the failure comes back as the close status.
        EXPECT_EQ(SetValues({{u"Flags", REG_DWORD, {9, 0, 0, 0}}}), ERROR_REGISTRY_IO_FAILED);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("cannot write the settings"),
                  std::string::npos);
        // The old file is unchanged byte for byte.
        EXPECT_EQ(ReadText(file_), kOld);
        if (c.blockTemporary) {
            // The blocking folder is removed so the retry below can make its temporary file.
            fs::remove(temp);
        } else {
            EXPECT_FALSE(fs::exists(temp)) << "the temporary file is removed";
        }
        // The values are still there to be written by the next try.
        EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
        // The flush writes the value still held in memory after the failed try.
        EXPECT_NE(ReadText(file_).find("dword:00000009"), std::string::npos);
    }
}

TEST_F(RegistryTest, AFolderThatCannotExistFailsTheWrite) {
    WriteText(dir_ / "plain-file", "x");
    // A path under a regular file cannot get its folders made, so the write must fail without
    // replacing that file.
    SetRegistryFilePath((dir_ / "plain-file" / "registry.reg").string());
    testing::internal::CaptureStderr();
    EXPECT_EQ(SetValues({{u"Flags", REG_DWORD, {1, 0, 0, 0}}}), ERROR_REGISTRY_IO_FAILED);
    testing::internal::GetCapturedStderr();
    // The file standing where a folder would be is left as it was.
    EXPECT_EQ(ReadText(dir_ / "plain-file"), "x");
}

TEST_F(RegistryTest, MakesTheFoldersOfANewFile) {
    // Neither folder exists yet; the write has to make both.
    SetRegistryFilePath((dir_ / "config" / "velin" / "registry.reg").string());
    ASSERT_EQ(SetValues({{u"Flags", REG_DWORD, {1, 0, 0, 0}}}), ERROR_SUCCESS);
    EXPECT_TRUE(fs::exists(dir_ / "config" / "velin" / "registry.reg"));
}

// A path that is not a settings file is never read and never written over, and says so once.
TEST_F(RegistryTest, APathThatIsNotASettingsFileIsLeftAsItIs) {
    // The bracketed line looks like a key, so only the missing header marks this as not a settings
    // file.
    const std::string kNotes = "shopping: bread, milk\n[not a key]\n";
    const struct {
        const char* name;
        const char* why;  // part of the message
    } kCases[] = {
        {"a text file", "does not begin with the line REGEDIT4"},
        // a header further down does not make a settings file of a text file
        {"a text file with a header later", "does not begin with the line REGEDIT4"},
        {"a FIFO", "a FIFO"},  // opening it must not wait for a writer
        {"a character device", "a character device"},
        {"a folder", "a folder"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        fs::path path = dir_ / "notes.txt";
        // Removes the previous case's folder or FIFO so each case starts from an empty name.
        fs::remove_all(path);
        if (name == "a text file") {
            WriteText(path, kNotes);
        } else if (name == "a text file with a header later") {
            WriteText(path, kNotes + "REGEDIT4\n");
        } else if (name == "a FIFO") {
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        } else if (name == "a character device") {
            // An existing device is used instead of making one.
            path = "/dev/null";
        } else {
            fs::create_directory(path);
        }
        // Only a regular file has text to compare; the other kinds are checked by type below.
        const std::string before = fs::is_regular_file(path) ? ReadText(path) : "";
        SetRegistryFilePath(path.string());
        testing::internal::CaptureStderr();
        HKEY key = nullptr;
        // The file is not read, so the settings key does not exist.
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSettings, 0, KEY_READ, &key),
                  ERROR_FILE_NOT_FOUND);
        // The write is refused rather than made over the path.
        EXPECT_EQ(SetValues({{u"Flags", REG_DWORD, {9, 0, 0, 0}}}), ERROR_REGISTRY_IO_FAILED);
        // A flush with nothing that can be written still succeeds and prints nothing more.
        EXPECT_EQ(RegFlushKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.why), std::string::npos) << said;
        EXPECT_NE(said.find("will not be saved"), std::string::npos) << said;
        // A single newline at the very end means open, write and flush together printed exactly
        // one line.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one message: " << said;
        EXPECT_EQ(fs::is_fifo(path), name == "a FIFO");
        EXPECT_EQ(fs::is_character_file(path), name == "a character device");
        EXPECT_EQ(fs::is_directory(path), name == "a folder");
        EXPECT_EQ(fs::is_regular_file(path) ? ReadText(path) : "", before);
        // nothing written beside it either (no temporary file, no other settings file)
        for (const auto& entry : fs::directory_iterator(dir_)) {
            // Nothing else may appear in the folder: no temporary file and no settings file at the
            // default name.
            EXPECT_EQ(entry.path().filename(), "notes.txt");
        }
    }
}

TEST_F(RegistryTest, EmptyOrBlankFilesAreSettingsFiles) {
    // An empty file, one of blank lines with mixed endings, and one whose header has a byte-order
    // mark, leading blank lines and surrounding blanks all count as settings files.
    for (const char* text : {"", "\n\r\n  \n", "\xEF\xBB\xBF\n  REGEDIT4  \r\n"}) {
        WriteText(file_, text);
        Reload();
        ASSERT_EQ(SetValues({{u"Flags", REG_DWORD, {9, 0, 0, 0}}}), ERROR_SUCCESS) << text;
        EXPECT_NE(ReadText(file_).find("dword:00000009"), std::string::npos);
    }
}

// Writes go where a link points, and the link stays a link, also when its file does not exist
// yet; links may be relative and may lead through other links.
TEST_F(RegistryTest, ASymlinkedFileIsUpdatedThroughTheLink) {
    fs::create_directory(dir_ / "real");
    WriteText(dir_ / "real" / "settings.reg",
              "REGEDIT4\n\n[Ostrelle\\Velin-English]\n\"Day\"=dword:00000007\n");
    // A relative target, resolved from the link's own folder.
    fs::create_symlink("real/settings.reg", dir_ / "middle.reg");
    // The settings path leads to the real file through two links.
    fs::create_symlink(dir_ / "middle.reg", file_);
    // This link's target does not exist yet; the write must create the target and keep the link.
    fs::create_symlink("real/later.reg", dir_ / "dangling.reg");
    for (const char* link : {"registry.reg", "dangling.reg"}) {
        SCOPED_TRACE(link);
        SetRegistryFilePath((dir_ / link).string());
        ASSERT_EQ(SetValues({{u"Flags", REG_DWORD, {9, 0, 0, 0}}}), ERROR_SUCCESS);
        // The write went through the link and did not replace it with a regular file.
        EXPECT_TRUE(fs::is_symlink(dir_ / link));
    }
    EXPECT_TRUE(fs::is_symlink(dir_ / "middle.reg"));
    const std::string updated = ReadText(dir_ / "real" / "settings.reg");
    // The value already in the real file is kept next to the new one.
    EXPECT_NE(updated.find("dword:00000007"), std::string::npos) << updated;
    EXPECT_NE(updated.find("dword:00000009"), std::string::npos) << updated;
    EXPECT_NE(ReadText(dir_ / "real" / "later.reg").find("dword:00000009"), std::string::npos);
}

// A write that changes nothing on disk is not made: the file keeps its own spelling.
TEST_F(RegistryTest, AnUnchangedFileIsNotRewritten) {
    // Upper-case DWORD and a single hex digit are a spelling the writer would not produce, so any
    // rewrite would change these bytes.
    const std::string kOld = "REGEDIT4\n[Ostrelle\\Velin-English]\n\"Flags\"=DWORD:9\n";
    WriteText(file_, kOld);
    Reload();
    // The value set equals the value loaded, so the file text would come out the same and no write
    // is made.
    ASSERT_EQ(SetValues({{u"Flags", REG_DWORD, {9, 0, 0, 0}}}), ERROR_SUCCESS);
    EXPECT_EQ(ReadText(file_), kOld);
}

// A process killed between writing the temporary file and renaming it: the old file is whole,
// the next start reads it, and the stray temporary file neither disturbs the load nor outlives
// the next successful write.
TEST_F(RegistryTest, AKillBeforeTheRenameLeavesTheOldFile) {
    const std::string kOld = "REGEDIT4\n\n[Ostrelle\\Velin-English]\n\"Flags\"=dword:00000007\n";
    WriteText(file_, kOld);
    Reload();
    InjectRegistryWriteFault(RegistryWriteFault::kKillBeforeRename);
    testing::internal::CaptureStderr();
    // The process is treated as killed before the rename, so only failure is checked, not a
    // particular code.
    EXPECT_NE(SetValues({{u"Flags", REG_DWORD, {9, 0, 0, 0}}}), ERROR_SUCCESS);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadText(file_), kOld);
    // As a new process would find it: the temporary file of a process that no longer runs.
    const fs::path mine = file_.string() + ".tmp-" + std::to_string(getpid());
    // The temporary file is renamed to a name with a different process id, as a new process would
    // find one left by an earlier run.
    const fs::path stray = file_.string() + ".tmp-999999999";
    ASSERT_TRUE(fs::exists(mine));
    fs::rename(mine, stray);

    // Loading reads only the settings file; the stray temporary file has no effect on it.
    Reload();
    DWORD type;
    std::vector<uint8_t> data;
    ASSERT_TRUE(Query(kSettings, u"Flags", &type, &data));
    // The value from before the killed write is still there.
    EXPECT_EQ(data, (std::vector<uint8_t>{7, 0, 0, 0}));
    ASSERT_EQ(SetValues({{u"Flags", REG_DWORD, {8, 0, 0, 0}}}), ERROR_SUCCESS);
    EXPECT_NE(ReadText(file_).find("dword:00000008"), std::string::npos);
    // A successful write also removes the stray temporary file.
    EXPECT_FALSE(fs::exists(stray));
}

TEST_F(RegistryTest, NothingIsWrittenUntilAChangedKeyIsClosed) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettings, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const BYTE one[4] = {1, 0, 0, 0};
    ASSERT_EQ(RegSetValueExW(key, u"Flags", 0, REG_DWORD, one, 4), ERROR_SUCCESS);
    // Setting a value only changes memory; the file appears on close.
    EXPECT_FALSE(fs::exists(file_));
    // Closing a key that only read leaves the file alone too.
    HKEY reader = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kSettings, 0, KEY_READ, &reader), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(reader), ERROR_SUCCESS);
    EXPECT_FALSE(fs::exists(file_));
    // Closing the changed key is what writes the file.
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_TRUE(fs::exists(file_));
}

// The parser is also reached from the fuzzer; this pins the round trip it checks.
TEST(RegistryTextTest, WritingThenParsingGivesTheSameValues) {
    std::vector<std::string> warnings;
    RegistryData first = ParseRegistryText(
        "REGEDIT4\n[A]\n\"x\"=hex:zz,\\\n\"y\"=dword:1\nabc\n[B]\n\"z\"=hex:01,\\\n  02\n",
        &warnings);
    // Two lines of this input are rejected and reported.
    EXPECT_EQ(warnings.size(), 2u);
    std::string written = WriteRegistryText(first);
    // Passing nullptr for warnings is allowed.
    RegistryData second = ParseRegistryText(written, nullptr);
    ASSERT_EQ(second.keys.size(), 2u);
    EXPECT_EQ(second.keys[0].values.size(), 1u);
    // The continued hex value in B joins into two bytes.
    EXPECT_EQ(second.keys[1].values[0].data, (std::vector<uint8_t>{1, 2}));
    // Writing the reparsed data gives the same text again, so the written form is stable under a
    // second round trip.
    EXPECT_EQ(WriteRegistryText(second), written);
}

}  // namespace

/*
 * Exercises the book container. WriteBookFile lays a map of resource ids to byte strings out as an
 * eight-byte magic and a little-endian resource count, then id, size and data for each resource,
 * and BookFile reads such an image back. Parse keeps its own bytes, View points into the caller's,
 * and Load reads a file from disk. Find reports each id as found, missing or unloadable. Both
 * Parse and View must refuse every malformed image, and Parse's error text must say what is wrong.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "book/book.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first: 1049 = 0x419 gives {0x19, 0x04, 0x00, 0x00}, the byte order the writer must
// produce.
Bytes Le32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

const Bytes kMagic = {'V', 'E', 'L', 'I', 'N', 'B', 'K', '1'};

TEST(BookFile, RoundTrip) {
    // std::map iterates by ascending id, so the expected image lists 7, 1049, 32767, 99999
    // whatever order is written here; id 7 holds no bytes.
    std::map<uint32_t, Bytes> resources = {{1049, {1, 2, 3}}, {32767, {9}}, {7, {}}, {99999, {4}}};
    Bytes image = WriteBookFile(resources);
    // Resource 7 appears as its id and a zero size, with no data bytes after it.
    EXPECT_EQ(image, Join({kMagic,
                           Le32(4),
                           Le32(7),
                           Le32(0),
                           Le32(1049),
                           Le32(3),
                           {1, 2, 3},
                           Le32(32767),
                           Le32(1),
                           {9},
                           Le32(99999),
                           Le32(1),
                           {4}}));
    std::string error;
    auto book = BookFile::Parse(image, &error);
    ASSERT_TRUE(book) << error;
    ASSERT_EQ(book->Resources().size(), 4u);
    std::span<const uint8_t> found;
    ASSERT_EQ(book->Find(1049, &found), ResourceStatus::kFound);
    EXPECT_EQ(Bytes(found.begin(), found.end()), (Bytes{1, 2, 3}));
    EXPECT_EQ(book->Find(99999, &found), ResourceStatus::kFound);   // unknown ids are kept
    // A present but empty resource is kUnloadable, kept apart from an id that is absent.
    EXPECT_EQ(book->Find(7, &found), ResourceStatus::kUnloadable);  // empty
    EXPECT_EQ(book->Find(1050, &found), ResourceStatus::kMissing);

    // Parse keeps its own copy; View borrows the caller's bytes.
    Bytes copy = image;
    auto parsed = BookFile::Parse(copy, &error);
    // Zeroing the source after Parse must not change what the parsed book returns, so Parse's
    // result cannot point into copy.
    std::fill(copy.begin(), copy.end(), 0);
    ASSERT_EQ(parsed->Find(32767, &found), ResourceStatus::kFound);
    EXPECT_EQ(found[0], 9);
    auto viewed = BookFile::View(image, &error);
    ASSERT_TRUE(viewed);
    ASSERT_EQ(viewed->Find(32767, &found), ResourceStatus::kFound);
    // The span lies strictly inside the image, past its header, showing that View returned a
    // pointer into the caller's buffer.
    EXPECT_TRUE(found.data() > image.data() && found.data() < image.data() + image.size());
}

TEST(BookFile, DamagedImages) {
    // This image is 33 bytes: 12 of header, 11 for resource 1049 and 10 for 1050. The cases cut or
    // extend it, so its first 14 bytes stop two bytes into the first id.
    Bytes good = WriteBookFile({{1049, {1, 2, 3}}, {1050, {4, 5}}});
    const struct {
        const char* name;
        Bytes image;
        const char* error;
    } kCases[] = {
        {"empty", {}, "magic"},
        {"bad magic", Join({{'V', 'E', 'L', 'I', 'N', 'B', 'K', '2'}, Le32(0)}), "magic"},
        {"no count", kMagic, "header"},
        {"truncated count", Join({kMagic, {1, 0}}), "header"},
        {"truncated resource header", Bytes(good.begin(), good.begin() + 14), "ends inside"},
        {"truncated resource", Bytes(good.begin(), good.end() - 1), "claims 2 bytes"},
        {"count beyond the resources",
         Join({kMagic, Le32(3), Bytes(good.begin() + 12, good.end())}), "ends inside"},
        {"huge count", Join({kMagic, Le32(0xFFFFFFFF)}), "ends inside"},
        // A size that would wrap an offset computed as position + size.
        {"size overflows", Join({kMagic, Le32(1), Le32(1049), Le32(0xFFFFFFFF), {1, 2, 3}}),
         "claims"},
        {"size just past the end", Join({kMagic, Le32(1), Le32(1049), Le32(4), {1, 2, 3}}),
         "claims 4 bytes but only 3"},
        {"duplicate id", Join({kMagic, Le32(2), Le32(5), Le32(1), {1}, Le32(5), Le32(1), {2}}),
         "twice"},
        {"stray bytes", Join({good, {0}}), "stray"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(BookFile::Parse(c.image, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // View gets a null error pointer and must still refuse without writing a message.
        EXPECT_FALSE(BookFile::View(c.image, nullptr));
    }
}

TEST(BookFile, Load) {
    // The process id keeps parallel test runs from sharing one file.
    std::string path = testing::TempDir() + "book_file_test_" + std::to_string(getpid()) + ".vbk";
    Bytes image = WriteBookFile({{1049, Bytes(100000, 7)}});
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);

    std::string error;
    auto book = BookFile::Load(path, &error);
    ASSERT_TRUE(book) << error;
    std::span<const uint8_t> found;
    ASSERT_EQ(book->Find(1049, &found), ResourceStatus::kFound);
    EXPECT_EQ(found.size(), 100000u);
    std::remove(path.c_str());

    // Once the file is removed, Load must fail and put the path in its error text.
    EXPECT_FALSE(BookFile::Load(path, &error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

}  // namespace

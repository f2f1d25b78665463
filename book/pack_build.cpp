// Building a lesson pack from compressed chunks, for the book tool and the tests. It lives apart
// from the lookup so that the reader, which only reads packs, links none of it.
#include <string>

#include "book/book.h"
#include "book/pack_format.h"

std::optional<std::vector<uint8_t>> BuildPack(uint16_t firstDay, uint16_t lastDay,
                                              const std::vector<CompressedChunk>& chunks,
                                              std::string* error) {
    auto fail = [error](std::string message) {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    size_t area = kEndMarkerSize;
    for (size_t i = 0; i < chunks.size(); i++) {
        const CompressedChunk& c = chunks[i];
        if (c.data.empty()) return fail("chunk " + std::to_string(i) + " has no data");
        if (c.data.size() > 0xFFFF) {
            return fail("chunk " + std::to_string(i) + " has " + std::to_string(c.data.size()) +
                        " compressed bytes, more than 65535");
        }
        // A chunk that expands to nothing could never be loaded.
        if (c.u == 0) return fail("chunk " + std::to_string(i) + " expands to 0 bytes");
        area += kChunkHeaderSize + c.data.size();
    }
    if (area > 0xFFFF) {
        return fail("the chunk area takes " + std::to_string(area) +
                    " bytes, more than the 65535 a pack can hold");
    }
    std::vector<uint8_t> pack;
    pack.reserve(kPackHeaderSize + area);
    auto put16 = [&pack](size_t v) {
        pack.push_back(static_cast<uint8_t>(v >> 8));
        pack.push_back(static_cast<uint8_t>(v));
    };
    put16(area);
    put16(firstDay);
    put16(lastDay);
    for (const CompressedChunk& c : chunks) {
        put16(c.data.size());
        put16(c.u);
        pack.insert(pack.end(), c.data.begin(), c.data.end());
    }
    pack.insert(pack.end(), kEndMarkerSize, 0);
    return pack;
}

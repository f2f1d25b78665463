// The lesson pack's framing, shared by the reader's walk (pack.cpp) and the builder
// (pack_build.cpp): a header of three big-endian 16-bit values (L, the length of the chunk area;
// the first and the last day), then chunks of a 4-byte header (compressed and expanded size)
// and their data, closed by four zero bytes inside the L bytes.
#pragma once

#include <cstddef>

constexpr size_t kPackHeaderSize = 6;
constexpr size_t kChunkHeaderSize = 4;
constexpr size_t kEndMarkerSize = 4;

#include "platform/clipboard.h"

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/base.h"
#include "platform/internal.h"
#include "platform/shell.h"

namespace {

// Every block starts with this header, so that the clipboard knows how far it may read.
struct alignas(16) BlockHeader {
    uint64_t magic;
    size_t size;
};
constexpr uint64_t kBlockMagic = 0x4b434f4c424c4356;  // marks a live LocalAlloc block

BlockHeader* HeaderOf(HLOCAL block) {
    auto* header = static_cast<BlockHeader*>(block) - 1;
    assert(header->magic == kBlockMagic && "not a block of LocalAlloc");
    return header;
}

velin::platform::ClipboardRecord& Board() { return velin::platform::S().clipboard; }

bool HasHooks() { return Board().hooks.get != nullptr && Board().hooks.set != nullptr; }

void DropText() {
    LocalFree(Board().text);
    Board().text = nullptr;
}

// The UTF-16 text of a block, up to its first zero unit; a block without one ends at its size.
std::u16string_view BlockText(HLOCAL block) {
    size_t units = LocalSize(block) / 2;
    const auto* p = static_cast<const char16_t*>(block);
    size_t n = 0;
    while (n < units && p[n] != 0) ++n;
    return {p, n};
}

HLOCAL MakeTextBlock(std::u16string_view text) {
    HLOCAL block = LocalAlloc(LMEM_MOVEABLE, (text.size() + 1) * 2);
    if (block == nullptr) return nullptr;
    auto* p = static_cast<char16_t*>(block);
    text.copy(p, text.size());
    p[text.size()] = 0;
    return block;
}

}  // namespace

HLOCAL LocalAlloc(UINT flags, size_t bytes) {
    if (bytes > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
    auto* header = static_cast<BlockHeader*>(AllocBytes(sizeof(BlockHeader) + bytes));
    if (header == nullptr) return nullptr;
    header->magic = kBlockMagic;
    header->size = bytes;
    if (flags & LMEM_ZEROINIT) std::memset(header + 1, 0, bytes);
    return header + 1;
}

HLOCAL LocalFree(HLOCAL block) {
    if (block == nullptr) return nullptr;
    BlockHeader* header = HeaderOf(block);
    header->magic = 0;
    std::free(header);
    return nullptr;
}

LPVOID LocalLock(HLOCAL block) { return block; }
size_t LocalSize(HLOCAL block) { return block == nullptr ? 0 : HeaderOf(block)->size; }

BOOL OpenClipboard(HWND) {
    if (Board().open) return FALSE;
    Board().open = true;
    Board().fetched = false;
    return TRUE;
}

BOOL CloseClipboard() {
    if (!Board().open) return FALSE;
    Board().open = false;
    return TRUE;
}

BOOL EmptyClipboard() {
    if (!Board().open) return FALSE;
    DropText();
    if (HasHooks()) Board().hooks.set(nullptr);
    Board().fetched = true;  // the desktop is empty now, as we are
    return TRUE;
}

HANDLE GetClipboardData(UINT format) {
    if (!Board().open || format != CF_UNICODETEXT) return nullptr;
    if (HasHooks() && !Board().fetched) {
        // Another program may have changed the desktop's clipboard since we last looked; read
        // it once per opening, so that a block handed out stays valid until the close.
        Board().fetched = true;
        DropText();
        std::string utf8;
        if (Board().hooks.get(&utf8)) Board().text = MakeTextBlock(Utf8ToUtf16(utf8));
    }
    return Board().text;
}

HANDLE SetClipboardData(UINT format, HANDLE block) {
    if (!Board().open || format != CF_UNICODETEXT || block == nullptr) return nullptr;
    if (block != Board().text) DropText();
    Board().text = block;
    Board().fetched = true;
    if (HasHooks()) {
        std::string utf8 = Utf16ToUtf8(BlockText(block));
        Board().hooks.set(&utf8);
    }
    return block;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    if (format != CF_UNICODETEXT) return FALSE;
    std::u16string text;
    return PeekClipboardText(&text) ? TRUE : FALSE;
}

bool PeekClipboardText(std::u16string* text) {
    if (HasHooks() && !(Board().open && Board().fetched)) {
        std::string utf8;
        if (!Board().hooks.get(&utf8)) return false;
        *text = Utf8ToUtf16(utf8);
        return true;
    }
    if (Board().text == nullptr) return false;
    *text = BlockText(Board().text);
    return true;
}

void SetClipboardHooks(const ClipboardHooks& hooks) { Board().hooks = hooks; }

void ResetClipboard() {
    DropText();
    Board() = velin::platform::ClipboardRecord{};
}

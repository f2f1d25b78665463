// The lesson view with a real font (DejaVu Sans through fontconfig) on arbitrary lessons, on the
// headless screen: lay out at a font size and width from the input, paint, scroll, find an
// offset, mark a hit, draw the search caption, then lay out again at another width and size.
// The lines must stay inside the lesson and the counters must agree with them.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/registry.h"
#include "textview/text_view.h"

namespace {

HDC ScreenDc() {
    static HDC dc = [] {
        // A settings path of its own: the single-instance socket is named after it, and
        // another program's socket must not be met.
        SetRegistryFilePath("/tmp/velin-fuzz-" + std::to_string(getpid()) + ".reg");
        velin::platform::PlatformOptions options;
        options.headless = true;
        if (velin::platform::StartPlatform(options) != velin::platform::StartStatus::kOk) abort();
        std::atexit([] { velin::platform::StopPlatform(); });  // removes the socket
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"LayoutFuzz";
        RegisterClassW(&wc);
        HWND w = CreateWindowExW(0, u"LayoutFuzz", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320,
                                 nullptr, nullptr, nullptr, nullptr);
        return GetDC(w);
    }();
    return dc;
}

FontSpec Font(int8_t size) {
    FontSpec spec;
    std::memcpy(spec.faceName, u"DejaVu Sans", sizeof u"DejaVu Sans");
    spec.size = size;
    return spec;
}

void Check(const TextView* v) {
    int rows = 0;
    for (int i = 0; i < v->lineCount; ++i) {
        const LineEntry& e = v->lines[i];
        if (e.start > v->textLength || e.start + e.length > v->textLength) abort();
        rows += (e.style & kStyleGap) ? 2 : 1;
    }
    if (rows != v->totalRows || v->lastTopRow > v->totalRows) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    const int8_t fontSize = static_cast<int8_t>(data[0]);
    const int width = data[1] + 1;
    const int height = data[2] + 1;
    const int scroll = static_cast<int8_t>(data[3]);
    const uint16_t offset = static_cast<uint16_t>(data[4] | data[5] << 8);
    const int8_t otherSize = static_cast<int8_t>(data[6]);
    const int otherWidth = data[7] + 1;
    data += 8;
    size -= 8;

    TextView* v = TextView::Create(ScreenDc(), nullptr, Font(fontSize), 4);
    if (!v) return 0;
    v->width = width;
    v->height = height;
    ByteBuffer text(static_cast<uint8_t*>(AllocBytes(size == 0 ? 1 : size)));
    if (text) {
        if (size) std::memcpy(text.get(), data, size);
        if (TextView::SetText(v, std::move(text), size) == kLayoutDone) {
            Check(v);
            TextView::Paint(v, PaintBackground::kClear);
            TextView::ScrollBy(v, scroll, ScrollRepaint::kYes, ScrollClamp::kYes);
            TextView::ScrollToOffset(v, offset);
            v->highlightStart = offset;
            v->highlightEnd = static_cast<uint16_t>(offset + (scroll & 0x3F));
            if (v->highlightEnd > v->textLength) v->highlightEnd = 0;
            if (v->highlightStart > v->highlightEnd) v->highlightStart = v->highlightEnd;
            TextView::Paint(v, PaintBackground::kKeep);
            TextView::DrawSearchCaption(v);
            if (TextView::Resize(v, otherWidth, height) == kLayoutDone) Check(v);
            const FontSpec other = Font(otherSize);
            TextView::SetFont(v, &other);
            Check(v);
        }
    }
    TextView::Destroy(v, DestroyView::kFreeObject);
    return 0;
}

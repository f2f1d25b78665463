// The outline view: layout, fonts, paint, scrolling, taps, reveal and the expansion carried
// over a size change.
#include <algorithm>
#include <cstring>

#include "outline/outline.h"
#include "textview/palette.h"
#include "textview/text_routines.h"

namespace {

// The size of the first row table and the step by which Layout grows it, in rows.
constexpr int kGrowRows = 128;
// Rows are counted in 16 bits and the table holds one zero row more than its capacity.
constexpr int kMaxCapacity = 0xFFFF - 1;

bool Visible(const OutlineRow& r) { return (r.state & kOutlineVisible) != 0; }

// First row of the item holding `row`, and the row after its last.
int ItemStart(const OutlineView* v, int row) {
    while (row > 0 && v->rows[row - 1].key == v->rows[row].key) --row;
    return row;
}
// Stops at the table's zero row at the latest, so the result is never past rowCount.
int ItemEnd(const OutlineView* v, int row) {
    const uint16_t key = v->rows[row].key;
    while (v->rows[row].state != 0 && v->rows[row].key == key) ++row;
    return row;
}

// Shows the hidden rows of the item holding `row`; a branch shown this way is collapsed.
void ShowItem(OutlineView* v, int row) {
    // Only rows that were hidden are counted into visibleRows, so a partly visible item is not
    // counted twice.
    for (int r = ItemStart(v, row), end = ItemEnd(v, row); r < end; ++r) {
        OutlineRow& x = v->rows[r];
        if (Visible(x)) continue;
        x.state |= kOutlineVisible;
        // A branch newly shown is marked collapsed, matching its children, which stay hidden.
        if (IsBranchKey(x.key)) x.state &= static_cast<uint8_t>(~kOutlineExpanded);
        ++v->visibleRows;
    }
}

OutlineRow* NewRows(OutlineAllocFn alloc, int capacity) {
    // One row more than the capacity, all zero, so the last row always ends the table. Null when
    // the allocation fails.
    auto* rows = static_cast<OutlineRow*>(alloc(sizeof(OutlineRow) * (capacity + 1)));
    if (rows) std::memset(rows, 0, sizeof(OutlineRow) * (capacity + 1));
    return rows;
}

void DrawGlyph(OutlineView* v, const OutlineRow& row, int y) {
    if (!v->glyphs) return;
    // Non-branch keys draw glyphs[2], expanded branches glyphs[1] and collapsed ones glyphs[0]. A
    // missing bitmap draws nothing.
    HBITMAP glyph = !IsBranchKey(row.key)            ? v->glyphs[2]
                    : (row.state & kOutlineExpanded) ? v->glyphs[1]
                                                     : v->glyphs[0];
    if (!glyph) return;
    HDC memory = CreateCompatibleDC(v->dc);
    if (!memory) return;
    HGDIOBJ old = SelectObject(memory, glyph);
    // Centres the glyph on the row: a 15-pixel row gives (15 - 9) / 2 = 3 pixels above it. A row
    // lower than the glyph puts it at the row's top.
    const int dy = (row.height - kGlyphSize) / 2;
    BitBlt(v->dc, row.x - kOutlineIndent, y + (dy > 0 ? dy : 0), kGlyphSize, kGlyphSize, memory, 0,
           0, SRCCOPY);
    // The memory context gets its original bitmap back before it is deleted, as GDI requires.
    SelectObject(memory, old);
    DeleteDC(memory);
}

}  // namespace

OutlineView* OutlineView::Create(HDC dc, const RECT& rect, const FontSpec& font, int capacity,
                                 const HBITMAP* glyphs, OutlineAllocFn alloc) {
    // Without a device context nothing is allocated.
    if (!dc) return nullptr;
    if (!alloc) alloc = AllocBytes;
    void* block = alloc(sizeof(OutlineView));
    if (!block) return nullptr;
    // The view is built in place in the block from `alloc`. Destroy with kFreeObject runs the
    // destructor and hands the block to free().
    auto* v = new (block) OutlineView;
    v->alloc = alloc;
    v->dc = dc;
    v->fontRecord = font;
    v->glyphs = glyphs;
    v->rect = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    // A capacity of 0 or a failed row allocation still gives a view, with capacity 0. Layout then
    // allocates kGrowRows rows.
    capacity = std::clamp(capacity, 0, kMaxCapacity);
    if (capacity > 0) {
        v->rows = NewRows(alloc, capacity);
        if (v->rows) v->capacity = static_cast<uint16_t>(capacity);
    }
    return v;
}

void OutlineView::Destroy(OutlineView* v, OutlineFree how) {
    if (!v) return;
    // Assigning empty data releases the held buffer.
    v->data = OutlineData{};
    std::free(v->rows);
    v->rows = nullptr;
    v->rowCount = v->capacity = v->visibleRows = v->maxTop = v->top = 0;
    for (FontCacheEntry* e = v->fontCache; e;) {
        FontCacheEntry* next = e->next;
        if (e->font) DeleteObject(e->font);
        std::free(e);
        e = next;
    }
    v->fontCache = nullptr;
    // With kKeepObject the emptied view stays allocated and can be built again; Layout allocates
    // new rows.
    if (how == OutlineFree::kFreeObject) {
        v->~OutlineView();
        std::free(v);
    }
}

// Fonts are cached by the style's low five bits, newest first. A miss creates the font and pushes
// its entry in front.
HFONT OutlineView::SelectFont(OutlineView* v, int style, bool colour) {
    const uint8_t flags = static_cast<uint8_t>(style & kOutlineFontMask);
    HFONT font = nullptr;
    for (FontCacheEntry* e = v->fontCache; e; e = e->next) {
        if (e->key == flags) {
            font = e->font;
            break;
        }
    }
    if (!font) {
        auto* entry = static_cast<FontCacheEntry*>(v->alloc(sizeof(FontCacheEntry)));
        if (entry) {
            LOGFONTW lf{};
            std::memcpy(lf.lfFaceName, v->fontRecord.faceName, sizeof lf.lfFaceName);
            lf.lfFaceName[LF_FACESIZE - 1] = 0;
            const int size = v->fontRecord.size;
            // Bit 0x04 wins over 0x02. Example: size 16 gives 16 * 5 / 4 = 20 with 0x04 and 16 * 6
            // / 8 = 12 with 0x02. Size 0 gives 20 and 14.
            if (flags & 0x04) {
                lf.lfHeight = size ? size * 5 / 4 : 20;
            } else if (flags & 0x02) {
                lf.lfHeight = size ? size * 6 / 8 : 14;
            } else {
                lf.lfHeight = size;
            }
            lf.lfWeight = (flags & 0x08) ? FW_BOLD : FW_NORMAL;
            *entry = FontCacheEntry{v->fontCache, CreateFontIndirectW(&lf), flags};
            v->fontCache = entry;
            font = entry->font;
        }
    }
    // Every style needs a font: without one, draw in the system font.
    if (!font) font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    // Only styles with both 0x04 and 0x08 take the heading colour; every other style takes the
    // text colour.
    if (colour) {
        const Palette& colours = CurrentPalette();
        SetTextColor(v->dc, (flags & 0x0C) == 0x0C ? colours.heading : colours.text);
    }
    // Returns the font that was selected before, so callers can put it back.
    return static_cast<HFONT>(SelectObject(v->dc, font));
}

namespace {

int CellHeight(HDC dc) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    return tm.tmHeight;
}

// Lays the held data out into rows. The font selected on entry is selected again on return.
int Layout(OutlineView* v) {
    // A view with no row table, from Create or Destroy, gets one here.
    if (!v->rows || v->capacity == 0) {
        std::free(v->rows);
        v->capacity = 0;
        v->rows = NewRows(v->alloc, kGrowRows);
        if (!v->rows) return kOutlineNoMemory;
        v->capacity = kGrowRows;
    }
    const auto* base = reinterpret_cast<const char*>(v->data.bytes.get());
    // Layout starts in the plain style 0x01, which previousStyle mirrors. visibleRows is only
    // added to below, so callers zero it first.
    HFONT previousFont = OutlineView::SelectFont(v, 0x01, false);
    int rowHeight = CellHeight(v->dc);
    uint8_t previousStyle = 0x01;
    int index = 0;
    OutlineRecordWalker walker(v->data.Span());
    OutlineRecord record;
    while (walker.Next(&record)) {
        // Example: level 3 is 39 pixels of indent. In a view 30 pixels wide that leaves no room,
        // so the record is laid out at the left edge.
        int indent = record.level * kOutlineIndent;
        if (indent >= v->rect.width) indent = 0;
        // The font changes only when the font bits differ; visible and expanded bits alone do not
        // reselect.
        if ((record.style ^ previousStyle) & kOutlineFontMask) {
            OutlineView::SelectFont(v, record.style, false);
            rowHeight = CellHeight(v->dc);
        }
        previousStyle = record.style;
        const int available = v->rect.width - indent;
        const char* label = record.label.data();
        const int length = static_cast<int>(record.label.size());
        int pos = 0;
        for (;;) {
            while (pos < length && label[pos] == ' ') ++pos;
            // Leading spaces of every row are skipped, so a label of spaces only gives its record
            // no row at all.
            if (pos >= length) break;
            // Growing copies the rows into a new table. On failure the rows laid out so far are
            // kept, closed by a zero row, and the entry font is restored.
            if (index == v->capacity) {
                const int grown = v->capacity + kGrowRows;
                OutlineRow* rows = grown <= kMaxCapacity ? NewRows(v->alloc, grown) : nullptr;
                if (!rows) {
                    v->rows[index] = OutlineRow{};
                    v->rowCount = static_cast<uint16_t>(index);
                    SelectObject(v->dc, previousFont);
                    return kOutlineNoMemory;
                }
                std::memcpy(rows, v->rows, sizeof(OutlineRow) * index);
                std::free(v->rows);
                v->rows = rows;
                v->capacity = static_cast<uint16_t>(grown);
            }
            // The count and width MeasureFit gives back become the row's length and width.
            int width = std::max(available, 0);
            int count = length - pos;
            MeasureFit(v->dc, label + pos, &width, &count);
            // Example: in "Day one lesson", if 11 characters fit, the break falls in "lesson". The
            // scan back finds the space at 7, so the row is "Day one", and the next row skips that
            // space.
            if (pos + count < length && label[pos + count] != ' ') {
                // Break at the last space that fits; a word alone wider than the row is split.
                for (int s = pos + count - 1; s > pos; --s) {
                    if (label[s] == ' ') {
                        count = s - pos;
                        width = std::max(available, 0);
                        MeasureFit(v->dc, label + pos, &width, &count);
                        break;
                    }
                }
            }
            // A one-character row is measured with a wide limit only to learn that character's
            // width.
            if (count == 0) {  // not even one character fits: the row takes one anyway
                count = 1;
                width = 0x7FFF;
                MeasureFit(v->dc, label + pos, &width, &count);
                count = 1;
            }
            OutlineRow& row = v->rows[index++];
            // The offset fits in 16 bits because Build refuses data longer than 0xFFFF bytes.
            row.textOffset = static_cast<uint16_t>(label + pos - base);
            row.length = static_cast<uint16_t>(count);
            row.x = static_cast<uint16_t>(v->rect.left + indent);
            row.width = static_cast<uint16_t>(width);
            row.height = static_cast<uint16_t>(rowHeight);
            row.key = record.key;
            row.state = record.style;
            // A zero state ends the table, so a style holding only the visible and expanded
            // bits (which hiding or collapsing can clear) also carries the unused bit 0x20;
            // otherwise a tap could cut every row after it off the outline.
            if ((record.style & 0x3F) == 0) row.state |= 0x20;
            // visibleRows counts rows, not items: a label wrapped onto three rows adds 3.
            if (record.style & kOutlineVisible) ++v->visibleRows;
            pos += count;
        }
    }
    // The zero row closes the table, so every loop that stops at state 0 ends here.
    v->rows[index] = OutlineRow{};
    v->rowCount = static_cast<uint16_t>(index);
    OutlineView::ComputeMaxTop(v);
    SelectObject(v->dc, previousFont);
    return kOutlineBuilt;
}

}  // namespace

int OutlineView::Build(OutlineView* v, OutlineData data, OutlineReplace replace) {
    if (!v) return kOutlineMissing;
    // Selection and counters are reset on every call, including the refusals below.
    v->selected = -1;
    v->visibleRows = 0;
    v->maxTop = 0;
    if (!data) {
        if (replace == OutlineReplace::kReplace) {
            v->data = OutlineData{};
            // Zeroing row 0 leaves an empty table for Paint and the hit test.
            if (v->rows) v->rows[0] = OutlineRow{};
            v->rowCount = 0;
        }
        return kOutlineNoData;
    }
    // Data whose first record is missing or unlabelled is refused without touching the held data
    // or rows.
    OutlineRecordWalker walker(data.Span());
    OutlineRecord first;
    // Rows keep 16-bit offsets into the data, so longer data is refused as unusable.
    if (!walker.Next(&first) || first.label.empty() || data.size > 0xFFFF) return kOutlineEmpty;
    // The rows about to be laid out point into the new data, so it is held from here on, even
    // when the layout runs out of memory half-way.
    v->data = std::move(data);
    return Layout(v);
}

int OutlineView::Resize(OutlineView* v, int width, int height) {
    if (!v) return kOutlineMissing;
    v->rect.width = width;
    v->rect.height = height;
    // Zeroed because Layout only adds to visibleRows.
    v->visibleRows = 0;
    v->maxTop = 0;
    // The rows are laid out again: the selection follows its item's key.
    const int32_t selectedKey = v->selected >= 0 ? v->rows[v->selected].key : -1;
    v->selected = -1;
    if (!v->data) return kOutlineNoData;
    // Layout takes visibility and expansion from the data's styles again, so earlier taps are
    // undone. SaveExpansion before and RestoreExpansion after carry them over.
    const int status = Layout(v);
    // The first row with the key wins. A bookmark entry shares its key with its contents entry and
    // comes first, so a selection on the contents entry moves to the bookmark.
    for (int r = 0; selectedKey >= 0 && v->rows && r < v->rowCount; ++r) {
        if (v->rows[r].key == selectedKey) {
            v->selected = r;
            break;
        }
    }
    return status;
}

// Walks up from the last row, fitting whole visible rows into the height. Example: height 100,
// rows 15 high, 20 visible: 6 rows fit (90 pixels), so maxTop is 14.
void OutlineView::ComputeMaxTop(OutlineView* v) {
    if (!v->rows || v->rowCount == 0) return;
    int space = v->rect.height;
    int taken = 0;
    for (int r = v->rowCount - 1; r >= 0; --r) {
        const OutlineRow& row = v->rows[r];
        if (!Visible(row)) continue;
        if (row.height > space) break;
        space -= row.height;
        ++taken;
    }
    v->maxTop = static_cast<uint16_t>(std::max(v->visibleRows - taken, 0));
}

// Skips `top` visible rows. Example: top 2 over rows visible, hidden, visible, visible returns row
// 3. The result may be a hidden row, which the callers skip.
int OutlineView::FirstDrawnRow(const OutlineView* v) {
    int r = 0;
    for (int passed = 0; v->rows[r].state != 0 && passed < v->top; ++r) {
        if (Visible(v->rows[r])) ++passed;
    }
    return r;
}

int OutlineView::Paint(OutlineView* v, OutlineErase erase) {
    if (!v) return kOutlineMissing;
    // drawnRows is zero even when nothing can be painted.
    v->drawnRows = 0;
    if (!v->data || !v->rows || v->rowCount == 0) return kOutlineMissing;
    // A top beyond the visible rows, for example after a collapse, falls back to maxTop.
    if (v->top > v->visibleRows) v->top = v->maxTop;
    int r = FirstDrawnRow(v);
    const COLORREF oldColour = GetTextColor(v->dc);
    const COLORREF oldBackground = SetBkColor(v->dc, CurrentPalette().background);
    // The first drawn row's style is selected before the loop so the first row needs no font
    // change.
    uint8_t style = v->rows[r].state;
    HFONT oldFont = SelectFont(v, style, true);
    if (erase == OutlineErase::kYes) {
        HBRUSH ground = CreateSolidBrush(CurrentPalette().background);
        RECT area{v->rect.left, v->rect.top, v->rect.left + v->rect.width,
                  v->rect.top + v->rect.height};
        if (ground) FillRect(v->dc, &area, ground);
        if (ground) DeleteObject(ground);
    }
    const auto* base = reinterpret_cast<const char*>(v->data.bytes.get());
    int y = v->rect.top;
    int space = v->rect.height;
    // The glyph is drawn once per item, on the first of its rows that is drawn.
    uint16_t glyphKey = 0;
    for (; v->rows[r].state != 0; ++r) {
        const OutlineRow& row = v->rows[r];
        if (!Visible(row)) continue;
        // A row that would not fit wholly ends the paint; no partial row is drawn.
        if (row.height > space) break;
        if ((row.state ^ style) & kOutlineFontMask) {
            SelectFont(v, row.state, true);
            style = row.state;
        }
        if (row.key != glyphKey) {
            DrawGlyph(v, row, y);
            glyphKey = row.key;
        }
        // Only rows of the selected item, from its first row up to ItemEnd, take the selection
        // colours.
        if (v->selected >= 0 && row.key == v->rows[v->selected].key && r >= v->selected &&
            r < ItemEnd(v, v->selected)) {
            DrawTextCellColored(v->dc, base + row.textOffset, row.length, row.x, y, row.width,
                                row.height, CurrentPalette().markedText,
                                CurrentPalette().markedBack);
        } else {
            DrawTextCell(v->dc, base + row.textOffset, row.length, row.x, y, row.width, row.height);
        }
        y += row.height;
        space -= row.height;
        // The number of rows drawn is the page size for ScrollToSelection and MoveSelection.
        ++v->drawnRows;
    }
    SelectObject(v->dc, oldFont);
    SetTextColor(v->dc, oldColour);
    SetBkColor(v->dc, oldBackground);
    return 0;
}

void OutlineView::Scroll(OutlineView* v, int delta) {
    if (!v) return;
    // The new top is kept within 0..maxTop. An unchanged top does not repaint.
    const int position = std::clamp(v->top + delta, 0, static_cast<int>(v->maxTop));
    if (position == v->top) return;
    v->top = static_cast<uint16_t>(position);
    Paint(v, OutlineErase::kYes);
}

int32_t OutlineView::Toggle(OutlineView* v, int row) {
    if (!v || !v->rows || row < 0 || row >= v->rowCount) return 0;
    const int start = ItemStart(v, row);
    const int end = ItemEnd(v, row);
    // Whether this collapses is read from the first row before the flip below.
    const bool collapsing = (v->rows[start].state & kOutlineExpanded) != 0;
    for (int r = start; r < end; ++r) v->rows[r].state ^= kOutlineExpanded;
    const int itemX = v->rows[start].x;
    // childX is the indent of the row after the item: the first child's, when that row is deeper.
    const int childX = v->rows[end].x;
    const uint16_t before = v->visibleRows;
    // Every following row indented deeper than the item is a descendant; the first row at the
    // item's indent or less ends them.
    for (int r = end; v->rows[r].state != 0 && v->rows[r].x > itemX; ++r) {
        OutlineRow& x = v->rows[r];
        if (collapsing) {
            // Deeper branches keep their expanded bits; they are hidden with everything else.
            if (Visible(x)) {
                x.state &= static_cast<uint8_t>(~kOutlineVisible);
                --v->visibleRows;
            }
        } else if (!Visible(x) && x.x == childX) {
            // Expanding shows only hidden rows at the child indent. Example: item at 13, children
            // at 26, grandchildren at 39: only the rows at 26 appear, and branches among them
            // collapsed.
            x.state |= kOutlineVisible;
            if (IsBranchKey(x.key)) x.state &= static_cast<uint8_t>(~kOutlineExpanded);
            ++v->visibleRows;
        }
    }
    // maxTop is recomputed only when the count of visible rows changed.
    if (v->visibleRows != before) ComputeMaxTop(v);
    Paint(v, OutlineErase::kYes);
    // Example: branch key 0x8005 answers -5; key 0x8000 answers -0x4000.
    const uint16_t code = v->rows[start].key & kKeyDayCodeMask;
    // Negative means "toggled": a key whose low bits are all zero still answers below zero,
    // or the dialog would leave its scroll bar behind the new list.
    return code ? -static_cast<int32_t>(code) : -static_cast<int32_t>(kLessonKeyBit);
}

int32_t OutlineView::HitTest(OutlineView* v, int x, int y) {
    if (!v || !v->data || !v->rows || v->rowCount == 0) return 0;
    // A point outside the view's area, edges included as inside, answers 0 without a walk.
    if (x < v->rect.left || x > v->rect.left + v->rect.width || y < v->rect.top ||
        y > v->rect.top + v->rect.height) {
        return 0;
    }
    int bottom = v->rect.top;
    int space = v->rect.height;
    int hit = -1;
    // Heights of drawn rows are summed until y falls within one. A y on a boundary belongs to the
    // upper row.
    for (int r = FirstDrawnRow(v); v->rows[r].state != 0; ++r) {
        const OutlineRow& row = v->rows[r];
        if (!Visible(row)) continue;
        if (row.height > space) break;
        bottom += row.height;
        space -= row.height;
        if (y <= bottom) {
            hit = r;
            break;
        }
    }
    // A y below the last drawn row.
    if (hit < 0) return kOutlineNoRow;
    const OutlineRow& row = v->rows[hit];
    // The glyph's 13 pixels and the text are the tap area. A lesson answers its DayCode; anything
    // else toggles.
    if (x >= row.x - kOutlineIndent && x <= row.x + row.width) {
        if (IsLessonKey(row.key)) return row.key & kKeyDayCodeMask;
        return Toggle(v, hit);
    }
    // Left of the glyph only branches toggle. A point right of the text answers 0.
    if (IsBranchKey(row.key) && x < row.x - kOutlineIndent) return Toggle(v, hit);
    return 0;
}

void OutlineView::Reveal(OutlineView* v, uint16_t dayCode) {
    if (!v || !v->data || !v->rows || v->rowCount == 0 || dayCode == 0) return;
    int item = -1;
    for (int r = 0; v->rows[r].state != 0; ++r) {
        const uint16_t key = v->rows[r].key;
        // The first non-branch row with that DayCode matches; bit 14 is not required here, unlike
        // SelectLesson.
        if (!IsBranchKey(key) && (key & kKeyDayCodeMask) == dayCode) {
            item = r;
            break;
        }
    }
    // An item that is already visible leaves everything as it is.
    if (item < 0 || Visible(v->rows[item])) return;
    ShowItem(v, item);
    const int next = ItemEnd(v, item);
    // The item after it is shown as well, when there is one.
    if (v->rows[next].state != 0) ShowItem(v, next);
    int smallest = v->rows[item].x;
    // Walking back, each row less indented than every row seen so far is on the path to the root,
    // and its item is shown. Example: item at 39, earlier rows at 39, 26, 39 and 13 show the rows
    // at 26 and 13.
    for (int r = item - 1; r >= 0; --r) {
        if (v->rows[r].x < smallest) {
            smallest = v->rows[r].x;
            ShowItem(v, r);
        }
    }
    // top is left as it was; only maxTop follows the new count.
    ComputeMaxTop(v);
}

ExpansionList OutlineView::SaveExpansion(OutlineView* v) {
    if (!v || !v->data || !v->rows || v->rowCount == 0) return nullptr;
    // Gives one pair per visible item: consecutive visible rows with the same key count once.
    auto collect = [v](uint16_t* out) {
        size_t n = 0;
        uint16_t last = 0;
        for (int r = 0; v->rows[r].state != 0; ++r) {
            const OutlineRow& row = v->rows[r];
            if (!Visible(row) || row.key == last) continue;
            last = row.key;
            if (out) {
                out[n * 2] = row.key;
                out[n * 2 + 1] = row.state & kOutlineExpanded;
            }
            ++n;
        }
        return n;
    };
    // A counting pass sizes the list; a second pass fills it. Example: visible items 0x8001
    // (expanded) and 0x4012 give 0x8001, 0x40, 0x4012, 0, 0.
    const size_t pairs = collect(nullptr);
    if (pairs == 0) return nullptr;
    ExpansionList list(static_cast<uint16_t*>(v->alloc((pairs * 2 + 1) * sizeof(uint16_t))));
    if (!list) return nullptr;
    collect(list.get());
    // The zero closing the list ends RestoreExpansion's loop.
    list[pairs * 2] = 0;
    return list;
}

int OutlineView::RestoreExpansion(OutlineView* v, const uint16_t* list) {
    if (!v || !v->data || !v->rows || v->rowCount == 0 || !list) return kOutlineMissing;
    int position = 0;
    // Each key is searched forward from the previous match, so the list must be in table order. A
    // key not found moves the search to the end, and no later pair matches.
    for (; list[0] != 0; list += 2) {
        int r = position;
        while (v->rows[r].state != 0 && v->rows[r].key != list[0]) ++r;
        position = r;
        for (; v->rows[r].state != 0 && v->rows[r].key == list[0]; ++r) {
            OutlineRow& row = v->rows[r];
            if (!Visible(row)) ++v->visibleRows;
            // Bits are only set: a pair shows its item and may expand it, but never hides or
            // collapses.
            row.state |= static_cast<uint8_t>(kOutlineVisible | (list[1] & kOutlineExpanded));
            position = r;
        }
    }
    ComputeMaxTop(v);
    return 0;
}

// ---- The keyboard's selection -------------------------------------------------------------------

namespace {

// Visible rows before `row`: its place in the scrolled list.
int VisibleIndex(const OutlineView* v, int row) {
    int n = 0;
    for (int r = 0; r < row; ++r) n += Visible(v->rows[r]) ? 1 : 0;
    return n;
}

// Scrolls so that the selected item's rows are all drawn (as far as the page holds them).
void ScrollToSelection(OutlineView* v) {
    // Example: top 10, page 5 and an item on visible rows 16 to 17 give top = min(16, 17 - 5 + 1)
    // = 13. An item longer than the page scrolls to its first row.
    const int first = VisibleIndex(v, v->selected);
    int last = first;
    for (int r = v->selected + 1; r < ItemEnd(v, v->selected); ++r) last += Visible(v->rows[r]);
    int top = v->top;
    if (first < top) top = first;
    // drawnRows is what the last paint held; a page of at least one row.
    const int page = std::max(1, static_cast<int>(v->drawnRows));
    if (last >= top + page) top = std::min(first, last - page + 1);
    top = std::clamp(top, 0, static_cast<int>(v->maxTop));
    v->top = static_cast<uint16_t>(top);
}

}  // namespace

void OutlineView::SelectLesson(OutlineView* v, uint16_t dayCode) {
    if (!v) return;
    v->selected = -1;
    if (!v->rows || dayCode == 0) return;
    for (int r = 0; v->rows[r].state != 0; ++r) {
        const OutlineRow& row = v->rows[r];
        // Only a visible row whose key is a lesson key with that DayCode is chosen, and the
        // selection is its item's first row.
        if (Visible(row) && IsLessonKey(row.key) && (row.key & kKeyDayCodeMask) == dayCode) {
            v->selected = ItemStart(v, r);
            return;
        }
    }
}

void OutlineView::MoveSelection(OutlineView* v, int step) {
    if (!v || !v->rows || v->visibleRows == 0 || step == 0) return;
    // With no selection, the first drawn visible row is taken. Going up, it moves to the last
    // drawn one, counting up to drawnRows visible rows.
    int r = v->selected;
    if (r < 0) {
        // Nothing chosen yet: the first item drawn, or going up the last one drawn.
        r = FirstDrawnRow(v);
        while (v->rows[r].state != 0 && !Visible(v->rows[r])) ++r;
        if (v->rows[r].state == 0) return;
        for (int n = r, seen = 1; step < 0 && seen < v->drawnRows && v->rows[++n].state != 0;) {
            if (Visible(v->rows[n])) {
                ++seen;
                r = n;
            }
        }
        r = ItemStart(v, r);
        // Reaching the starting item uses up one step. Example: step -1 with nothing chosen
        // selects the last drawn item and moves no further.
        step += step > 0 ? -1 : 1;
    }
    // Each step down goes to the next visible item. At the end the selection stays on the last
    // one.
    for (; step > 0; --step) {
        int n = ItemEnd(v, r);
        while (v->rows[n].state != 0 && !Visible(v->rows[n])) ++n;
        if (v->rows[n].state == 0) break;
        r = n;
    }
    // Each step up goes to the start of the previous visible item. At the top it stays.
    for (; step < 0; ++step) {
        int n = ItemStart(v, r) - 1;
        while (n >= 0 && !Visible(v->rows[n])) --n;
        if (n < 0) break;
        r = ItemStart(v, n);
    }
    // Scrolling and the repaint happen even when the selection did not move.
    v->selected = r;
    ScrollToSelection(v);
    Paint(v, OutlineErase::kYes);
}

int32_t OutlineView::ExpandSelected(OutlineView* v, bool expand) {
    if (!v || !v->rows || v->selected < 0) return 0;
    const OutlineRow& row = v->rows[v->selected];
    if (!IsBranchKey(row.key)) return 0;
    // A branch already in the asked state answers 0 and is not repainted.
    if (((row.state & kOutlineExpanded) != 0) == expand) return 0;
    return Toggle(v, v->selected);
}

uint16_t OutlineView::SelectedLesson(const OutlineView* v) {
    if (!v || !v->rows || v->selected < 0) return 0;
    const uint16_t key = v->rows[v->selected].key;
    // A branch or a key without the lesson bit answers 0.
    return IsLessonKey(key) ? static_cast<uint16_t>(key & kKeyDayCodeMask) : 0;
}

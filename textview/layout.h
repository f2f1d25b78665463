// textview/layout.h (platform-free core): the lesson view's line breaker.
//
// BreakLines turns a lesson's records into a table of positioned lines for one width. It knows
// nothing of fonts: a TextMeasurer answers the height of a style's font and how much of a run of
// text fits in a width. The reader's view measures with the platform's fonts; tests measure with
// a fixed advance. The lines go into a LineTable that the caller owns and grows on demand.
//
// Offsets and line geometry are 16-bit, as the view stores them: the caller keeps a lesson below
// 65536 bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// One laid-out line. The entry after the last line is all zero. Readers go by the line count,
// not by that entry: a line of a record whose style byte is 0x80 (a plain paragraph with a gap)
// keeps style 0 once its gap is taken off.
struct LineEntry {
    uint16_t start;       // offset of the line's first byte (of the label, on a labelled line)
    uint16_t length;      // characters of the body; a label and the spaces after it not counted
    uint16_t x;           // left edge of the body, window coordinates
    uint16_t labelWidth;  // width of the label column; only on a labelled paragraph's first line
    uint16_t width;       // measured width of the body; a rule's length
    uint16_t height;      // tmHeight of the line's font
    uint8_t style;        // the record's style byte; the gap bit only on its last line
};

class TextMeasurer {
  public:
    struct Fit {
        int count = 0;  // leading characters that fit
        int width = 0;  // their width in pixels; 0 when none fit
    };

    virtual ~TextMeasurer() = default;
    // Makes the font of the style's font key the one measured; answers its line height.
    virtual int SelectStyle(uint8_t style) = 0;
    // The widest character of the font selected: label columns are sized in it.
    virtual int MaxCharWidth() = 0;
    // How many leading characters of `text` fit in `maxWidth` pixels (which may be 0 or less),
    // and their width. A measurer that cannot measure answers none.
    virtual Fit FitText(std::string_view text, int maxWidth) = 0;
};

class LineTable {
  public:
    virtual ~LineTable() = default;
    // Room for the entry at `index`, keeping those before it; false when the table cannot grow.
    virtual bool Reserve(int index) = 0;
    // An entry below the last index reserved.
    virtual LineEntry& At(int index) = 0;
};

// The text column: its left edge in window coordinates and its width in pixels.
struct LayoutBox {
    int left = 0;
    int width = 0;
};

struct LayoutResult {
    int lineCount = 0;
    int totalRows = 0;     // one row per line and one per gap; the last line keeps no gap
    bool complete = true;  // false when the table could not grow: the lines made so far stand
};

// Lays `lesson` out into table entries 0 to lineCount - 1 (the caller writes the end entry).
// Every line takes at least one character, so a font too large for the column still ends.
LayoutResult BreakLines(std::span<const uint8_t> lesson, LayoutBox box, TextMeasurer& measurer,
                        LineTable& table);

#include "textview/layout.h"

#include <algorithm>
#include <climits>

#include "textview/lesson_text.h"

namespace {

constexpr uint8_t kAlignRight = 0x20;
constexpr uint8_t kAlignCentre = 0x40;

bool HasGap(uint8_t style) { return (style & kStyleGap) != 0; }

// x is stored in 16 bits; a line pushed out of the view on the left starts at its edge.
uint16_t ClampX(int x) { return static_cast<uint16_t>(std::clamp(x, 0, 0xFFFF)); }

class LineBreaker {
  public:
    LineBreaker(std::span<const uint8_t> lesson, LayoutBox box, TextMeasurer& measurer,
                LineTable& table)
        : lesson_(lesson), box_(box), measurer_(measurer), table_(table) {}

    LayoutResult Run();

  private:
    void MeasureLabels();
    int TakeIndent(const LessonRecord& record);
    void AddRule(const LessonRecord& record, size_t textOffset);
    void AddTextLines(const LessonRecord& record, size_t textOffset, int labelClass);
    TextMeasurer::Fit FitLine(std::string_view t, int s, int avail);
    int LineX(uint8_t style, int bodyOffset, int width) const;
    bool Room();

    std::span<const uint8_t> lesson_;
    LayoutBox box_;
    TextMeasurer& measurer_;
    LineTable& table_;
    int index_ = 0;
    int gapRows_ = 0;  // counted wide and checked by the caller: a lesson fits 16 bits
    bool complete_ = true;
    int lineHeight_ = 0;
    uint8_t currentStyle_ = 1;
    uint16_t indent_ = 0;  // the running indent; 16-bit, as a continuation may move it back
    uint8_t previousParam_ = 0;
    int widestLabel_[4] = {};  // per label class: the lesson's widest label
    int labelSpace_ = 0;       // the width of a space after a label that overflows its column
};

bool LineBreaker::Room() {
    if (table_.Reserve(index_)) return true;
    complete_ = false;
    return false;
}

// A label column sized by its class alone can be narrower than a label ("105" in a class
// meant for two digits), which then runs into its text. Such a class's column is widened to
// hold the lesson's widest label of that class and a space, so all its notes still line up.
void LineBreaker::MeasureLabels() {
    LessonRecordWalker walker(lesson_);
    LessonRecord record;
    bool first = true;
    while (walker.Next(&record)) {
        const int labelClass = record.parameter >> 6;
        const bool continuation = !first && !record.text.empty() && record.text[0] == ' ';
        first = false;
        if (labelClass == 0 || continuation || IsRuleStyle(record.style)) continue;
        const std::string_view t = record.text;
        size_t s = 0;
        while (s < t.size() && t[s] == ' ') ++s;
        size_t end = s;
        while (end < t.size() && t[end] != ' ') ++end;
        if (end == s) continue;
        measurer_.SelectStyle(record.style);
        const int word = measurer_.FitText(t.substr(s, end - s), INT_MAX / 2).width;
        if (word > widestLabel_[labelClass]) {
            widestLabel_[labelClass] = word;
            labelSpace_ = std::max(labelSpace_, measurer_.FitText(" ", INT_MAX / 2).width);
        }
    }
}

LayoutResult LineBreaker::Run() {
    MeasureLabels();
    lineHeight_ = measurer_.SelectStyle(1);
    LessonRecordWalker walker(lesson_);
    LessonRecord record;
    while (complete_ && walker.Next(&record)) {
        const size_t textOffset = std::min(record.offset + 2, lesson_.size());
        const int labelClass = TakeIndent(record);
        if (IsRuleStyle(record.style)) {
            AddRule(record, textOffset);
        } else {
            AddTextLines(record, textOffset, labelClass);
        }
    }
    LayoutResult result{index_, index_ + gapRows_, complete_};
    if (index_ > 0 && HasGap(table_.At(index_ - 1).style)) {
        // Nothing follows the last line: its gap row would be blank space past the lesson.
        --result.totalRows;
        table_.At(index_ - 1).style &= ~kStyleGap;
    }
    return result;
}

// Sets the running indent for the record and answers its label class (0: no label).
int LineBreaker::TakeIndent(const LessonRecord& record) {
    const uint8_t param = record.parameter;
    int labelClass = param >> 6;
    if (labelClass != 0 && !record.text.empty() && record.text[0] == ' ' && index_ > 0) {
        // A continuation: no label of its own; its body lines up with the note before it,
        // moved by the difference of the two records' indents.
        if ((param ^ previousParam_) & kParamIndentMask) {
            indent_ = static_cast<uint16_t>(indent_ + (param & kParamIndentMask) -
                                            (previousParam_ & kParamIndentMask));
        }
        labelClass = 0;
    } else {
        indent_ = param;
    }
    previousParam_ = param;
    return labelClass;
}

void LineBreaker::AddRule(const LessonRecord& record, size_t textOffset) {
    const uint8_t style = record.style;
    const uint8_t param = record.parameter;
    if (param == 0) return;  // no line at all
    if (!Room()) return;
    const int width = box_.width;
    int rule = param <= kRulePixelLimit ? param : (param - kRulePixelLimit) * width * 2 / 100;
    rule = std::clamp(rule, 0, std::max(width, 0));
    int x = box_.left;
    if ((style & kStyleAlignMask) == kAlignRight) x = box_.left + width - rule;
    if ((style & kStyleAlignMask) == kAlignCentre) x = box_.left + (width - rule) / 2;
    table_.At(index_) = LineEntry{.start = static_cast<uint16_t>(textOffset),
                                  .length = 0,
                                  .x = ClampX(x),
                                  .labelWidth = 0,
                                  .width = static_cast<uint16_t>(rule),
                                  .height = static_cast<uint16_t>(lineHeight_),
                                  .style = style};
    ++index_;
    if (HasGap(style)) ++gapRows_;
}

// The characters of t from s that go on one line of `avail` pixels, and their width.
TextMeasurer::Fit LineBreaker::FitLine(std::string_view t, int s, int avail) {
    const int size = static_cast<int>(t.size());
    TextMeasurer::Fit fit = measurer_.FitText(t.substr(s), avail);
    if (fit.count == 0 && s < size) {
        // Not even one character fits (a large font in a narrow view, or a label column wider
        // than the view): place one anyway, so that every line makes progress.
        fit = measurer_.FitText(t.substr(s, 1), 0x7FFF);
        fit.count = 1;
    } else if (s + fit.count < size && t[s + fit.count] != ' ') {
        // The break falls inside a word: move it back to a space, or after a hyphen.
        for (int k = fit.count - 1; k >= 1; --k) {
            if (t[s + k] == ' ' || t[s + k] == '-') {
                const int count = t[s + k] == ' ' ? k : k + 1;
                fit = measurer_.FitText(t.substr(s, count), fit.width);
                break;
            }
        }
    }
    return fit;
}

// The left edge of a line whose body starts `bodyOffset` pixels into the column and is `width`
// pixels wide. Right-aligned text leaves its indent free on the right.
int LineBreaker::LineX(uint8_t style, int bodyOffset, int width) const {
    if ((style & kStyleAlignMask) == kAlignRight) {
        return box_.left + box_.width - bodyOffset - width;
    }
    if ((style & kStyleAlignMask) == kAlignCentre) {
        return box_.left + indent_ + (box_.width - bodyOffset - width) / 2;
    }
    return box_.left + bodyOffset;
}

void LineBreaker::AddTextLines(const LessonRecord& record, size_t textOffset, int labelClass) {
    const uint8_t style = record.style;
    const std::string_view t = record.text;
    if ((style ^ currentStyle_) & kStyleFontKeyMask) lineHeight_ = measurer_.SelectStyle(style);
    currentStyle_ = style;
    int labelWidth = 0;
    if (labelClass != 0) {
        indent_ = record.parameter & kParamIndentMask;
        labelWidth = (labelClass + 1) * measurer_.MaxCharWidth() / 2;
        if (widestLabel_[labelClass] > labelWidth) {
            labelWidth = widestLabel_[labelClass] + labelSpace_;
        }
    }
    if (indent_ >= box_.width) indent_ = 0;

    const int size = static_cast<int>(t.size());
    int s = 0;  // index into t; t.size() stands for the record's zero byte
    while (true) {
        while (s < size && t[s] == ' ') ++s;
        if (s == size || !Room()) break;
        int avail = box_.width - indent_;
        // Only a paragraph's first line carries the label: the word at s and the spaces after
        // it, in a column of its own.
        int labelChars = 0;
        if (labelWidth != 0) {
            while (s + labelChars < size && t[s + labelChars] != ' ') ++labelChars;
            while (s + labelChars < size && t[s + labelChars] == ' ') ++labelChars;
            avail = std::max(avail - labelWidth, 0);
        }
        const TextMeasurer::Fit fit = FitLine(t, s + labelChars, avail);
        LineEntry& e = table_.At(index_);
        e.start = static_cast<uint16_t>(textOffset + s);
        e.length = static_cast<uint16_t>(fit.count);
        e.labelWidth = static_cast<uint16_t>(labelWidth);
        e.width = static_cast<uint16_t>(fit.width);
        e.height = static_cast<uint16_t>(lineHeight_);
        const int bodyOffset = indent_ + labelWidth;
        e.x = ClampX(LineX(style, bodyOffset, fit.width));
        indent_ = static_cast<uint16_t>(bodyOffset);
        s += labelChars + fit.count;
        // The record ends with this line when nothing but spaces follows it; trailing spaces
        // that did not fit must not cost the paragraph its gap row.
        int after = s;
        while (after < size && t[after] == ' ') ++after;
        if (after == size) {
            e.style = style;
            if (HasGap(style)) ++gapRows_;
        } else {
            e.style = style & ~kStyleGap;
        }
        ++index_;
        labelWidth = 0;
    }
}

}  // namespace

LayoutResult BreakLines(std::span<const uint8_t> lesson, LayoutBox box, TextMeasurer& measurer,
                        LineTable& table) {
    return LineBreaker(lesson, box, measurer, table).Run();
}

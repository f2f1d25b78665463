/*
 * Turns the text of book source files into lesson and table-of-contents byte blocks, then packs
 * them into numbered resources. Each file goes line by line through a BookSourceParser: a line is
 * decoded from UTF-8 to 8-bit book bytes and sent to a directive, record or outline handler. These
 * handlers share the open lesson, the current schedule and the current contents section across
 * calls. Finish must run after every Parse; it closes the last lesson, checks that the days are
 * complete, and only on success moves the lessons and outlines into a BookSource.
 * BuildBookResources then compresses each lesson and groups the days of every month into three
 * packs, and builds the contents packs, under resource ids worked out from schedule, month and
 * pack.
 */
#include "tools/booksource.h"

#include <algorithm>
#include <cstdio>

#include "base/base.h"
#include "book/book.h"

namespace {

// Month lengths of the two schedules, Nisan first. Adar (12) is Adar I in the leap schedule.
constexpr int kLeapMonthDays[14] = {0, 30, 29, 30, 29, 30, 29, 30, 30, 30, 29, 30, 30, 29};
// The common schedule has no thirteenth month, so its zero makes ScheduleMonthLength return 0 for
// Adar II. ParseDay then rejects that day.
constexpr int kCommonMonthDays[14] = {0, 30, 29, 30, 29, 30, 29, 30, 30, 30, 29, 30, 29, 0};

// Index 0 is unused so that a month number indexes the table directly. ParseMonth also uses these
// names without their spaces, so "AdarII" matches entry 13.
constexpr const char* kMonthNames[14] = {"",      "Nisan",  "Iyar",   "Sivan",    "Tammuz",
                                         "Av",    "Elul",   "Tishri", "Cheshvan", "Kislev",
                                         "Tevet", "Shevat", "Adar",   "Adar II"};

// Style byte bits as the code below uses them: 0x80 is the gap, 0x60 the alignment (0x00 left,
// 0x20 right, 0x40 center), 0x08 bold, and the low three bits the font key. In the parameter byte,
// the low six bits hold the indent and the top two the label class.
constexpr uint8_t kStyleGap = 0x80;
constexpr uint8_t kStyleAlignMask = 0x60;
constexpr uint8_t kRuleKey = 0x07;
constexpr uint8_t kParamIndentMask = 0x3F;
constexpr uint8_t kParamLabelMask = 0xC0;

// A record is a rule when all three font-key bits are set. For example, 0xC7 (the .rule style) is
// a rule and 0xC1 is not.
bool IsRuleStyle(uint8_t style) { return (style & kRuleKey) == kRuleKey; }

// Trims spaces and tabs at both ends, and a carriage return at the end as well. Tabs inside the
// text survive, and Parse rejects them afterwards.
std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Digits only, no sign, at most `max`.
bool ParseNumber(std::string_view s, int base, int max, int* value) {
    // The "0x" prefix is dropped only when digits follow it, so "0x" alone keeps its 'x' and fails
    // as a non-digit.
    if (base == 16 && s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
    }
    // At most six digits keeps v within int even in base 16, where 0xFFFFFF is the largest.
    // Leading zeros count towards the six.
    if (s.empty() || s.size() > 6) return false;
    int v = 0;
    for (char c : s) {
        int d;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            d = c - 'A' + 10;
        } else {
            return false;
        }
        v = v * base + d;
    }
    if (v > max) return false;
    *value = v;
    return true;
}

// A month by name ("Kislev", "AdarII", "Adar II", "AdarI") or by number 1 to 13.
int ParseMonth(std::string_view s) {
    // Spaces are removed before any comparison, so "Adar II", "AdarII" and "adar ii" all give 13.
    std::string compact;
    for (char c : s) {
        if (c != ' ') compact.push_back(c);
    }
    int number;
    // A number outside 1 to 13 (for example "0" or "14") gives 0, which callers read as an unknown
    // month.
    if (ParseNumber(compact, 10, 99, &number)) return number >= 1 && number <= 13 ? number : 0;
    // "AdarI" is not a table name (entry 12 is plain "Adar"), so it is matched separately. Plain
    // "Adar" is still found by the loop and also gives 12.
    if (EqualsIgnoreAsciiCase(compact, "AdarI")) return 12;
    for (int m = 1; m <= 13; ++m) {
        std::string name;
        for (const char* p = kMonthNames[m]; *p; ++p) {
            if (*p != ' ') name.push_back(*p);
        }
        if (EqualsIgnoreAsciiCase(compact, name)) return m;
    }
    return 0;
}

const char* ScheduleWord(Schedule schedule) {
    return schedule == Schedule::kLeap ? "leap" : "common";
}

std::string DayName(int month, int day) { return std::to_string(day) + " " + MonthName(month); }

// Bits 8 to 11 hold the month and the low byte the day; the leap flag only picks the suffix. For
// example, 0x0913 reads "19 Kislev (common schedule)".
std::string DayCodeName(uint16_t code) {
    std::string name = DayName((code >> 8) & 0x0F, code & 0xFF);
    name += (code & kLeapDayCodeFlag) ? " (leap schedule)" : " (common schedule)";
    return name;
}

// Inserts a comma wherever a multiple of three digits remains. For 65536 (size 5), the comma goes
// before index 2, which gives "65,536".
std::string WithThousands(size_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

// Decodes one line of UTF-8 into book bytes (each code point U+0001..U+00FF becomes the byte of
// the same value). Returns false with a message at the first character that cannot be stored.
bool DecodeLine(std::string_view in, std::string* out, std::string* message) {
    out->clear();
    size_t i = 0;
    while (i < in.size()) {
        uint8_t b = static_cast<uint8_t>(in[i]);
        uint32_t cp;
        size_t len;
        // Lead bytes 0x80 to 0xC1 and 0xF5 to 0xFF fall to the error branch. This rejects stray
        // continuation bytes and overlong two-byte forms before any decoding happens.
        if (b < 0x80) {
            cp = b;
            len = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            cp = b & 0x1F;
            len = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            cp = b & 0x0F;
            len = 3;
        } else if (b >= 0xF0 && b <= 0xF4) {
            cp = b & 0x07;
            len = 4;
        } else {
            *message = "the line is not valid UTF-8";
            return false;
        }
        if (i + len > in.size()) {
            *message = "the line is not valid UTF-8";
            return false;
        }
        for (size_t k = 1; k < len; ++k) {
            uint8_t c = static_cast<uint8_t>(in[i + k]);
            if ((c & 0xC0) != 0x80) {
                *message = "the line is not valid UTF-8";
                return false;
            }
            // Each continuation byte adds six bits. For example, C3 A9 gives (0x03 << 6) | 0x29 =
            // 0xE9, stored as the single byte 0xE9.
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (len == 4 && (cp < 0x10000 || cp > 0x10FFFF))) {
            *message = "the line is not valid UTF-8";
            return false;
        }
        char hex[16];
        // Only code points up to U+00FF map one to one onto a book byte; anything above stops the
        // line with its code point named.
        if (cp > 0xFF) {
            std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
            *message = std::string("the character ") + hex +
                       " is outside the book's 8-bit character set (U+0001 to U+00FF)";
            return false;
        }
        // U+0000 is rejected here along with the other C0 controls, so a NUL never enters record
        // text, where the record layout uses 0 as the text terminator. A tab passes this check,
        // but Parse refuses it unless it sits at a line end and is trimmed away.
        if (cp < 0x20 && cp != '\t') {
            std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(cp));
            *message = std::string("the control character ") + hex + " is not allowed";
            return false;
        }
        out->push_back(static_cast<char>(cp));
        i += len;
    }
    return true;
}

// Applies the options in braces to a record, in their order. Rules keep their font key.
bool ApplyOptions(std::string_view options, bool isRule, uint8_t* style, uint8_t* parameter,
                  std::string* message) {
    while (true) {
        // Options are split at commas and applied left to right, so later ones win. For example,
        // "{small,large}" leaves the large font key.
        size_t comma = options.find(',');
        std::string_view option = TrimSpaces(options.substr(0, comma));
        std::string_view name = option.substr(0, option.find('='));
        bool hasValue = option.find('=') != std::string_view::npos;
        std::string_view value = hasValue ? option.substr(option.find('=') + 1) : "";
        int v = 0;
        bool fontOption = name == "small" || name == "large" || name == "bold";
        // An empty option results from "{}", from "{bold,}" or from two commas in a row.
        if (option.empty()) {
            *message = "an empty option";
            return false;
        }
        // A rule keeps alignment and gap, but font, indent and label would overwrite its font key
        // or its length parameter, so they are refused.
        if (isRule && (fontOption || name == "indent" || name == "label")) {
            *message = "the option '" + std::string(option) + "' does not apply to a rule";
            return false;
        }
        // Only indent and label take "=VALUE". "bold=1" or a bare "indent" is reported as unknown.
        if (hasValue != (name == "indent" || name == "label")) {
            *message = "unknown option '" + std::string(option) + "'";
            return false;
        }
        // Small replaces the font-key bits 0 and 2 with 010 and large replaces bits 0 and 1 with
        // 100. For example, .p (0x81) with {small} becomes 0x82.
        if (name == "small") {
            *style = static_cast<uint8_t>((*style & ~0x05) | 0x02);
        } else if (name == "large") {
            *style = static_cast<uint8_t>((*style & ~0x03) | 0x04);
        } else if (name == "bold") {
            *style |= 0x08;
        } else if (name == "left" || name == "right" || name == "center") {
            // An unrecognised alignment name cannot reach this point, so anything other than left
            // or right is center.
            uint8_t align = name == "left" ? 0x00 : name == "right" ? 0x20 : 0x40;
            *style = static_cast<uint8_t>((*style & ~kStyleAlignMask) | align);
        } else if (name == "gap") {
            *style |= kStyleGap;
        } else if (name == "nogap") {
            *style &= static_cast<uint8_t>(~kStyleGap);
        } else if (name == "indent") {
            if (!ParseNumber(value, 10, 63, &v)) {
                *message = "indent=" + std::string(value) + ": the indent is 0 to 63 pixels";
                return false;
            }
            *parameter = static_cast<uint8_t>((*parameter & kParamLabelMask) | v);
        } else if (name == "label") {
            if (!ParseNumber(value, 10, 3, &v)) {
                *message = "label=" + std::string(value) + ": the label class is 0 to 3";
                return false;
            }
            *parameter = static_cast<uint8_t>((*parameter & kParamIndentMask) | (v << 6));
        } else {
            *message = "unknown option '" + std::string(option) + "'";
            return false;
        }
        // The last option has no comma after it, which ends the loop with success.
        if (comma == std::string_view::npos) return true;
        options.remove_prefix(comma + 1);
    }
}

// "MONTH DAY" of a lesson or a leaf. Returns false with a message when the day does not exist
// in the schedule.
bool ParseDay(std::string_view s, Schedule schedule, int* month, int* day, std::string* message) {
    s = TrimSpaces(s);
    // Splitting at the last space lets the month name itself contain spaces. For example, "Adar II
    // 5" gives the month "Adar II" and the day "5".
    size_t space = s.rfind(' ');
    if (space == std::string_view::npos) {
        *message = "expected a month and a day, e.g. 'Kislev 19'";
        return false;
    }
    int m = ParseMonth(TrimSpaces(s.substr(0, space)));
    if (m == 0) {
        *message = "unknown month '" + std::string(TrimSpaces(s.substr(0, space))) + "'";
        return false;
    }
    // A month can parse but not exist in the schedule, as Adar II does in the common schedule.
    if (ScheduleMonthLength(schedule, m) == 0) {
        *message =
            "the " + std::string(ScheduleWord(schedule)) + " schedule has no " + MonthName(m);
        return false;
    }
    int d;
    // The upper bound is the last lesson day, not the month length, so Cheshvan and Kislev accept
    // day 31.
    int last = ScheduleLastLessonDay(schedule, m);
    if (!ParseNumber(s.substr(space + 1), 10, 999, &d) || d < 1 || d > last) {
        *message = "the day '" + std::string(s.substr(space + 1)) + "' is not a day of " +
                   MonthName(m) + " (1 to " + std::to_string(last) + ")";
        return false;
    }
    *month = m;
    *day = d;
    return true;
}

// A record line: ".WORD{OPTIONS} ARGUMENT", the options and the argument both optional.
struct RecordLine {
    std::string_view word;
    std::string_view options;
    bool hasOptions = false;
    std::string_view argument;  // trimmed
};

bool SplitRecordLine(std::string_view line, RecordLine* out, std::string* message) {
    // The word ends at the first space or '{', so options must touch the word: in ".p {bold}" the
    // text "{bold}" is the argument.
    const size_t wordEnd = line.find_first_of(" {");
    out->word = line.substr(0, wordEnd);
    std::string_view rest = wordEnd == std::string_view::npos ? "" : line.substr(wordEnd);
    // Only the first '}' closes the options, so text after it may contain braces.
    out->hasOptions = !rest.empty() && rest.front() == '{';
    if (out->hasOptions) {
        const size_t close = rest.find('}');
        if (close == std::string_view::npos) {
            *message = "the options of " + std::string(out->word) + " lack their closing '}'";
            return false;
        }
        out->options = rest.substr(1, close - 1);
        rest = rest.substr(close + 1);
        // ".p{bold}text" is refused here, while ".p{bold}" with nothing after it gives an empty
        // argument.
        if (!rest.empty() && rest.front() != ' ') {
            *message = "expected a space after the options of " + std::string(out->word);
            return false;
        }
    }
    out->argument = TrimSpaces(rest);
    return true;
}

// One lesson record as the source describes it.
struct SourceRecord {
    uint8_t style = 0;
    uint8_t parameter = 0;
    std::string text;
};

// ".rule LENGTH": 0, 1 to 160 pixels, or an even 2% to 190% of the width.
bool ParseRuleLength(std::string_view argument, uint8_t* parameter, std::string* message) {
    int value;
    if (argument == "0") {
        *parameter = 0;
    } else if (!argument.empty() && argument.back() == '%') {
        // Percentages are stored as 160 + N / 2, above the pixel range. So 2% gives 161, 50% gives
        // 185 and 190% gives 255, while 1 to 160 are pixels and 0 stays 0.
        if (!ParseNumber(argument.substr(0, argument.size() - 1), 10, 190, &value) || value < 2 ||
            value % 2 != 0) {
            *message =
                ".rule " + std::string(argument) + ": a length in percent is even, 2% to 190%";
            return false;
        }
        *parameter = static_cast<uint8_t>(160 + value / 2);
    } else if (ParseNumber(argument, 10, 160, &value) && value >= 1) {
        *parameter = static_cast<uint8_t>(value);
    } else {
        *message = ".rule '" + std::string(argument) +
                   "': the length is 0, 1 to 160 pixels, or N% of the width";
        return false;
    }
    return true;
}

// ".raw STYLE PARAMETER TEXT", both numbers in hexadecimal.
bool ParseRawRecord(std::string_view argument, SourceRecord* record, std::string* message) {
    // The style ends at the first space, and the rest is trimmed before the parameter is split off
    // at its first space.
    const size_t s1 = argument.find(' ');
    const std::string_view styleText = argument.substr(0, s1);
    const std::string_view after =
        s1 == std::string_view::npos ? "" : TrimSpaces(argument.substr(s1));
    const size_t s2 = after.find(' ');
    const std::string_view parameterText = after.substr(0, s2);
    int s, p;
    // Both numbers accept an optional "0x" prefix and must fit in a byte.
    if (!ParseNumber(styleText, 16, 0xFF, &s) || !ParseNumber(parameterText, 16, 0xFF, &p)) {
        *message = ".raw needs a style and a parameter in hexadecimal, e.g. '.raw 0x22 0x00 text'";
        return false;
    }
    // A style of 0 would read as the three-byte end marker that CloseLesson appends.
    if (s == 0) {
        *message = ".raw: a style of 0 is the end marker, not a record";
        return false;
    }
    record->style = static_cast<uint8_t>(s);
    record->parameter = static_cast<uint8_t>(p);
    // Only the one space after the parameter separates; the rest is the text as written.
    if (s2 != std::string_view::npos) record->text = after.substr(s2 + 1);
    // A .raw line without text leaves record->text empty, so a raw rule must stop right after its
    // parameter.
    if (IsRuleStyle(record->style) && !record->text.empty()) {
        *message = ".raw: a rule record (style & 7 = 7) has no text";
        return false;
    }
    return true;
}

// The record a line names, with its options applied.
bool MakeRecord(const RecordLine& line, SourceRecord* record, std::string* message) {
    const std::string_view word = line.word;
    const std::string_view argument = line.argument;
    if (word == ".title" || word == ".heading" || word == ".p") {
        // Title 0xCC is gap, center, bold and font key 100. Heading 0xC1 is gap and center, and
        // paragraph 0x81 is gap and left, both with font key 001.
        record->style = word == ".title" ? 0xCC : word == ".heading" ? 0xC1 : 0x81;
        record->text = argument;
    } else if (word == ".note" || word == ".cont") {
        // Parameter 0x40 puts label class 1 into the top two bits and sets indent 0. Options may
        // change either.
        record->style = 0x81;
        record->parameter = 0x40;
        if (argument.empty()) {
            *message =
                word == ".note" ? ".note needs a label, e.g. '.note 3 text'" : ".cont needs text";
            return false;
        }
        // The leading space is what makes the record continue the note before it.
        record->text = word == ".cont" ? " " + std::string(argument) : std::string(argument);
    } else if (word == ".rule") {
        // 0xC7 is a centered rule with a gap. ParseRuleLength then fills the parameter with the
        // length.
        record->style = 0xC7;
        if (!ParseRuleLength(argument, &record->parameter, message)) return false;
    } else if (word == ".raw") {
        // Options would change the explicit bytes, so .raw rejects them before it parses anything.
        if (line.hasOptions) {
            *message = ".raw takes no options; its style and parameter say everything";
            return false;
        }
        if (!ParseRawRecord(argument, record, message)) return false;
    } else {
        *message = "unknown record '" + std::string(word) + "'";
        return false;
    }
    // Options go on top of the defaults set above, and any error message is prefixed with the
    // record word, as in ".p: unknown option 'x'".
    if (line.hasOptions && !ApplyOptions(line.options, IsRuleStyle(record->style), &record->style,
                                         &record->parameter, message)) {
        *message = std::string(word) + ": " + *message;
        return false;
    }
    return true;
}

}  // namespace

// Months outside 1 to 13 have length 0, as does Adar II in the common schedule.
int ScheduleMonthLength(Schedule schedule, int month) {
    if (month < 1 || month > 13) return 0;
    return schedule == Schedule::kLeap ? kLeapMonthDays[month] : kCommonMonthDays[month];
}

// Months 8 and 9 get lesson days up to 31 in either schedule, even though their table length is
// shorter. A missing month stays 0.
int ScheduleLastLessonDay(Schedule schedule, int month) {
    int length = ScheduleMonthLength(schedule, month);
    if (length != 0 && (month == 8 || month == 9)) return 31;
    return length;
}

int ScheduleMonthCount(Schedule schedule) { return schedule == Schedule::kLeap ? 13 : 12; }

// The month sits in the high byte and the day in the low byte, and the leap schedule adds
// kLeapDayCodeFlag. For example, common Kislev 19 is 0x0913.
uint16_t ScheduleDayCode(Schedule schedule, int month, int day) {
    uint16_t code = static_cast<uint16_t>((month << 8) | day);
    return schedule == Schedule::kLeap ? static_cast<uint16_t>(code | kLeapDayCodeFlag) : code;
}

std::string MonthName(int month) {
    if (month < 1 || month > 13) return "month " + std::to_string(month);
    return kMonthNames[month];
}

// Each month owns three consecutive ids, and the leap schedule is shifted by 48 ids. For example,
// common Kislev (9) pack 0 is 1000 + 27 - 2 = 1025, and leap Kislev pack 0 is 1073.
uint32_t PackResourceId(Schedule schedule, int month, int pack) {
    int leap = schedule == Schedule::kLeap ? 1 : 0;
    return static_cast<uint32_t>(1000 + 3 * (month + 16 * leap) + pack - 2);
}

// Packs start on days 1, 12 and 23.
int PackFirstDay(int pack) { return 1 + 11 * pack; }

// Packs 0 and 1 end on days 11 and 22. Pack 2 runs to the last lesson day, which is 31 for
// Cheshvan and Kislev.
int PackLastLessonDay(Schedule schedule, int month, int pack) {
    return pack < 2 ? 11 * (pack + 1) : ScheduleLastLessonDay(schedule, month);
}

// This is the same as PackLastLessonDay except that pack 2 ends at the month length. For Kislev it
// gives a day field of 30, while lessons 23 to 31 fill the pack.
int PackLastDayField(Schedule schedule, int month, int pack) {
    return pack < 2 ? 11 * (pack + 1) : ScheduleMonthLength(schedule, month);
}

void BookSourceParser::Error(const Place& place, const std::string& message) {
    if (place.line > 0) {
        errors_.push_back(place.file + ":" + std::to_string(place.line) + ": " + message);
    } else {
        errors_.push_back(place.file + ": " + message);
    }
}

// Each call handles one whole file. The schedule set by @schedule is not reset here, so it carries
// into the next file.
void BookSourceParser::Parse(std::string_view fileName, std::string_view text) {
    Place place{std::string(fileName), 0};
    // A byte-order mark at the start is not text.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    size_t start = 0;
    // Lines are split at '\n' only. A final line without a newline is still read, and an empty
    // file produces no lines.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++place.line;
        std::string bytes, message;
        if (!DecodeLine(text.substr(start, end - start), &bytes, &message)) {
            Error(place, message);
        } else {
            // A line that starts with '#' after trimming is a comment, and blank lines are
            // skipped.
            std::string_view line = TrimSpaces(bytes);
            // After trimming, a tab can only remain inside the line, and it is refused there.
            if (line.find('\t') != std::string_view::npos) {
                Error(place, "the control character U+0009 (tab) is not allowed");
            } else if (!line.empty() && line.front() != '#') {
                ParseLine(place, line);
            }
        }
        start = end + 1;
    }
    // A lesson ends with its file.
    CloseLesson();
    // Resetting the section makes a record or outline entry at the top of the next file an error
    // until a new @lesson or @contents.
    section_ = Section::kNone;
}

void BookSourceParser::ParseLine(const Place& place, std::string_view line) {
    switch (line.front()) {
        case '@':
            ParseDirective(place, line);
            break;
        case '.':
            ParseRecord(place, line);
            break;
        case '*':
            ParseOutline(place, line);
            break;
        default:
            Error(place, "expected a statement ('@', '.' or '*') or a comment ('#')");
    }
}

void BookSourceParser::ParseDirective(const Place& place, std::string_view line) {
    size_t space = line.find(' ');
    std::string_view word = line.substr(0, space);
    std::string_view argument =
        space == std::string_view::npos ? std::string_view() : TrimSpaces(line.substr(space));
    // @schedule ends the open lesson and any contents section. A bad argument keeps the previous
    // schedule.
    if (word == "@schedule") {
        CloseLesson();
        section_ = Section::kNone;
        if (argument == "leap") {
            schedule_ = Schedule::kLeap;
        } else if (argument == "common") {
            schedule_ = Schedule::kCommon;
        } else {
            Error(place, "@schedule takes 'leap' or 'common'");
        }
    } else if (word == "@lesson") {
        CloseLesson();
        section_ = Section::kLesson;
        int month, day;
        std::string message;
        lesson_ = Lesson{};
        lesson_.place = place;
        // On a bad day the lesson is marked invalid but the section stays kLesson. Its records are
        // still checked for syntax and then dropped.
        if (!ParseDay(argument, schedule_, &month, &day, &message)) {
            Error(place, "@lesson: " + message);
            haveLesson_ = false;
            return;
        }
        lessonCode_ = ScheduleDayCode(schedule_, month, day);
        // emplace leaves an existing entry in place, so the first @lesson of each schedule is the
        // place recorded for Finish's messages.
        scheduleFirstUse_.emplace(schedule_, place);
        // Only closed lessons are in lessons_. The duplicate is found here, and its records are
        // dropped like those of a bad day.
        auto found = lessons_.find(lessonCode_);
        if (found != lessons_.end()) {
            Error(place, "a second lesson for " + DayCodeName(lessonCode_) + "; the first is at " +
                             found->second.place.file + ":" +
                             std::to_string(found->second.place.line));
            haveLesson_ = false;
            return;
        }
        haveLesson_ = true;
    } else if (word == "@contents") {
        CloseLesson();
        // "@contents" alone is the leap schedule's, as in books of that schedule only.
        contentsSchedule_ = Schedule::kLeap;
        // A bad argument is reported, but the section still opens, for the leap schedule.
        if (argument == "common") {
            contentsSchedule_ = Schedule::kCommon;
        } else if (!argument.empty() && argument != "leap") {
            Error(place, "@contents takes nothing after it, or 'leap' or 'common'");
        }
        // A second @contents for the same schedule is reported, yet its entries are appended to
        // the first one's bytes, and its level check continues from the earlier last level.
        Contents& contents = contents_[contentsSchedule_];
        if (contents.seen) {
            Error(place, std::string("a second @contents") +
                             (contentsSchedule_ == Schedule::kCommon ? " common" : "") +
                             "; the first is at " + contents.place.file + ":" +
                             std::to_string(contents.place.line));
        } else {
            contents.seen = true;
            contents.place = place;
        }
        section_ = Section::kContents;
    } else {
        Error(place, "unknown statement '" + std::string(word) + "'");
    }
}

void BookSourceParser::ParseRecord(const Place& place, std::string_view line) {
    // This check comes before the syntax check, so in a contents section a record line only
    // reports that it lies outside a lesson.
    if (section_ != Section::kLesson) {
        Error(place, "a record outside a lesson (start one with @lesson MONTH DAY)");
        return;
    }
    RecordLine parts;
    SourceRecord record;
    std::string message;
    if (!SplitRecordLine(line, &parts, &message) || !MakeRecord(parts, &record, &message)) {
        Error(place, message);
        return;
    }
    // This check comes after MakeRecord, so syntax errors are still reported under a @lesson line
    // that failed.
    if (!haveLesson_) return;  // the @lesson line was wrong and has been reported
    // Only the first record is checked. For example, an empty ".p" first is reported, but the
    // record is still stored.
    if (lesson_.recordCount == 0) {
        lesson_.firstIsRuleOrHasText = IsRuleStyle(record.style) || !record.text.empty();
        if (!lesson_.firstIsRuleOrHasText) {
            Error(place, "the first record of a lesson must have text or be a rule");
        }
    }
    ++lesson_.recordCount;
    // Each record is stored as style, parameter, text bytes and a terminating 0. The text cannot
    // hold a 0 because DecodeLine refuses U+0000.
    lesson_.bytes.push_back(record.style);
    lesson_.bytes.push_back(record.parameter);
    lesson_.bytes.insert(lesson_.bytes.end(), record.text.begin(), record.text.end());
    lesson_.bytes.push_back(0);
}

// This runs at every @ directive, at the end of each file and in Finish. It does nothing unless a
// valid lesson is open, so it is safe to call repeatedly.
void BookSourceParser::CloseLesson() {
    if (section_ != Section::kLesson || !haveLesson_) {
        haveLesson_ = false;
        return;
    }
    haveLesson_ = false;
    const std::string name = DayCodeName(lessonCode_);
    // An empty lesson is reported but still stored, so later checks do not also call its day
    // missing.
    if (lesson_.recordCount == 0) {
        Error(lesson_.place, "the lesson of " + name + " has no records");
    }
    // The end marker: style 0, parameter 0, empty text.
    lesson_.bytes.insert(lesson_.bytes.end(), {0, 0, 0});
    // The limit counts the end marker too.
    if (lesson_.bytes.size() > static_cast<size_t>(kMaxLessonBytes)) {
        Error(lesson_.place, "the lesson of " + name + " is " +
                                 WithThousands(lesson_.bytes.size()) +
                                 " bytes; a lesson must stay below 65,536 bytes");
    }
    // After the move, lesson_ is reassigned so that no moved-from state leaks into the next
    // lesson.
    lessons_.emplace(lessonCode_, std::move(lesson_));
    lesson_ = Lesson{};
}

// Each entry becomes key (two bytes, low first), style, level, label and 0 in the outline of the
// current contents schedule.
void BookSourceParser::ParseOutline(const Place& place, std::string_view line) {
    if (section_ != Section::kContents) {
        Error(place, "an outline entry outside @contents");
        return;
    }
    // ParseLine sends only lines that start with '*', so the level is at least 1.
    int level = 0;
    while (level < static_cast<int>(line.size()) && line[level] == '*') ++level;
    std::string_view rest = line.substr(level);
    if (level > 3) {
        Error(place, "level " + std::to_string(level) + ": the outline has levels 1 to 3");
        return;
    }
    if (!rest.empty() && rest.front() != ' ') {
        Error(place, "expected a space after the stars");
        return;
    }
    Contents& contents = contents_[contentsSchedule_];
    // Levels may rise by one at a time but drop any amount. For example, 1, 2, 3, 1 is allowed,
    // while 1 followed by 3 is not.
    if (level > contents.previousLevel + 1) {
        Error(place, "a level-" + std::to_string(level) + " entry cannot follow " +
                         (contents.previousLevel == 0
                              ? std::string("the start of the outline")
                              : "a level-" + std::to_string(contents.previousLevel) + " entry"));
        return;
    }
    // The level is recorded before the leaf and label checks, so an entry rejected below still
    // counts as the previous level.
    contents.previousLevel = level;

    uint16_t key;
    uint8_t style;
    std::string_view label;
    // The stars are followed by a space, so " @ " finds a leaf even when its label is empty.
    size_t at = rest.rfind(" @ ");
    // rfind takes the last " @ ", so a label may itself contain " @ ".
    bool leaf = at != std::string_view::npos;
    if (leaf) {
        label = TrimSpaces(rest.substr(0, at));
        int month, day;
        std::string message;
        // A leaf names a day of the contents' own schedule.
        if (!ParseDay(rest.substr(at + 3), contentsSchedule_, &month, &day, &message)) {
            Error(place, "leaf: " + message);
            return;
        }
        uint16_t code = ScheduleDayCode(contentsSchedule_, month, day);
        // The leaf key is the day code with kLeafKeyFlag added. The leaf is also remembered so
        // that Finish can check its lesson exists.
        key = static_cast<uint16_t>(kLeafKeyFlag | code);
        // Level-1 entries get 0x81 (gap, left) and deeper ones 0x01 without the gap; branches
        // below differ only at level 1, with 0x8C (gap, bold, font key 100).
        style = level == 1 ? 0x81 : 0x01;
        contents.leaves.push_back({code, place});
    } else {
        label = TrimSpaces(rest);
        // Branch keys stay clear of lesson keys in their low 14 bits: day codes never exceed
        // 0x1D1F, so the countdown may not reach 0x9D1F.
        if (contents.nextBranchKey <= 0x9D1F) {
            Error(place, "too many branches in the outline");
            return;
        }
        // Branch keys count down from the contents' starting key, one per branch, in source order.
        key = static_cast<uint16_t>(contents.nextBranchKey--);
        style = level == 1 ? 0x8C : 0x01;
    }
    if (label.empty()) {
        Error(place, "an outline entry needs a label");
        return;
    }
    contents.bytes.push_back(static_cast<uint8_t>(key & 0xFF));
    contents.bytes.push_back(static_cast<uint8_t>(key >> 8));
    contents.bytes.push_back(style);
    contents.bytes.push_back(static_cast<uint8_t>(level));
    contents.bytes.insert(contents.bytes.end(), label.begin(), label.end());
    contents.bytes.push_back(0);
}

// Finish may run only after all Parse calls. It returns false when any error exists, including
// errors found during parsing, and writes to out only on success.
bool BookSourceParser::Finish(BookSource* out, Days days) {
    CloseLesson();
    section_ = Section::kNone;
    // Every day of a schedule that has lessons, exactly once.
    for (const auto& [schedule, place] : scheduleFirstUse_) {
        // With kAllowMissing the completeness check is skipped for every schedule.
        if (days == Days::kAllowMissing) break;
        std::vector<std::string> missing;
        for (int m = 1; m <= ScheduleMonthCount(schedule); ++m) {
            for (int d = 1; d <= ScheduleLastLessonDay(schedule, m); ++d) {
                if (!lessons_.count(ScheduleDayCode(schedule, m, d))) {
                    missing.push_back(DayName(m, d));
                }
            }
        }
        // At most ten missing days are named per schedule, followed by a count. For example, 25
        // missing days give ten lines and "... and 15 more days".
        constexpr size_t kListed = 10;
        for (size_t i = 0; i < missing.size() && i < kListed; ++i) {
            Error(Place{place.file, 0}, "the " + std::string(ScheduleWord(schedule)) +
                                            " schedule has no lesson for " + missing[i]);
        }
        if (missing.size() > kListed) {
            Error(Place{place.file, 0}, "... and " + std::to_string(missing.size() - kListed) +
                                            " more days of the " + ScheduleWord(schedule) +
                                            " schedule have no lesson");
        }
    }
    // This error is only added when nothing else failed, because a book whose lessons all had
    // errors would otherwise get a misleading extra message.
    if (lessons_.empty() && errors_.empty()) {
        errors_.push_back("the book has no lessons (start one with @lesson MONTH DAY)");
    }
    // Some contents are always required. Only with kRequireAll must each schedule that has lessons
    // also have its own.
    const bool anyContents = contents_[Schedule::kLeap].seen || contents_[Schedule::kCommon].seen;
    if (!anyContents) {
        errors_.push_back("the book has no table of contents (@contents)");
    } else if (days == Days::kRequireAll) {
        // The Index of a day shows the contents of its study year's schedule.
        for (const auto& [schedule, place] : scheduleFirstUse_) {
            if (contents_[schedule].seen) continue;
            Error(Place{place.file, 0},
                  "the " + std::string(ScheduleWord(schedule)) +
                      " schedule has lessons but no table of contents (" +
                      (schedule == Schedule::kCommon ? "@contents common" : "@contents") + ")");
        }
    }
    std::map<Schedule, std::vector<uint8_t>> outlines;
    // Every leaf must open a lesson that exists, whatever schedule the contents belong to.
    for (auto& [schedule, contents] : contents_) {
        for (const Leaf& leaf : contents.leaves) {
            if (!lessons_.count(leaf.dayCode)) {
                Error(leaf.place,
                      "the leaf opens " + DayCodeName(leaf.dayCode) + ", which has no lesson");
            }
        }
        std::vector<uint8_t>& outline = outlines[schedule];
        outline = contents.bytes;
        // The end record is five zero bytes, the length of an entry with key 0, style 0, level 0
        // and an empty label.
        outline.insert(outline.end(), 5, 0);  // the end record
        // Contents that never appeared are not size-checked; their outline holds just the end
        // record.
        if (contents.seen && outline.size() > static_cast<size_t>(kMaxLessonBytes)) {
            Error(contents.place, "the table of contents is " + WithThousands(outline.size()) +
                                      " bytes; it must stay below 65,536 bytes");
        }
    }
    // On failure out is left untouched, as are lessons_ and contents_.
    if (!errors_.empty()) return false;
    out->lessons.clear();
    out->lessonPlaces.clear();
    // Lessons are moved into out, and lessons_ is cleared, so Finish produces its book only once.
    for (auto& [code, lesson] : lessons_) {
        out->lessonPlaces[code] = lesson.place.file + ":" + std::to_string(lesson.place.line);
        out->lessons[code] = std::move(lesson.bytes);
    }
    lessons_.clear();
    out->contents = std::move(outlines[Schedule::kLeap]);
    out->hasContents = contents_[Schedule::kLeap].seen;
    out->commonContents = std::move(outlines[Schedule::kCommon]);
    out->hasCommonContents = contents_[Schedule::kCommon].seen;
    return true;
}

// All files go through one parser in the given order, so the schedule and duplicate checks span
// files. Every message is appended to errors whether or not the result is true.
bool ParseBookSources(const std::vector<SourceFile>& files, BookSource* out,
                      std::vector<std::string>* errors) {
    BookSourceParser parser;
    for (const SourceFile& file : files) parser.Parse(file.name, file.text);
    bool ok = parser.Finish(out);
    errors->insert(errors->end(), parser.Errors().begin(), parser.Errors().end());
    return ok;
}

// Each used schedule yields three packs per month plus one pack per present table of contents. A
// pack with a missing or oversized lesson is skipped with an error, while the other packs are
// still built.
bool BuildBookResources(const BookSource& book, std::map<uint32_t, std::vector<uint8_t>>* out,
                        std::vector<std::string>* errors) {
    bool ok = true;
    auto compress = [](const std::vector<uint8_t>& bytes) {
        CompressedChunk chunk;
        chunk.data = PalmDocCompress(bytes, ParseMode::kOptimal);
        // The uncompressed size is kept in 16 bits, which the size limits of lessons and contents
        // keep in range.
        chunk.u = static_cast<uint16_t>(bytes.size());
        return chunk;
    };
    // A schedule is built only when at least one lesson code carries its flag, or lacks it for the
    // common schedule.
    for (Schedule schedule : {Schedule::kLeap, Schedule::kCommon}) {
        bool used = false;
        for (const auto& entry : book.lessons) {
            used |= ((entry.first & kLeapDayCodeFlag) != 0) == (schedule == Schedule::kLeap);
        }
        if (!used) continue;
        for (int m = 1; m <= ScheduleMonthCount(schedule); ++m) {
            // Packs 0, 1 and 2 cover days 1 to 11, 12 to 22 and 23 to the last lesson day.
            for (int pack = 0; pack < 3; ++pack) {
                uint32_t id = PackResourceId(schedule, m, pack);
                int first = PackFirstDay(pack), last = PackLastLessonDay(schedule, m, pack);
                std::string name = "pack " + std::to_string(id) + " (" + MonthName(m) + " " +
                                   std::to_string(first) + "-" + std::to_string(last) + ", " +
                                   ScheduleWord(schedule) + " schedule)";
                std::vector<CompressedChunk> chunks;
                bool complete = true;
                for (int d = first; d <= last; ++d) {
                    auto lesson = book.lessons.find(ScheduleDayCode(schedule, m, d));
                    // Every day of the pack must be present and within the lesson limit. Each bad
                    // day is reported before the pack is dropped.
                    if (lesson == book.lessons.end() || lesson->second.empty() ||
                        lesson->second.size() > static_cast<size_t>(kMaxLessonBytes)) {
                        errors->push_back(name + ": no usable lesson for " + DayName(m, d));
                        complete = false;
                        continue;
                    }
                    chunks.push_back(compress(lesson->second));
                }
                if (!complete) {
                    ok = false;
                    continue;
                }
                std::string error;
                // The pack's last-day field is the month length, while the chunk count follows the
                // last lesson day; the two differ for Cheshvan and Kislev.
                auto built = BuildPack(static_cast<uint16_t>(first),
                                       static_cast<uint16_t>(PackLastDayField(schedule, m, pack)),
                                       chunks, &error);
                if (!built) {
                    auto place = book.lessonPlaces.find(ScheduleDayCode(schedule, m, first));
                    std::string where =
                        place == book.lessonPlaces.end() ? "" : place->second + ": ";
                    // The reported area counts 4 bytes plus 4 bytes and the compressed data for
                    // each chunk. The message points at the first day's lesson when its place is
                    // known.
                    size_t area = 4;
                    for (const auto& chunk : chunks) area += 4 + chunk.data.size();
                    errors->push_back(where + name + ": " + error + " (its chunk area is " +
                                      WithThousands(area) + " bytes compressed)");
                    ok = false;
                    continue;
                }
                (*out)[id] = std::move(*built);
            }
        }
    }
    // The two contents resources are handled alike, each only when its @contents appeared.
    const struct {
        bool present;
        const std::vector<uint8_t>& outline;
        uint32_t id;
        const char* name;
    } kContents[] = {
        {book.hasContents, book.contents, kContentsResourceId, "the table of contents"},
        {book.hasCommonContents, book.commonContents, kCommonContentsResourceId,
         "the common schedule's table of contents"},
    };
    for (const auto& c : kContents) {
        if (!c.present) continue;
        std::string error;
        // A table of contents becomes a single-chunk pack with its own fixed day range.
        auto built = BuildPack(kContentsFirstDay, kContentsLastDay, {compress(c.outline)}, &error);
        if (!built) {
            errors->push_back(std::string(c.name) + ": " + error);
            ok = false;
        } else {
            (*out)[c.id] = std::move(*built);
        }
    }
    return ok;
}

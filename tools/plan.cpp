/*
 * Builds a daily reading plan of the Hebrew Scriptures and writes it as book source.
 * ParseVerseText reads verse-a-line text into the books of kBooks, and StudyYearDays lists the
 * days of a study year from Kislev 19 to Kislev 18. MakePlan cuts the chapters into units and
 * spreads them over those days by dynamic programming. MakeLessons and MakeContents turn the plan
 * into records and outline entries, and WriteBookSource prints these in @schedule, @lesson and
 * @contents syntax. Sizes are estimated throughout with the formula LessonBytes uses: three bytes
 * per record plus its stored text.
 */
#include "tools/plan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace plan {

// The order of this table is relied on. kPsalms is the index of the Psalms entry. ParseVerseText
// returns the books in this order whatever the order of the input. MakeContents opens a section
// heading whenever the section changes between neighbouring books, so each section's books must
// stay together.
const BookInfo kBooks[kBookCount] = {
    {"Ge", "Genesis", "Gen", Section::kTorah},
    {"Exo", "Exodus", "Exod", Section::kTorah},
    {"Lev", "Leviticus", "Lev", Section::kTorah},
    {"Num", "Numbers", "Num", Section::kTorah},
    {"Deu", "Deuteronomy", "Deut", Section::kTorah},
    {"Josh", "Joshua", "Josh", Section::kProphets},
    {"Jdgs", "Judges", "Judg", Section::kProphets},
    {"1Sm", "1 Samuel", "1 Sam", Section::kProphets},
    {"2Sm", "2 Samuel", "2 Sam", Section::kProphets},
    {"1Ki", "1 Kings", "1 Kgs", Section::kProphets},
    {"2Ki", "2 Kings", "2 Kgs", Section::kProphets},
    {"Isa", "Isaiah", "Isa", Section::kProphets},
    {"Jer", "Jeremiah", "Jer", Section::kProphets},
    {"Eze", "Ezekiel", "Ezek", Section::kProphets},
    {"Hos", "Hosea", "Hos", Section::kProphets},
    {"Joel", "Joel", "Joel", Section::kProphets},
    {"Amos", "Amos", "Amos", Section::kProphets},
    {"Obad", "Obadiah", "Obad", Section::kProphets},
    {"Jonah", "Jonah", "Jonah", Section::kProphets},
    {"Mic", "Micah", "Mic", Section::kProphets},
    {"Nahum", "Nahum", "Nah", Section::kProphets},
    {"Hab", "Habakkuk", "Hab", Section::kProphets},
    {"Zep", "Zephaniah", "Zeph", Section::kProphets},
    {"Hag", "Haggai", "Hag", Section::kProphets},
    {"Zec", "Zechariah", "Zech", Section::kProphets},
    {"Mal", "Malachi", "Mal", Section::kProphets},
    {"Psa", "Psalms", "Ps", Section::kWritings},
    {"Prv", "Proverbs", "Prov", Section::kWritings},
    {"Job", "Job", "Job", Section::kWritings},
    {"SSol", "Song of Songs", "Song", Section::kWritings},
    {"Ruth", "Ruth", "Ruth", Section::kWritings},
    {"Lam", "Lamentations", "Lam", Section::kWritings},
    {"Eccl", "Ecclesiastes", "Eccl", Section::kWritings},
    {"Est", "Esther", "Esth", Section::kWritings},
    {"Dan", "Daniel", "Dan", Section::kWritings},
    {"Ezra", "Ezra", "Ezra", Section::kWritings},
    {"Neh", "Nehemiah", "Neh", Section::kWritings},
    {"1Chr", "1 Chronicles", "1 Chr", Section::kWritings},
    {"2Chr", "2 Chronicles", "2 Chr", Section::kWritings},
};

// The final return covers a value outside the three enumerators and gives an empty name.
const char* SectionName(Section section) {
    switch (section) {
        case Section::kTorah:
            return "Torah";
        case Section::kProphets:
            return "Prophets";
        case Section::kWritings:
            return "Writings";
    }
    return "";
}

namespace {

std::string LineError(size_t line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

// Reads 1 to 4 decimal digits; chapter and verse numbers are far below that.
bool ParseNumber(std::string_view digits, int* out) {
    if (digits.empty() || digits.size() > 4) return false;
    int value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    // Zero is refused, so both "0" and "0000" fail as chapter or verse numbers.
    if (value == 0) return false;
    *out = value;
    return true;
}

struct VerseLine {
    std::string_view abbreviation;
    int chapter;
    int verse;
    std::string_view text;
};

// "1Sm3:10 And the LORD came ..." The abbreviation may begin with a digit; the chapter is
// the run of digits right before the colon.
bool SplitVerseLine(std::string_view line, VerseLine* out) {
    size_t space = line.find(' ');
    std::string_view reference = line.substr(0, space);
    size_t colon = reference.find(':');
    if (colon == std::string_view::npos) return false;
    // Walks left from the colon over digits. In "1Sm3:10" it stops at 'm', which leaves
    // abbreviation "1Sm", chapter "3" and verse "10". If every character before the colon is a
    // digit, no abbreviation is left and the line is refused.
    size_t digits = colon;
    while (digits > 0 && reference[digits - 1] >= '0' && reference[digits - 1] <= '9') --digits;
    if (digits == 0) return false;
    out->abbreviation = reference.substr(0, digits);
    if (!ParseNumber(reference.substr(digits, colon - digits), &out->chapter)) return false;
    if (!ParseNumber(reference.substr(colon + 1), &out->verse)) return false;
    // A reference with no space after it gets empty text, which ParseVerseText then rejects as an
    // empty verse.
    out->text = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    return true;
}

// Decodes UTF-8 and keeps the text in the book's 8-bit set: white space becomes one space,
// runs of spaces collapse, the ends are trimmed. `chars` counts the characters kept.
bool CleanText(std::string_view in, std::string* out, size_t* chars, std::string* what) {
    out->clear();
    *chars = 0;
    bool pendingSpace = false;
    for (size_t i = 0; i < in.size();) {
        auto byte = static_cast<uint8_t>(in[i]);
        uint32_t code;
        size_t length;
        if (byte < 0x80) {
            code = byte;
            length = 1;
        } else if ((byte & 0xE0) == 0xC0 && i + 1 < in.size() &&
                   (static_cast<uint8_t>(in[i + 1]) & 0xC0) == 0x80) {
            code = ((byte & 0x1Fu) << 6) | (static_cast<uint8_t>(in[i + 1]) & 0x3Fu);
            length = 2;
            if (code < 0x80) {
                *what = "overlong UTF-8 sequence";
                return false;
            }
        } else {
            // A lead byte of three or more bytes means a character beyond U+07FF, and a lone
            // continuation byte is not UTF-8 at all: neither fits the 8-bit set.
            *what = "character outside U+0001..U+00FF or invalid UTF-8";
            return false;
        }
        // Two-byte sequences reach U+07FF, so only U+0080 to U+00FF pass this check beyond ASCII.
        if (code > 0xFF) {
            *what = "character outside U+0001..U+00FF";
            return false;
        }
        i += length;
        // Whitespace only sets a flag. The space is written before the next kept character, and
        // only when something is already kept, which drops leading and trailing whitespace. For
        // example "  In the\tbeginning \n" becomes "In the beginning".
        if (code == ' ' || code == '\t' || code == '\r' || code == '\n') {
            pendingSpace = true;
            continue;
        }
        // NUL and the other C0 controls are refused, while 0x7F and U+0080 to U+009F pass.
        if (code < 0x20) {
            *what = "control character in the text";
            return false;
        }
        if (pendingSpace && !out->empty()) {
            out->push_back(' ');
            ++*chars;
        }
        pendingSpace = false;
        // The original UTF-8 bytes are appended, not the decoded code, so `out` stays UTF-8 while
        // `chars` counts characters: "ré" adds three bytes but only two to `chars`.
        out->append(in.substr(i - length, length));
        ++*chars;
    }
    return true;
}

int FindBook(std::string_view abbreviation) {
    for (int i = 0; i < kBookCount; ++i) {
        if (abbreviation == kBooks[i].abbreviation) return i;
    }
    return -1;
}

}  // namespace

bool ParseVerseText(std::string_view text, std::vector<Book>* books, std::string* error) {
    std::vector<Book> found(kBookCount);
    // firstLine doubles as a seen flag: line numbers start at 1, so 0 means the book has not
    // appeared yet.
    std::vector<size_t> firstLine(kBookCount, 0);
    int current = -1;  // the book whose verses are being read
    size_t lineNumber = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;

        VerseLine verse;
        if (!SplitVerseLine(line, &verse)) {
            if (lineNumber == 1) continue;  // the file's title line
            *error = LineError(lineNumber, "not a verse line (expected e.g. \"Ge1:1 text\")");
            return false;
        }
        int index = FindBook(verse.abbreviation);
        if (index < 0) {
            // Because `current` is reset here, a known book that resumes after such lines counts
            // as appearing again and is an error.
            current = -1;  // a book we do not read (the New Testament)
            continue;
        }
        Book& book = found[index];
        if (index != current && firstLine[index] != 0) {
            *error = LineError(
                lineNumber, std::string(verse.abbreviation) + " appears again after another book");
            return false;
        }
        if (firstLine[index] == 0) firstLine[index] = lineNumber;
        current = index;

        // A verse either continues the last chapter or starts the next one. After chapter 3, a
        // line of chapter 3 or 4 is accepted and chapter 5 is an error. A book's first chapter
        // must be 1.
        int expectedChapter = book.chapters.empty() ? 1 : book.chapters.back().number;
        bool newChapter = book.chapters.empty() || verse.chapter != expectedChapter;
        if (newChapter && !book.chapters.empty()) ++expectedChapter;
        if (verse.chapter != expectedChapter) {
            *error = LineError(lineNumber, "chapter " + std::to_string(verse.chapter) +
                                               " where chapter " + std::to_string(expectedChapter) +
                                               " belongs");
            return false;
        }
        if (newChapter) book.chapters.push_back(Chapter{verse.chapter, {}});
        Chapter& chapter = book.chapters.back();
        // A new chapter starts at verse 1; otherwise the verse must follow the last one.
        int expectedVerse = chapter.verses.empty() ? 1 : chapter.verses.back().number + 1;
        if (verse.verse != expectedVerse) {
            *error =
                LineError(lineNumber, "verse " + std::to_string(verse.verse) + " where verse " +
                                          std::to_string(expectedVerse) + " belongs");
            return false;
        }
        // The third field receives CleanText's character count, which equals the number of bytes
        // stored in the 8-bit set.
        Verse cleaned{verse.verse, {}, 0};
        std::string what;
        if (!CleanText(verse.text, &cleaned.text, &cleaned.bytes, &what)) {
            *error = LineError(lineNumber, what);
            return false;
        }
        // Text made only of whitespace cleans to empty and is refused here.
        if (cleaned.text.empty()) {
            *error = LineError(lineNumber, "empty verse");
            return false;
        }
        chapter.verses.push_back(std::move(cleaned));
    }
    // Every book of the table must be present; the first missing one in table order is reported.
    for (int i = 0; i < kBookCount; ++i) {
        if (found[i].chapters.empty()) {
            *error = std::string("the text lacks ") + kBooks[i].name + " (\"" +
                     kBooks[i].abbreviation + "\")";
            return false;
        }
        found[i].info = &kBooks[i];
    }
    *books = std::move(found);
    return true;
}

// ---------------------------------------------------------------------------------------------

std::vector<HebrewDay> StudyYearDays(Schedule schedule) {
    // Cheshvan and Kislev are read at 30 days; in a year where one has 29, the day-31 lesson
    // stands for its 29th.
    auto length = [schedule](int month) {
        switch (month) {
            case 2:
            case 4:
            case 6:
            case 10:
            case 13:
                return 29;
            case 12:
                // Adar is read at 30 days only in the leap schedule.
                return schedule == Schedule::kLeap ? 30 : 29;
            default:
                return 30;
        }
    };
    // The months in reading order are Kislev, Tevet, Shevat, Adar, then Adar II in the leap
    // schedule, then Nisan through Kislev again. The first Kislev gives days 19 to 30 and the last
    // gives days 1 to 18, so no date appears twice. The common schedule has
    // 12+29+30+29+30+29+30+29+30+29+30+30+18 = 355 days. The leap schedule adds Adar's 30th and 29
    // days of Adar II, for 385. Day 31 is not listed; MakeLessons adds it.
    std::vector<int> months = {9, 10, 11, 12};
    if (schedule == Schedule::kLeap) months.push_back(13);
    for (int m : {1, 2, 3, 4, 5, 6, 7, 8, 9}) months.push_back(m);
    std::vector<HebrewDay> days;
    for (size_t i = 0; i < months.size(); ++i) {
        int month = months[i];
        int first = i == 0 ? 19 : 1;
        int last = i + 1 == months.size() ? 18 : length(month);
        for (int d = first; d <= last; ++d) days.push_back({month, d});
    }
    return days;
}

const char* MonthName(int month) {
    static const char* const kNames[14] = {"",      "Nisan",  "Iyar",   "Sivan",    "Tammuz",
                                           "Av",    "Elul",   "Tishri", "Cheshvan", "Kislev",
                                           "Tevet", "Shevat", "Adar",   "AdarII"};
    // A month outside 1 to 13 gives an empty string. Adar II is spelled without a space.
    return month >= 1 && month <= 13 ? kNames[month] : "";
}

// ---------------------------------------------------------------------------------------------

namespace {

// A chapter longer than this many ideal days is divided at verse boundaries; a shorter one
// stays whole, so a day may run to about this size.
constexpr double kSplitFactor = 1.25;
// The stanzas of Psalm 119 have eight verses each (one for every letter of the alphabet).
constexpr int kStanzaVerses = 8;
// This index must match the position of Psalms in kBooks.
constexpr int kPsalms = 26;

// Stored size of a record: style, parameter, text, zero.
size_t RecordBytes(size_t textBytes) { return 3 + textBytes; }

// The label digits, a one-byte separator and the text: verse 10 with 40 characters takes 3 + 2 + 1
// + 40 = 46 bytes.
size_t NoteBytes(const Verse& verse) {
    return RecordBytes(std::to_string(verse.number).size() + 1 + verse.bytes);
}

// `firstVerse` and `endVerse` are verse indexes, and `endVerse` is exclusive; the printed numbers
// come from the verses themselves. A whole chapter gives "Genesis 1", a single verse "Genesis
// 1:5", and a run "Genesis 1:1-5".
std::string HeadingText(const Book& book, int chapter, int firstVerse, int endVerse) {
    const Chapter& c = book.chapters[chapter];
    std::string text = std::string(book.info->name) + " " + std::to_string(c.number);
    if (firstVerse > 0 || endVerse < static_cast<int>(c.verses.size())) {
        text += ":" + std::to_string(c.verses[firstVerse].number);
        if (endVerse - firstVerse > 1) text += "-" + std::to_string(c.verses[endVerse - 1].number);
    }
    return text;
}

// Chapter and verse are indexes here, so this means the unit begins at the book's first verse.
bool StartsBook(const Unit& u) { return u.chapter == 0 && u.firstVerse == 0; }
bool EndsBook(const std::vector<Book>& books, const Unit& u) {
    const Book& book = books[u.book];
    return u.chapter + 1 == static_cast<int>(book.chapters.size()) &&
           u.endVerse == static_cast<int>(book.chapters[u.chapter].verses.size());
}

// The unit's bytes as they will be stored when it opens a segment: title, heading, verses,
// rule. Units that share a day with the rest of their chapter share one heading, so this
// slightly overcounts them; the balance does not need more precision.
size_t UnitBytes(const std::vector<Book>& books, const Unit& u) {
    const Book& book = books[u.book];
    size_t bytes = RecordBytes(HeadingText(book, u.chapter, u.firstVerse, u.endVerse).size());
    if (StartsBook(u)) bytes += RecordBytes(std::string_view(book.info->name).size());
    if (EndsBook(books, u)) bytes += RecordBytes(0);
    for (int v = u.firstVerse; v < u.endVerse; ++v) {
        bytes += NoteBytes(book.chapters[u.chapter].verses[v]);
    }
    return bytes;
}

// Boundaries (verse indexes) that divide a chapter into `parts` runs of nearly equal size.
std::vector<int> EvenBreaks(const Chapter& chapter, int parts) {
    std::vector<size_t> prefix(chapter.verses.size() + 1, 0);
    for (size_t v = 0; v < chapter.verses.size(); ++v) {
        prefix[v + 1] = prefix[v] + NoteBytes(chapter.verses[v]);
    }
    const int verses = static_cast<int>(chapter.verses.size());
    std::vector<int> breaks = {0};
    // Each boundary is the verse index whose prefix size is nearest the p-th share of the total.
    // It is searched only after the previous boundary, and ties keep the earlier index. For
    // example, four verses of 10 stored bytes in 2 parts give target 20 and breaks {0, 2, 4}. The
    // caller keeps `parts` no larger than the verse count.
    for (int p = 1; p < parts; ++p) {
        double target = static_cast<double>(prefix.back()) * p / parts;
        // Leave at least one verse for each remaining part.
        int lo = breaks.back() + 1;
        int hi = verses - (parts - p);
        int best = lo;
        for (int b = lo; b <= hi; ++b) {
            if (std::fabs(static_cast<double>(prefix[b]) - target) <
                std::fabs(static_cast<double>(prefix[best]) - target)) {
                best = b;
            }
        }
        breaks.push_back(best);
    }
    breaks.push_back(verses);
    return breaks;
}

// Cuts the text into units in book, chapter and verse order; MakePlan relies on that order when it
// cuts the sequence into days. Psalm 119 is cut into 8-verse stanzas once it exceeds the mean. Any
// other chapter above 1.25 means, with more than one verse, is cut into ceil(bytes / mean) parts,
// never more parts than verses, so a chapter of 2.6 means becomes 3 units.
std::vector<Unit> MakeUnits(const std::vector<Book>& books, double mean) {
    std::vector<Unit> units;
    auto add = [&](int b, int c, int first, int end) {
        Unit u{b, c, first, end, 0};
        u.bytes = UnitBytes(books, u);
        units.push_back(u);
    };
    for (int b = 0; b < static_cast<int>(books.size()); ++b) {
        const Book& book = books[b];
        for (int c = 0; c < static_cast<int>(book.chapters.size()); ++c) {
            const Chapter& chapter = book.chapters[c];
            const int verses = static_cast<int>(chapter.verses.size());
            Unit whole{b, c, 0, verses, 0};
            size_t bytes = UnitBytes(books, whole);
            if (b == kPsalms && chapter.number == 119 && verses % kStanzaVerses == 0 &&
                static_cast<double>(bytes) > mean) {
                for (int v = 0; v < verses; v += kStanzaVerses) add(b, c, v, v + kStanzaVerses);
            } else if (static_cast<double>(bytes) > kSplitFactor * mean && verses > 1) {
                int parts = std::min(
                    verses, static_cast<int>(std::ceil(static_cast<double>(bytes) / mean)));
                std::vector<int> breaks = EvenBreaks(chapter, parts);
                for (size_t i = 0; i + 1 < breaks.size(); ++i) add(b, c, breaks[i], breaks[i + 1]);
            } else {
                add(b, c, 0, verses);
            }
        }
    }
    return units;
}

}  // namespace

// Works in two passes. The whole-chapter mean decides which chapters are split. A dynamic program
// over the unit sequence then gives each day one run of consecutive units, choosing the division
// with the least sum of squared differences from the unit mean. It fails when there are fewer
// units than days or when no division fits.
bool MakePlan(const std::vector<Book>& books, Schedule schedule, Plan* plan, std::string* error) {
    std::vector<HebrewDay> dates = StudyYearDays(schedule);
    const size_t days = dates.size();

    // The mean of whole chapters decides which chapters are divided; the balance then aims at
    // the mean of the units actually made.
    size_t total = 0;
    for (int b = 0; b < static_cast<int>(books.size()); ++b) {
        for (int c = 0; c < static_cast<int>(books[b].chapters.size()); ++c) {
            Unit whole{b, c, 0, static_cast<int>(books[b].chapters[c].verses.size()), 0};
            total += UnitBytes(books, whole);
        }
    }
    std::vector<Unit> units =
        MakeUnits(books, static_cast<double>(total) / static_cast<double>(days));
    const size_t n = units.size();
    if (n < days) {
        *error = "the text has " + std::to_string(n) + " chapters and parts, fewer than the " +
                 std::to_string(days) + " days of the study year";
        return false;
    }
    std::vector<double> prefix(n + 1, 0);
    double largest = 0;
    for (size_t i = 0; i < n; ++i) {
        prefix[i + 1] = prefix[i] + static_cast<double>(units[i].bytes);
        largest = std::max(largest, static_cast<double>(units[i].bytes));
    }
    // This mean is recomputed over the units; split units carry their own headings, so it can
    // differ from the mean used for splitting.
    const double mean = prefix[n] / static_cast<double>(days);
    // No day of a good division comes near three ideal days, so longer days are not tried;
    // this keeps each step's search to a few dozen units.
    const double span = std::max(3 * mean, largest);

    // cost[i]: least sum of squared deviations for the first i units in d days;
    // from[d][i]: where the last of those d days begins.
    constexpr double kNone = std::numeric_limits<double>::infinity();
    std::vector<double> cost(n + 1, kNone), next(n + 1, kNone);
    // `from` is a flat (days + 1) by (n + 1) table indexed as d * (n + 1) + i.
    std::vector<uint32_t> from((days + 1) * (n + 1), 0);
    cost[0] = 0;
    for (size_t d = 1; d <= days; ++d) {
        std::fill(next.begin(), next.end(), kNone);
        // `i` is where day d ends. It starts at d so each earlier day has a unit, and stops at n -
        // (days - d) so each later day can still get one.
        for (size_t i = d; i + (days - d) <= n; ++i) {
            // `j`, where day d starts, runs downward from i - 1 to d - 1. The day grows with each
            // step, so once it exceeds `span` no smaller j can fit; a single unit is always tried.
            for (size_t j = i; j-- > d - 1;) {
                double size = prefix[i] - prefix[j];
                if (size > span && j + 1 < i) break;
                if (cost[j] == kNone) continue;
                double c = cost[j] + (size - mean) * (size - mean);
                // Strict < keeps the first j found, which is the largest, so among equal costs the
                // last day is the shortest.
                if (c < next[i]) {
                    next[i] = c;
                    from[d * (n + 1) + i] = static_cast<uint32_t>(j);
                }
            }
        }
        // After the swap, `cost` holds the d-day costs that round d + 1 builds on; after the last
        // round, cost[n] covers all units in all days.
        std::swap(cost, next);
    }
    if (cost[n] == kNone) {
        *error = "no division of the text into " + std::to_string(days) + " days was found";
        return false;
    }

    plan->schedule = schedule;
    plan->meanBytes = mean;
    plan->days.assign(days, ReadingDay{});
    size_t end = n;
    // Walks back from the last day, where each day's start is the end of the day before. With
    // size_t, the loop ends when d reaches 0.
    for (size_t d = days; d >= 1; --d) {
        size_t begin = from[d * (n + 1) + end];
        ReadingDay& day = plan->days[d - 1];
        day.date = dates[d - 1];
        day.firstUnit = begin;
        day.endUnit = end;
        day.bytes = static_cast<size_t>(prefix[end] - prefix[begin]);
        end = begin;
    }
    plan->units = std::move(units);
    return true;
}

// ---------------------------------------------------------------------------------------------

std::vector<Lesson> MakeLessons(const std::vector<Book>& books, const Plan& plan) {
    // One lesson is pushed per plan day, in plan order, so lessons[i] belongs to plan.days[i]; the
    // day-31 lessons appended below rely on this.
    std::vector<Lesson> lessons;
    for (const ReadingDay& day : plan.days) {
        Lesson lesson{day.date, {}};
        size_t u = day.firstUnit;
        while (u < day.endUnit) {
            // A segment: the day's units of one chapter, under one heading.
            const Unit& first = plan.units[u];
            size_t last = u;
            // Consecutive units of the same chapter on one day merge into one segment, so a day
            // holding two parts of a chapter prints one heading that spans both.
            while (last + 1 < day.endUnit && plan.units[last + 1].book == first.book &&
                   plan.units[last + 1].chapter == first.chapter) {
                ++last;
            }
            const Book& book = books[first.book];
            const Chapter& chapter = book.chapters[first.chapter];
            int endVerse = plan.units[last].endVerse;
            // A title comes before the heading only when the segment starts at the book's first
            // verse; a rule closes the segment only when its last unit ends the book.
            if (StartsBook(first)) {
                lesson.records.push_back({RecordKind::kTitle, "", book.info->name});
            }
            lesson.records.push_back(
                {RecordKind::kHeading, "",
                 HeadingText(book, first.chapter, first.firstVerse, endVerse)});
            for (int v = first.firstVerse; v < endVerse; ++v) {
                const Verse& verse = chapter.verses[v];
                lesson.records.push_back(
                    {RecordKind::kNote, std::to_string(verse.number), verse.text});
            }
            if (EndsBook(books, plan.units[last])) {
                lesson.records.push_back({RecordKind::kRule, "", ""});
            }
            u = last + 1;
        }
        lessons.push_back(std::move(lesson));
    }
    // The lesson keyed at day 31 is read on the 29th of a 29-day Cheshvan or Kislev: that
    // day's reading and the 30th's, so nothing of the plan is skipped in such a year.
    for (int month : {8, 9}) {
        Lesson joined{{month, 31}, {}};
        for (int day : {29, 30}) {
            for (size_t i = 0; i < plan.days.size(); ++i) {
                // Each of these dates occurs once in the plan, since StudyYearDays lists every
                // date once.
                if (plan.days[i].date == HebrewDay{month, day}) {
                    const auto& records = lessons[i].records;
                    joined.records.insert(joined.records.end(), records.begin(), records.end());
                }
            }
        }
        lessons.push_back(std::move(joined));
    }
    return lessons;
}

namespace {

// Characters of UTF-8 text (every one is a byte once stored).
size_t StoredLength(const std::string& text) {
    size_t n = 0;
    for (char c : text) {
        // Counting the bytes that are not 10xxxxxx counts lead bytes, which gives one per
        // character.
        if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++n;
    }
    return n;
}

}  // namespace

// Uses the same formula as the plan's estimates: a three-byte end marker, each note's label,
// separator and text, a rule as an empty record, and any other record as its text, all counted in
// characters.
size_t LessonBytes(const Lesson& lesson) {
    size_t bytes = 3;  // end marker
    for (const Record& r : lesson.records) {
        switch (r.kind) {
            case RecordKind::kNote:
                bytes += RecordBytes(StoredLength(r.label) + 1 + StoredLength(r.text));
                break;
            case RecordKind::kRule:
                bytes += RecordBytes(0);
                break;
            default:
                bytes += RecordBytes(StoredLength(r.text));
                break;
        }
    }
    return bytes;
}

// Makes one level-3 leaf per day for the chapter or part that the day opens with, plus one for
// each book that starts inside a day, so every book has a leaf at its opening. Leaves are grouped
// by book and emitted after a level-2 book entry, with a level-1 section entry whenever the
// section changes. A day opening at Psalm 119's second stanza gives the leaf "Ps 119:9".
std::vector<ContentsEntry> MakeContents(const std::vector<Book>& books, const Plan& plan) {
    std::vector<std::vector<ContentsEntry>> leaves(books.size());
    for (const ReadingDay& day : plan.days) {
        for (size_t u = day.firstUnit; u < day.endUnit; ++u) {
            const Unit& unit = plan.units[u];
            if (u != day.firstUnit && !StartsBook(unit)) continue;
            const Book& book = books[unit.book];
            const Chapter& chapter = book.chapters[unit.chapter];
            std::string label =
                std::string(book.info->shortName) + " " + std::to_string(chapter.number);
            if (unit.firstVerse > 0) {
                label += ":" + std::to_string(chapter.verses[unit.firstVerse].number);
            }
            leaves[unit.book].push_back({3, std::move(label), day.date});
        }
    }
    std::vector<ContentsEntry> contents;
    for (size_t b = 0; b < books.size(); ++b) {
        const BookInfo& info = *books[b].info;
        if (b == 0 || books[b - 1].info->section != info.section) {
            contents.push_back({1, SectionName(info.section), {}});
        }
        contents.push_back({2, info.name, {}});
        contents.insert(contents.end(), leaves[b].begin(), leaves[b].end());
    }
    return contents;
}

// Prints each schedule as a @schedule line followed by its lessons, then its @contents if it has
// any. Records become .title, .heading, ".note LABEL TEXT" and a fixed ".rule 74%" line. A
// contents entry is its level in stars plus its label, and a leaf adds its date after " @ ". Dates
// use this file's MonthName, so day-31 lessons appear as, for example, "@lesson Cheshvan 31".
std::string WriteBookSource(const std::vector<ScheduleLessons>& schedules) {
    std::string out =
        "# The Hebrew Scriptures, one portion for every day of the study year.\n"
        "# Written by velin-plan from verse-a-line text; edit the plan, not this file.\n";
    for (const ScheduleLessons& part : schedules) {
        const bool leap = part.schedule == Schedule::kLeap;
        out += leap ? "\n@schedule leap\n" : "\n@schedule common\n";
        for (const Lesson& lesson : part.lessons) {
            out += "\n@lesson ";
            out += MonthName(lesson.date.month);
            out += " " + std::to_string(lesson.date.day) + "\n";
            for (const Record& r : lesson.records) {
                switch (r.kind) {
                    case RecordKind::kTitle:
                        out += ".title " + r.text + "\n";
                        break;
                    case RecordKind::kHeading:
                        out += ".heading " + r.text + "\n";
                        break;
                    case RecordKind::kNote:
                        out += ".note " + r.label + " " + r.text + "\n";
                        break;
                    case RecordKind::kRule:
                        out += ".rule 74%\n";
                        break;
                }
            }
        }
        // An empty contents list writes no @contents section for that schedule.
        if (part.contents.empty()) continue;
        out += leap ? "\n@contents leap\n" : "\n@contents common\n";
        for (const ContentsEntry& e : part.contents) {
            out += std::string(e.level, '*') + " " + e.label;
            if (e.level == 3) {
                out += " @ ";
                out += MonthName(e.date.month);
                out += " " + std::to_string(e.date.day);
            }
            out += "\n";
        }
    }
    return out;
}

}  // namespace plan

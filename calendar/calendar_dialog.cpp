/*
 * Runs a modal Win32 dialog showing a Hebrew month as a strip of month cells, a year header with
 * "<<" and ">>" buttons, and a week grid, and returns the day the user picks as a day number.
 * RunCalendarDialog resets the single shared CalendarState g_cal, sets the starting day through
 * SetDisplayedDay, and then CalendarDialogProc routes messages: size changes go to LayoutCalendar,
 * keys to OnKey and OnMarkKey, and taps to OnTap. Month changes, year changes and mark moves all
 * go back through SetDisplayedDay, which derives month, day, year, first weekday and month length
 * from one day number. Each of these changes sets redraw flags, which PaintCalendar consumes and
 * clears. All drawing uses the dialog's DC, held in g_cal from WM_INITDIALOG to WM_DESTROY, and
 * LayoutCalendar must run before painting so the strip cells and grid have their geometry.
 */
#include "calendar/calendar_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "textview/palette.h"
#include "textview/text_routines.h"

namespace {

// The one calendar state shared by every function here, exposed through CurrentCalendarState and
// reset as a whole at the start of each RunCalendarDialog.
CalendarState g_cal;
// The reader's side, lent for the length of RunCalendarDialog; null otherwise (the tests drive
// the dialog procedure without one).
const CalendarHost* g_host = nullptr;

// Months 1 to 11, then the Adar pair of the year's kind, then the end record.
MonthStripCell g_strip[14] = {
    {0, 0, 0, 0, "Nissan"},  {0, 0, 0, 0, "Iyyar"},    {0, 0, 0, 0, "Sivan"},
    {0, 0, 0, 0, "Tammuz"},  {0, 0, 0, 0, "Av"},       {0, 0, 0, 0, "Elul"},
    {0, 0, 0, 0, "Tishrei"}, {0, 0, 0, 0, "Cheshvan"}, {0, 0, 0, 0, "Kislev"},
    {0, 0, 0, 0, "Teves"},   {0, 0, 0, 0, "Shevat"},   {0, 0, 0, 0, "Adar"},
    {0, 0, 0, 0, nullptr},   {0, 0, 0, 0, nullptr},
};
// [0]: a common year's "Adar" and the end; [1]: a leap year's "Adar I" and "II".
MonthStripCell g_adarPairs[2][2] = {
    {{0, 0, 0, 0, "Adar"}, {0, 0, 0, 0, nullptr}},
    {{0, 0, 0, 0, "Adar I"}, {0, 0, 0, 0, "II"}},
};

// Two characters per day, so day d starts at offset 2 * (d - 1): day 7 reads "7 " at offset 12,
// and day 12 reads "12" at offset 22.
constexpr const char kDayDigits[] =
    "1 2 3 4 5 6 7 8 9 10111213141516171819202122232425262728293031";
// One letter per grid column, drawn in the grid's header row.
constexpr const char kWeekdayLetters[] = "SMTWTFS";
constexpr const char kPrevLabel[] = "  <<  ";
constexpr const char kNextLabel[] = "  >>  ";

// In a common year slot 12 receives the null name, so the strip loops stop after twelve cells. In
// a leap year slot 13 keeps the end record after "II". Names and geometry are copied together, so
// LayoutCalendar must already have set the pairs' geometry.
void CopyAdarPair(bool leap) {
    g_strip[11] = g_adarPairs[leap ? 1 : 0][0];
    g_strip[12] = g_adarPairs[leap ? 1 : 0][1];
}

COLORREF Background() { return CurrentPalette().face; }

// The brush is made and deleted within this call; if it cannot be made, nothing is drawn.
void FillColour(int left, int top, int width, int height, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush) return;
    RECT r{left, top, left + width, top + height};
    FillRect(g_cal.dc, &r, brush);
    DeleteObject(brush);
}

// A rectangle framed with a one-pixel pen of `frame` and filled with `fill`.
void FramedRectangle(int left, int top, int right, int bottom, COLORREF frame, COLORREF fill) {
    HPEN pen = CreatePen(PS_SOLID, 1, frame);
    HBRUSH brush = CreateSolidBrush(fill);
    // Stock objects stand in when creation fails, and the previous pen and brush are selected back
    // before ours are deleted, since a GDI object should not be deleted while selected into a DC.
    HGDIOBJ oldPen = SelectObject(g_cal.dc, pen ? pen : GetStockObject(BLACK_PEN));
    HGDIOBJ oldBrush = SelectObject(g_cal.dc, brush ? brush : GetStockObject(WHITE_BRUSH));
    Rectangle(g_cal.dc, left, top, right, bottom);
    SelectObject(g_cal.dc, oldBrush);
    SelectObject(g_cal.dc, oldPen);
    if (brush) DeleteObject(brush);
    if (pen) DeleteObject(pen);
}

void FillBackground(int left, int top, int right, int bottom) {
    HBRUSH brush = CreateSolidBrush(Background());
    RECT r{left, top, right, bottom};
    FillRect(g_cal.dc, &r, brush);
    DeleteObject(brush);
}

int LastMonth(int32_t year) { return IsHebrewLeapYear(year) ? 13 : 12; }

// Top-left of the grid cell of day d (1..monthDays).
void DayCellOrigin(int d, int* x, int* y) {
    // Row 0 holds the weekday letters, hence the + 1. With firstWeekday 3, day 5 gives p = 7:
    // column 0 of grid row 2.
    const int p = g_cal.firstWeekday + d - 1;
    *x = g_cal.gridLeft + (p % 7) * g_cal.cellWidth;
    *y = g_cal.gridTop + (p / 7 + 1) * g_cal.cellHeight;
}

void DrawDayCell(int d, bool highlighted) {
    // Days outside the shown month are ignored. The fill starts one pixel in so the grid's frame
    // lines survive.
    if (d < 1 || d > g_cal.monthDays) return;
    int x, y;
    DayCellOrigin(d, &x, &y);
    const Palette& colours = CurrentPalette();
    const COLORREF ground = highlighted ? colours.markedBack : colours.background;
    FillColour(x + 1, y + 1, g_cal.cellWidth - 1, g_cal.cellHeight - 1, ground);
    const char* digits = kDayDigits + 2 * (d - 1);
    DrawTextCellColored(g_cal.dc, digits, 2, x + 1, y + 1, g_cal.cellWidth, g_cal.cellHeight,
                        highlighted ? colours.markedText : colours.text, ground);
}

void DrawStripCell(const MonthStripCell& cell, bool highlighted) {
    const Palette& colours = CurrentPalette();
    const COLORREF ground = highlighted ? colours.markedBack : colours.background;
    FramedRectangle(cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1,
                    highlighted ? colours.markedText : colours.frame, ground);
    // The name stays inside the frame: one too wide for it is drawn in a smaller face. It is
    // never cut ("Adar I" and "II" must stay apart).
    const int len = static_cast<int>(std::strlen(cell.name));
    const int x = cell.left + 2, y = cell.top + 2;
    const int w = cell.right - cell.left - 4, h = cell.bottom - cell.top - 4;
    int fitWidth = w;
    int fitCount = len;
    // A fitCount below the name's length after MeasureFit is taken as overflow, and the narrow
    // face is used.
    MeasureFit(g_cal.dc, cell.name, &fitWidth, &fitCount);
    HGDIOBJ oldFont = nullptr;
    if (fitCount < len) {
        // The narrow face is made on first need and kept in g_cal until RunCalendarDialog deletes
        // it after the dialog closes.
        if (!g_cal.narrowFont) {
            LOGFONTW lf{};
            lf.lfHeight = 11;
            lf.lfWeight = FW_NORMAL;
            g_cal.narrowFont = CreateFontIndirectW(&lf);
        }
        if (g_cal.narrowFont) oldFont = SelectObject(g_cal.dc, g_cal.narrowFont);
    }
    DrawTextCellColored(g_cal.dc, cell.name, len, x, y, w, h,
                        highlighted ? colours.markedText : colours.text, ground);
    if (oldFont) SelectObject(g_cal.dc, oldFont);
}

void DrawGrid() {
    const uint8_t previousRows = g_cal.weekRows;
    // Only a 30-day month starting in column 6 needs a sixth week: p then runs 6..35, reaching row
    // 5. With 29 days, or a start in column 5, p stops at 34 and five rows suffice.
    g_cal.weekRows = (g_cal.firstWeekday == 6 && g_cal.monthDays == 30) ? 6 : 5;
    const bool shrank = previousRows == 6 && g_cal.weekRows == 5;
    const Palette& colours = CurrentPalette();
    // Rows 0..weekRows are framed, row 0 being the header. Each frame is one pixel larger than its
    // cell, so neighbouring cells share their lines.
    for (int r = 0; r <= g_cal.weekRows; ++r) {
        for (int c = 0; c < 7; ++c) {
            const int x = g_cal.gridLeft + c * g_cal.cellWidth;
            const int y = g_cal.gridTop + r * g_cal.cellHeight;
            FramedRectangle(x, y, x + g_cal.cellWidth + 1, y + g_cal.cellHeight + 1, colours.frame,
                            colours.background);
        }
    }
    HGDIOBJ oldFont = SelectObject(g_cal.dc, g_cal.boldFont);
    for (int c = 0; c < 7; ++c) {
        DrawTextCell(g_cal.dc, kWeekdayLetters + c, 1, g_cal.gridLeft + c * g_cal.cellWidth + 1,
                     g_cal.gridTop + 1, g_cal.cellWidth - 2, g_cal.cellHeight - 2);
    }
    // After a six-row month, the old sixth row lies below the frames just drawn and is painted
    // over with the background.
    if (shrank) {
        FillBackground(g_cal.gridLeft, g_cal.gridTop + 6 * g_cal.cellHeight + 1,
                       g_cal.gridLeft + g_cal.gridWidth, g_cal.gridTop + 7 * g_cal.cellHeight + 1);
    }
    // Every day is drawn plain here in the bold face; PaintCalendar highlights the marked day
    // afterwards.
    for (int d = 1; d <= g_cal.monthDays; ++d) {
        int x, y;
        DayCellOrigin(d, &x, &y);
        DrawTextCell(g_cal.dc, kDayDigits + 2 * (d - 1), 2, x + 1, y + 1, g_cal.cellWidth - 2,
                     g_cal.cellHeight - 2);
    }
    SelectObject(g_cal.dc, oldFont);
}

// A label in the text colour on the ground inside a one-pixel frame.
void DrawBoxedLabel(const char* text, int x, int width) {
    // The frame colour is filled one pixel larger on each side than the text cell, which leaves
    // the border.
    FillColour(x - 1, g_cal.yearTop - 1, width + 2, g_cal.textHeight + 2, CurrentPalette().frame);
    DrawTextCell(g_cal.dc, text, static_cast<int>(std::strlen(text)), x, g_cal.yearTop, width,
                 g_cal.textHeight);
}

void DrawYearHeader() {
    HGDIOBJ oldFont = SelectObject(g_cal.dc, g_cal.boldFont);
    const int w = g_cal.client.right - g_cal.client.left;
    // The spaced year is cut to the count MeasureFit allows within the client width, then centred:
    // a 60-pixel label in a 240-pixel client starts at x = 90.
    std::snprintf(g_cal.scratchText, sizeof g_cal.scratchText, " %d ", g_cal.year);
    int tw = w;
    int count = static_cast<int>(std::strlen(g_cal.scratchText));
    MeasureFit(g_cal.dc, g_cal.scratchText, &tw, &count);
    g_cal.scratchText[count] = '\0';
    const int x = (w - tw) / 2;
    DrawBoxedLabel(g_cal.scratchText, x, tw);
    // buttonWidth is zero only in a fresh CalendarState, so this runs once per dialog. Both
    // buttons use the measured width of kPrevLabel.
    if (g_cal.buttonWidth == 0) {
        // Placed once, beside the first year shown; they stay put when the label's width changes.
        g_cal.nextButtonLeft = x + tw + 10;
        int bw = w;
        int bc = static_cast<int>(std::strlen(kPrevLabel));
        MeasureFit(g_cal.dc, kPrevLabel, &bw, &bc);
        g_cal.buttonWidth = bw;
        g_cal.prevButtonLeft = x - bw - 10;
    }
    DrawBoxedLabel(kPrevLabel, g_cal.prevButtonLeft, g_cal.buttonWidth);
    DrawBoxedLabel(kNextLabel, g_cal.nextButtonLeft, g_cal.buttonWidth);
    SelectObject(g_cal.dc, oldFont);
}

bool YearInRange(int32_t year) { return year >= kCalendarMinYear && year <= kCalendarMaxYear; }

// Shows `year`, keeping the month (Adar II becomes Adar) and clamping day 30. False, with
// nothing changed, past the ends of the calendar's range.
bool ChangeYear(int32_t year) {
    if (!YearInRange(year)) return false;
    g_cal.year = year;
    if (g_cal.month > LastMonth(year)) g_cal.month = 12;
    return true;
}

void MoveToYear(int32_t year) {
    if (!ChangeYear(year)) return;
    // Day 30 falls back to 29 when the month is shorter, so the day number built next stays inside
    // the month.
    if (g_cal.day == 30 && HebrewMonthLength(g_cal.month, g_cal.year) < 30) g_cal.day = 29;
    SetDisplayedDay(HebrewToDayNumber(g_cal.month, g_cal.day, g_cal.year), false);
    // Unlike ChangeDisplayedMonth, this also redraws the year header.
    g_cal.redraw |= kRedrawStrip | kRedrawGrid | kRedrawYear;
    PaintCalendar();
}

// Moves the marked day by `days` inside the calendar's range and shows its month.
void MoveMark(int days) {
    // 1 Tishrei (month 7, day 1) of kCalendarMinYear through the day before 1 Tishrei after
    // kCalendarMaxYear, the same bounds SetDisplayedDay clamps to.
    const DayNumber first = HebrewToDayNumber(7, 1, kCalendarMinYear);
    const DayNumber last = HebrewToDayNumber(7, 1, kCalendarMaxYear + 1) - 1;
    const DayNumber marked =
        HebrewToDayNumber(g_cal.markedMonth, g_cal.markedDay, g_cal.markedYear);
    const DayNumber n = std::clamp<DayNumber>(marked + days, first, last);
    SetDisplayedDay(n, true);
    // Lets Enter return the marked day rather than 0.
    g_cal.markMovedByKeys = true;
    g_cal.redraw |= kRedrawStrip | kRedrawGrid | kRedrawYear;
    PaintCalendar();
}

// The keys that move the marked day; false for any other key.
bool OnMarkKey(WPARAM key) {
    // GetKeyState is negative while the key is down, so these moves need Control held; without it
    // OnKey treats the arrows as month and year steps.
    if (GetKeyState(VK_CONTROL) >= 0) return false;
    switch (key) {
        case VK_LEFT:
            MoveMark(-1);
            return true;
        case VK_RIGHT:
            MoveMark(1);
            return true;
        case VK_UP:
            MoveMark(-7);
            return true;
        case VK_DOWN:
            MoveMark(7);
            return true;
        default:
            return false;
    }
}

void OnKey(WPARAM key) {
    if (OnMarkKey(key)) return;
    int32_t month = g_cal.month;
    int32_t year = g_cal.year;
    switch (key) {
        case VK_PRIOR:
        case VK_UP:
            // Stepping back from Nissan (1) wraps to the last month of the same year, because the
            // year number changes at Tishrei, not at Nissan.
            if (--month < 1) month = LastMonth(year);
            if (month == 6) --year;  // Tishri back to Elul: the year before
            break;
        case VK_NEXT:
        case VK_DOWN:
            if (++month > LastMonth(year)) month = 1;
            if (month == 7) ++year;  // Elul on to Tishri: the next year
            break;
        case VK_LEFT:
            --year;
            break;
        case VK_RIGHT:
            ++year;
            break;
        default:
            return;
    }
    // A step into a year outside the range is dropped whole. Otherwise month 13 folds to 12 in a
    // common year, and the header is redrawn as well.
    if (year != g_cal.year) {
        if (!YearInRange(year)) return;
        g_cal.redraw |= kRedrawStrip | kRedrawGrid | kRedrawYear;
        if (month > LastMonth(year)) month = 12;
        g_cal.year = year;
    }
    g_cal.month = month;
    ChangeDisplayedMonth();
}

void OnTap(HWND dialog, int x, int y) {
    // Index k is month k + 1, so in a leap year "II" at index 12 selects month 13. The loop ends
    // at the null name that CopyAdarPair placed.
    for (int k = 0; g_strip[k].name; ++k) {
        const MonthStripCell& c = g_strip[k];
        if (c.left <= x && x <= c.right && c.top <= y && y <= c.bottom) {
            if (k + 1 != g_cal.month) {
                g_cal.month = k + 1;
                ChangeDisplayedMonth();
            }
            return;
        }
    }
    // The band runs from the left of "<<" to the right of ">>". A tap on the year label between
    // them matches neither button and falls through to the grid test.
    if (g_cal.yearTop <= y && y <= g_cal.yearTop + g_cal.textHeight && g_cal.prevButtonLeft <= x &&
        x <= g_cal.nextButtonLeft + g_cal.buttonWidth) {
        if (x <= g_cal.prevButtonLeft + g_cal.buttonWidth) {
            MoveToYear(g_cal.year - 1);
            return;
        }
        if (x >= g_cal.nextButtonLeft) {
            MoveToYear(g_cal.year + 1);
            return;
        }
    }
    const int dx = x - g_cal.gridLeft;
    // Measured from the first week row, below the weekday header.
    const int dy = y - g_cal.gridTop - g_cal.cellHeight;
    if (g_cal.cellWidth <= 0 || g_cal.cellHeight <= 0) return;
    if (dx < 0 || dx >= 7 * g_cal.cellWidth || dy < 0 || dy > g_cal.weekRows * g_cal.cellHeight) {
        return;
    }
    // With cellWidth 30, cellHeight 28 and firstWeekday 3, a tap at dx 70, dy 35 is row 1, column
    // 2, so d = 7 + 2 - 3 + 1 = 7. Empty cells give an out-of-range d and are ignored.
    const int d = 7 * (dy / g_cal.cellHeight) + dx / g_cal.cellWidth - g_cal.firstWeekday + 1;
    if (d < 1 || d > g_cal.monthDays) return;
    // Shifting chosenDay by the change within the month yields d's day number without a calendar
    // conversion.
    g_cal.chosenDay = g_cal.chosenDay - g_cal.day + d;
    DrawDayCell(g_cal.day, false);
    DrawDayCell(d, true);
    g_cal.day = d;
    g_cal.markedMonth = g_cal.month;
    g_cal.markedDay = d;
    g_cal.markedYear = g_cal.year;
    EndDialog(dialog, 1);
}

void ReadClient(HWND dialog) {
    // Every change of client size lays out the strip and grid again.
    GetClientRect(dialog, &g_cal.client);
    LayoutCalendar();
}

}  // namespace

CalendarState& CurrentCalendarState() { return g_cal; }
const MonthStripCell* MonthStrip() { return g_strip; }

void SetDisplayedDay(DayNumber n, bool mark) {
    const uint8_t previous = g_cal.isLeap;
    bool leapChanged = false;
    // Day 0 means today, converted from the Gregorian date. It always refreshes the strip so the
    // Adar cells match the year.
    if (n == 0) {
        const CalendarDate today = TodayDate();
        n = GregorianToDayNumber(today.month, today.day, today.year);
        leapChanged = true;
    }
    // A day outside the calendar's years is shown as the nearest day inside them.
    const DayNumber first = HebrewToDayNumber(7, 1, kCalendarMinYear);
    const DayNumber last = HebrewToDayNumber(7, 1, kCalendarMaxYear + 1) - 1;
    if (n < first) n = first;
    if (n > last) n = last;
    g_cal.chosenDay = n;
    CalendarDate date;
    DayNumberToHebrew(n, date);
    g_cal.month = date.month;
    g_cal.day = date.day;
    g_cal.year = date.year;
    // The day number of the month's first day, n - day + 1, taken mod 7 gives day 1's grid column.
    g_cal.firstWeekday = static_cast<uint8_t>((n - g_cal.day + 1) % 7);
    g_cal.isLeap = IsHebrewLeapYear(g_cal.year) ? 1 : 0;
    // The Adar cells are recopied only when leap status may have changed or a mark is set.
    // kRedrawLeapStrip has PaintCalendar clear the area left from the wide Adar cell.
    if (leapChanged || g_cal.isLeap != previous || mark) {
        CopyAdarPair(g_cal.isLeap != 0);
        g_cal.redraw |= kRedrawStrip;
        if (mark) {
            g_cal.markedMonth = g_cal.month;
            g_cal.markedDay = g_cal.day;
            g_cal.markedYear = g_cal.year;
        }
        if (g_cal.isLeap) g_cal.redraw |= kRedrawLeapStrip;
    }
    // Set last because it depends on the month and year derived above.
    g_cal.monthDays = static_cast<uint8_t>(HebrewMonthLength(g_cal.month, g_cal.year));
}

void ChangeDisplayedMonth() {
    if (g_cal.day == 30 && HebrewMonthLength(g_cal.month, g_cal.year) < 30) g_cal.day = 29;
    SetDisplayedDay(HebrewToDayNumber(g_cal.month, g_cal.day, g_cal.year), false);
    g_cal.redraw |= kRedrawStrip | kRedrawGrid;
    PaintCalendar();
}

void LayoutCalendar() {
    const RECT& c = g_cal.client;
    // The + 1 counts the right and bottom edge values as well: client (0,0)-(239,299) gives W 240
    // and H 300.
    const int W = c.right - c.left + 1;
    const int H = c.bottom - c.top + 1;
    TEXTMETRICW tm{};
    if (g_cal.dc) {
        HGDIOBJ old = SelectObject(g_cal.dc, g_cal.boldFont);
        GetTextMetricsW(g_cal.dc, &tm);
        SelectObject(g_cal.dc, old);
    }
    // Without a DC the metrics stay zero, so textHeight is 0 until a later layout.
    g_cal.textHeight = tm.tmHeight;
    // For W 240 and H 300: cellWidth 30, gridTop 100, cellHeight (299 - 100) / 7 = 28, gridWidth
    // 211, gridLeft 14. The seven rows are the header plus up to six weeks.
    g_cal.cellWidth = W / 8;
    g_cal.gridTop = (3 * H) / 9;
    g_cal.cellHeight = (c.bottom - g_cal.gridTop) / 7;
    g_cal.gridWidth = 7 * g_cal.cellWidth + 1;
    g_cal.gridLeft = c.left + (W - g_cal.gridWidth) / 2;
    g_cal.yearTop = c.top + 2;
    // The strip is four cells across and three rows deep within seven eighths of the width: W 240
    // gives o 52 and stripLeft 15.
    const int o = ((7 * W) / 8) / 4;
    g_cal.stripCellWidth = o;
    g_cal.stripTop = g_cal.yearTop + g_cal.textHeight + 4;
    const int t = (g_cal.gridTop - g_cal.stripTop - 4) / 3;
    g_cal.stripRowHeight = t;
    g_cal.stripLeft = c.left + (W - (4 * o + 1)) / 2;
    for (int k = 0; k < 12; ++k) {
        MonthStripCell& cell = g_strip[k];
        cell.left = static_cast<int16_t>(g_cal.stripLeft + (k % 4) * o);
        cell.right = static_cast<int16_t>(cell.left + o);
        cell.top = static_cast<int16_t>(g_cal.stripTop + (k / 4) * t);
        cell.bottom = static_cast<int16_t>(cell.top + t);
    }
    // The common year's Adar takes the twelfth cell just laid out, before CopyAdarPair overwrites
    // slot 11.
    MonthStripCell& adar = g_adarPairs[0][0];
    adar.left = g_strip[11].left;
    adar.right = g_strip[11].right;
    adar.top = g_strip[11].top;
    adar.bottom = g_strip[11].bottom;
    const int s = g_cal.stripLeft + 3 * o + (3 * o) / 4;
    MonthStripCell& adar1 = g_adarPairs[1][0];
    MonthStripCell& adar2 = g_adarPairs[1][1];
    adar1.left = static_cast<int16_t>(g_cal.stripLeft + 3 * o);
    adar1.right = static_cast<int16_t>(s);
    adar2.left = static_cast<int16_t>(s);
    adar2.right = static_cast<int16_t>(g_cal.stripLeft + 4 * o);
    adar1.top = adar2.top = adar.top;
    adar1.bottom = adar2.bottom = adar.bottom;
    CopyAdarPair(g_cal.isLeap != 0);
}

void PaintCalendar() {
    // Nothing is drawn before WM_INITDIALOG takes the DC or after WM_DESTROY releases it.
    if (!g_cal.dc) return;
    const COLORREF oldText = SetTextColor(g_cal.dc, CurrentPalette().text);
    const COLORREF oldGround = SetBkColor(g_cal.dc, CurrentPalette().background);
    // The strip is repainted only when flagged, while the grid is repainted on every call.
    if (g_cal.redraw & kRedrawStrip) {
        if (g_cal.redraw & kRedrawLeapStrip) {
            // What remains of the wide "Adar" cell between "Adar I" and "II".
            const MonthStripCell& two = g_strip[12];
            FillBackground(two.left - 1, two.top + 1, two.left + 1, two.bottom - 1);
        }
        for (int k = 0; g_strip[k].name; ++k) DrawStripCell(g_strip[k], false);
    }
    DrawGrid();
    // The bound admits index 12 only in a leap year.
    if (g_cal.month - 1 >= 0 && g_cal.month - 1 <= 11 + g_cal.isLeap) {
        DrawStripCell(g_strip[g_cal.month - 1], true);
    }
    // The marked day is highlighted only while its own month and year are shown.
    if (g_cal.month == g_cal.markedMonth && g_cal.year == g_cal.markedYear) {
        DrawDayCell(g_cal.markedDay, true);
    }
    if (g_cal.redraw & kRedrawYear) DrawYearHeader();
    // Cleared after each paint, so later updates repaint only what they flag.
    g_cal.redraw = 0;
    SetBkColor(g_cal.dc, oldGround);
    SetTextColor(g_cal.dc, oldText);
}

INT_PTR CalendarDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_INITDIALOG:
            if (g_host && g_host->setUpDialog) g_host->setUpDialog(dialog, 0x1E);
            // This DC stays in g_cal for all drawing until WM_DESTROY releases it.
            g_cal.dc = GetDC(dialog);
            ReadClient(dialog);
            g_cal.redraw = kRedrawStrip | kRedrawGrid | kRedrawYear;
            return 0;
        case WM_SIZE:
            ReadClient(dialog);
            return 0;
        case WM_ERASEBKGND: {
            // The whole client is filled with the face colour and every part is flagged; the
            // window is then invalidated without another erase, so the next paint redraws
            // everything.
            g_cal.redraw = kRedrawStrip | kRedrawGrid | kRedrawYear;
            HBRUSH brush = CreateSolidBrush(Background());
            FillRect(reinterpret_cast<HDC>(wParam), &g_cal.client, brush);
            DeleteObject(brush);
            InvalidateRect(dialog, nullptr, FALSE);
            return 1;
        }
        case WM_PAINT:
            PaintCalendar();
            return 0;
        case WM_ACTIVATE:
            // While the host runs full screen, its task bar is hidden again each time the dialog
            // becomes active.
            if (LOWORD(wParam) == WA_ACTIVE && g_host && g_host->fullScreen && g_host->taskBar) {
                ShowWindow(g_host->taskBar, SW_HIDE);
            }
            return 0;
        case WM_GETDLGCODE:
            // Enter reaches OnKey: it opens a day the keys have marked.
            return DLGC_WANTALLKEYS;
        case WM_KEYDOWN:
            if (wParam == VK_RETURN) {
                // Enter returns the marked day only after the keys moved the mark; otherwise it
                // returns 0.
                g_cal.chosenDay =
                    g_cal.markMovedByKeys
                        ? HebrewToDayNumber(g_cal.markedMonth, g_cal.markedDay, g_cal.markedYear)
                        : 0;
                EndDialog(dialog, IDOK);
                return 0;
            }
            OnKey(wParam);
            return 0;
        case WM_LBUTTONDOWN:
            OnTap(dialog, static_cast<int16_t>(LOWORD(lParam)),
                  static_cast<int16_t>(HIWORD(lParam)));
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                // OK and Cancel both return 0 as the chosen day.
                g_cal.chosenDay = 0;
                EndDialog(dialog, LOWORD(wParam));
                return 1;
            }
            return 0;
        case WM_DESTROY:
            if (g_cal.dc) ReleaseDC(dialog, g_cal.dc);
            g_cal.dc = nullptr;
            return 0;
        default:
            return 0;
    }
}

DayNumber RunCalendarDialog(HINSTANCE instance, HWND owner, DayNumber day, const FontSpec&,
                            const CalendarHost& host) {
    // A fresh state also zeroes buttonWidth and weekRows, so the year buttons are placed anew and
    // no stale sixth row is cleared.
    g_cal = CalendarState{};
    g_host = &host;
    g_cal.logFont.lfHeight = 14;
    g_cal.logFont.lfWeight = FW_BOLD;
    g_cal.boldFont = CreateFontIndirectW(&g_cal.logFont);
    // Marks the starting day (today when day is 0) before the dialog lays itself out.
    SetDisplayedDay(day, true);
    DialogBoxParamW(instance, MAKEINTRESOURCEW(kCalendarDialogId), owner, CalendarDialogProc, 0);
    g_host = nullptr;
    DeleteObject(g_cal.boldFont);
    g_cal.boldFont = nullptr;
    if (g_cal.narrowFont) DeleteObject(g_cal.narrowFont);
    g_cal.narrowFont = nullptr;
    // A grid tap yields the tapped day's number. Enter after a key move yields the marked day, and
    // OK, Cancel or Enter without a key move yield 0.
    return g_cal.chosenDay;
}

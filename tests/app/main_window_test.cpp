// The main window in this process, on the headless screen with the box face and the fixture
// book: its layout under both bars and with gutters, keys, every scroll-bar code, taps in
// both zone settings, and the scroll bar that exists only when Flags asks for it.
#include <algorithm>
#include <optional>

#include "app_test_support.h"
#include "fixture_book.h"
#include "platform/dialog_internal.h"
#include "platform/shell.h"

namespace velin::app::testing {
namespace {

// Every test opens on this fixed day, so Open finds the 19 Kislev lesson, code 0x1913, and the
// caption "19 Kislev, 5768" without depending on the clock.
CalendarDate TestToday() { return CalendarDate{11, 29, 2007}; }  // 19 Kislev 5768

// The book is built and loaded once for the suite, while each test starts the platform and its own
// window through Open. Tests that loop over cases destroy the window and stop the platform
// themselves before the next Open.
class MainWindowTest : public ::testing::Test {
  protected:
    // SetRcDataSource is given a raw pointer, so the loaded book is moved to the heap and lives
    // for the whole suite. TearDownTestSuite clears the source before deleting it, so no freed
    // book stays registered.
    static void SetUpTestSuite() {
        const std::string path = TempDir("book") + "/fixture.vbk";
        ASSERT_TRUE(WriteFixtureBook(path));
        std::string error;
        auto book = BookFile::Load(path, &error);
        ASSERT_TRUE(book) << error;
        book_ = new BookFile(std::move(*book));
        SetRcDataSource(book_);
    }
    static void TearDownTestSuite() {
        SetRcDataSource(nullptr);
        delete book_;
        book_ = nullptr;
    }
    // Face name, today and OS version are set before any Open, so layout and caption numbers match
    // in every test. Version 5.1 is the layout with the menu bar at the bottom and the caption at
    // the top.
    void SetUp() override {
        dir_ = TempDir("window");
        velin::platform::SetDefaultFaceName(u"Velin Test");
        SetTodaySource(TestToday);
        SetOsVersion("5.1");
        // No one answers a dialog in these tests: a modal loop that finds nothing to do ends,
        // as if cancelled (the caption box and Alt+F3 open the calendar and the search).
        velin::platform::SetModalIdleHook([] { return false; });
    }
    // The IsWindow check lets tests that already destroyed their window pass through. Pump
    // delivers the messages the destruction queued before the platform is stopped, and today and
    // the OS version are reset for the next test.
    void TearDown() override {
        velin::platform::SetModalIdleHook(nullptr);
        if (window_ && IsWindow(window_)) DestroyWindow(window_);
        Pump();
        velin::platform::StopPlatform();
        SetTodaySource(nullptr);
        SetOsVersion("5.1");
    }

    // Starts the reader's window as start-up does, with these settings and switches.
    void Open(const std::string& settings, int menuBarOnBottom = 0, int gutter = 0) {
        // Settings text is in registry-export form, for example "\"Flags\"=dword:d1140040", and is
        // written into this test's directory before LoadSettings reads it.
        UseSettings(dir_, settings);
        velin::platform::PlatformOptions options;
        options.headless = true;
        ASSERT_EQ(velin::platform::StartPlatform(options), velin::platform::StartStatus::kOk);
        g_app.instance = GetModuleHandleW(nullptr);
        // These are only starting values: under OS version 5.1 the layout test expects
        // MenuBarOnBottom to read 1 even when 0 is passed here.
        g_app.MenuBarOnBottom = menuBarOnBottom;
        g_app.SurroundingGutter = gutter;
        LoadSettings();
        // The day is selected before the window exists, so the window's first paint already has
        // the lesson.
        SelectDay(0, 0);
        WNDCLASSW wc{};
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = MainWindowProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = kMainClassName;
        RegisterClassW(&wc);
        // The scroll bar is decided here, from Flags as loaded, and only at creation;
        // AScrollBarExactlyWhenFlagsAskForIt checks that later changes to the bits do not add or
        // remove it.
        const DWORD style = WS_VISIBLE | ((g_app.Flags & kFlagScrollBarMask) ? WS_VSCROLL : 0);
        window_ = CreateWindowExW(WS_EX_WINDOWEDGE, kMainClassName, kMainTitle, style,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  nullptr, nullptr, g_app.instance, nullptr);
        ASSERT_NE(window_, nullptr);
        // Showing, updating and pumping runs creation, sizing and the first paint, after which the
        // text view must exist.
        ShowWindow(window_, SW_SHOW);
        UpdateWindow(window_);
        Pump();
        ASSERT_NE(g_app.textView, nullptr);
    }

    // Drains the queue without waiting. It stops at WM_QUIT and leaves any later messages queued.
    static void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) break;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

    TextView* View() { return g_app.textView; }
    // rowsPainted counts the rows of the last paint, so tests repaint after SetTop before reading
    // a page length from it.
    int Page() { return View()->rowsPainted; }
    // SendMessageW runs the window procedure before returning, so the effect of a key or tap can
    // be checked straight away without pumping.
    void Key(UINT vk) { SendMessageW(window_, WM_KEYDOWN, vk, 0); }
    void Tap(int x, int y) {
        SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON,
                     MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
    // Sets the top row directly, with no clamping, then brings the scroll bar in line so
    // ScrollBarPos agrees with topRow.
    void SetTop(int row) {
        View()->topRow = static_cast<uint16_t>(row);
        UpdateScrollBar(window_);
    }
    int ScrollBarPos() {
        SCROLLINFO si{sizeof si, SIF_POS | SIF_RANGE, 0, 0, 0, 0, 0};
        GetScrollInfo(window_, SB_VERT, &si);
        return si.nPos;
    }

    static BookFile* book_;
    std::string dir_;
    HWND window_ = nullptr;
};

BookFile* MainWindowTest::book_ = nullptr;

// The 19 Kislev lesson has thirty extra paragraphs, so lastTopRow is above 0 and a page holds more
// than two rows; the scroll bar starts at the top.
TEST_F(MainWindowTest, TheFirstLessonIsShownUnderTheCaption) {
    Open("");
    EXPECT_EQ(g_app.Lesson, 0x1913);
    EXPECT_STREQ(g_app.caption, "19 Kislev, 5768");
    EXPECT_GT(View()->lastTopRow, 0) << "the fixture lesson is longer than a page";
    EXPECT_GT(Page(), 2);
    EXPECT_EQ(ScrollBarPos(), 0);
}

// The caption box and the text rectangle for both bars, with and without a gutter.
TEST_F(MainWindowTest, LayoutUnderBothBarsAndGutters) {
    // Version 5.1 puts the caption at the top. Version 4.20 puts the command bar at the top and
    // the caption at the bottom. For 4.20 with gutter 6, the text starts at x 6 and y B + 6, is
    // client.right - 12 wide and client.bottom - 12 - H - B high, and the caption top is
    // client.bottom - H.
    const struct {
        const char* os;
        int gutter;
    } kCases[] = {{"5.1", 0}, {"5.1", 6}, {"4.20", 0}, {"4.20", 6}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.os) + " gutter " + std::to_string(c.gutter));
        ASSERT_TRUE(SetOsVersion(c.os));
        Open("", 0, c.gutter);
        const bool bottom = std::string(c.os) == "5.1";
        EXPECT_EQ(g_app.MenuBarOnBottom, bottom ? 1 : 0);
        RECT client;
        GetClientRect(window_, &client);
        const int g = c.gutter;
        const int w = client.right - 2 * g;
        const int h = client.bottom - 2 * g;
        const int H = g_app.captionHeight;
        const int B = g_app.barHeight;
        EXPECT_GT(B, 0);
        // The expected height is 16: a 14-pixel caption font plus one pixel above and one below.
        EXPECT_EQ(H, 14 + 2) << "the caption font's height and a pixel above and below";
        EXPECT_EQ(g_app.captionLeft, 0);
        EXPECT_EQ(g_app.captionWidth, w + 2 * g);
        EXPECT_EQ(g_app.captionTop, bottom ? 0 : h + 2 * g - H);
        EXPECT_EQ(View()->left, g);
        EXPECT_EQ(View()->top, bottom ? H : B + g);
        EXPECT_EQ(View()->width, w);
        EXPECT_EQ(View()->height, h - H - B);
        // Each case takes everything down, so the next Open can assert that StartPlatform succeeds
        // again.
        DestroyWindow(window_);
        Pump();
        velin::platform::StopPlatform();
    }
}

TEST_F(MainWindowTest, KeysScrollByLinesPagesAndToTheEnds) {
    // The delta sentinels stand for lengths known only after layout. With a 10-row page, Page Down
    // from 0 expects 9 (1000), half a page expects 5 (2000), and End expects lastTopRow (3000).
    // The page field sits at bit 20: values 2 and 4 give half a page and 3 gives a page less one
    // line.
    const struct {
        uint32_t flags;
        UINT key;
        int from;   // -1: lastTopRow
        int delta;  // rows moved; kPage: P - 1, kHalf: P / 2, kToEnd: to lastTopRow
        const char* why;
    } kCases[] = {
        {kFlagsDefault, VK_NEXT, 0, 1000, "Page Down: a page less one line"},
        {kFlagsDefault, VK_PRIOR, 30, -1000, "Page Up"},
        {(kFlagsDefault & ~kFlagKeyPageMask) | 0x00200000, VK_NEXT, 0, 2000, "field 2: half"},
        {(kFlagsDefault & ~kFlagKeyPageMask) | 0x00400000, VK_NEXT, 0, 2000, "field 4: half"},
        {(kFlagsDefault & ~kFlagKeyPageMask) | 0x00300000, VK_NEXT, 0, 1000, "field 3: P - 1"},
        {kFlagsDefault, VK_DOWN, 4, 1, "Down: one line"},
        {kFlagsDefault, VK_UP, 4, -1, "Up: one line"},
        {kFlagsDefault, VK_UP, 0, 0, "Up at the top"},
        {kFlagsDefault, VK_HOME, 9, -9, "Home: to the first row"},
        {kFlagsDefault, VK_HOME, 0, 0, "Home at the top changes nothing"},
        {kFlagsDefault, VK_END, 0, 3000, "End: to the last page"},
        {kFlagsDefault, VK_END, 9, 3000, "End from further down: to the last page too"},
        {kFlagsDefault, VK_END, -1, 0, "End on the last page changes nothing"},
        {kFlagsDefault, VK_DOWN, -1, 0, "Down on the last page changes nothing"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        char flags[40];
        std::snprintf(flags, sizeof flags, "\"Flags\"=dword:%08x", c.flags);
        Open(flags);
        // A from of -1 is resolved only after Open, because lastTopRow is known only once the
        // lesson is laid out.
        const int from = c.from < 0 ? View()->lastTopRow : c.from;
        SetTop(from);
        // The repaint makes Page() count the rows shown from this top row, which the expected
        // moves are built on.
        RepaintNow(window_, kPaintAll);
        const int P = Page();
        int expected = from + c.delta;
        if (c.delta == 1000) expected = from + P - 1;
        if (c.delta == -1000) expected = from - (P - 1);
        if (c.delta == 2000) expected = from + P / 2;
        if (c.delta == 3000) expected = View()->lastTopRow;
        Key(c.key);
        // Clamping at 0 keeps Page Up honest when the page is longer than the distance to the top,
        // for example 30 - (P - 1) with a 35-row page.
        EXPECT_EQ(View()->topRow, std::max(expected, 0));
        EXPECT_EQ(ScrollBarPos(), View()->topRow);
        DestroyWindow(window_);
        Pump();
        velin::platform::StopPlatform();
    }
}

// P is read once from the first paint, and every case sets its own top row with SetTop, so the
// cases do not depend on each other.
TEST_F(MainWindowTest, EveryScrollBarCode) {
    Open("");
    const int P = Page();
    const struct {
        WORD code;
        int16_t thumb;
        int from;
        int expected;
        const char* why;
    } kCases[] = {
        {SB_LINEUP, 0, 10, 9, "line up"},
        {SB_LINEDOWN, 0, 10, 11, "line down"},
        {SB_PAGEUP, 0, 30, 30 - (P - 1), "page up"},
        {SB_PAGEDOWN, 0, 10, 10 + P - 1, "page down"},
        {SB_THUMBPOSITION, 25, 10, 25, "thumb position"},
        {SB_THUMBTRACK, 3, 10, 3, "thumb track"},
        {SB_TOP, 0, 10, 0, "top"},
        {SB_BOTTOM, 0, 10, 11, "bottom moves one line, not to the end"},
        {SB_ENDSCROLL, 0, 10, 10, "end of scrolling: no move"},
    };
    for (const auto& c : kCases) {
        SetTop(c.from);
        // The scroll code goes in the low word of WPARAM and the thumb position in the high word.
        // Every code is expected to return 1, including SB_ENDSCROLL, which leaves the top row
        // where it is.
        const LRESULT result =
            SendMessageW(window_, WM_VSCROLL, MAKELONG(c.code, static_cast<WORD>(c.thumb)), 0);
        EXPECT_EQ(result, 1) << c.why;
        EXPECT_EQ(View()->topRow, c.expected) << c.why;
        EXPECT_EQ(ScrollBarPos(), c.expected) << c.why;
    }
}

TEST_F(MainWindowTest, TapsPageInHalvesOfEitherZone) {
    // Clearing the zones-by-height bit gives left and right halves. The default, with the bit set,
    // gives upper and lower halves.
    const uint32_t byWidth = kFlagsDefault & ~kFlagTapZonesByHeight;
    const uint32_t halfPage = (kFlagsDefault & ~kFlagTapPageMask) | 0x02000000;
    const uint32_t noPaging = kFlagsDefault & ~kFlagTapPaging;
    enum Where { kUpper, kLower, kLeft, kRight, kTopGutter, kCaption };
    const struct {
        uint32_t flags;
        int gutter;
        Where where;
        int sign;  // -1 back, +1 forward, 0 nothing
        bool half;
        const char* why;
    } kCases[] = {
        {kFlagsDefault, 0, kUpper, -1, false, "zones by height: upper half pages back"},
        {kFlagsDefault, 0, kLower, +1, false, "lower half pages forward"},
        {kFlagsDefault, 0, kLeft, +1, false, "left of the middle, but in the lower half"},
        {byWidth, 0, kLeft, -1, false, "zones by width: left half pages back"},
        {byWidth, 0, kRight, +1, false, "right half pages forward"},
        {halfPage, 0, kLower, +1, true, "tap page field 2: half a page"},
        {noPaging, 0, kLower, 0, false, "tap paging off"},
        {kFlagsDefault, 6, kTopGutter, -1, false, "the gutter band above the text is text"},
        {kFlagsDefault, 6, kCaption, 0, false, "the caption box opens the calendar, no paging"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        char flags[40];
        std::snprintf(flags, sizeof flags, "\"Flags\"=dword:%08x", c.flags);
        // Under 4.20 the caption box lies below the text. kCaption then aims at the bottom band,
        // and kTopGutter, at y = v.top - gutter = B, is the first row under the command bar.
        ASSERT_TRUE(SetOsVersion("4.20"));  // command bar: the caption box is at the bottom
        Open(flags, 0, c.gutter);
        SetTop(20);
        RepaintNow(window_, kPaintAll);
        const TextView& v = *View();
        const int midX = v.left + v.width / 2;
        const int midY = v.top + v.height / 2;
        int x = midX, y = midY;
        switch (c.where) {
            case kUpper:
                y = midY - 5;
                break;
            case kLower:
                y = midY;
                break;  // the middle itself counts as the second half
            case kLeft:
                x = v.left + 1;
                break;
            case kRight:
                x = midX;
                break;
            case kTopGutter:
                y = v.top - c.gutter;
                break;
            case kCaption:
                y = g_app.captionTop + g_app.captionHeight / 2;
                break;
        }
        // A tap moves by the same step as the keys: P - 1 rows, or P / 2 with the half-page field.
        // From top row 20 with a 12-row page, a forward tap expects 31.
        const int step = c.half ? Page() / 2 : Page() - 1;
        Tap(x, y);
        EXPECT_EQ(View()->topRow, 20 + c.sign * step);
        EXPECT_EQ(ScrollBarPos(), View()->topRow);
        DestroyWindow(window_);
        Pump();
        velin::platform::StopPlatform();
    }
}

// Three pixels below the text lies inside the 6-pixel gutter band. The assertion proves that point
// is still above the caption box, and a tap there must leave the top row at 20.
TEST_F(MainWindowTest, TheBandBetweenTextAndCaptionIsNeither) {
    ASSERT_TRUE(SetOsVersion("4.20"));
    Open("", 0, 6);
    SetTop(20);
    const int below = View()->top + View()->height + 3;
    ASSERT_LT(below, g_app.captionTop);
    Tap(View()->left + 5, below);
    EXPECT_EQ(View()->topRow, 20);
}

// The four values differ only in bits 0x40 and 0x80: either bit alone or both give the bar, and
// neither gives none.
TEST_F(MainWindowTest, AScrollBarExactlyWhenFlagsAskForIt) {
    const struct {
        uint32_t flags;
        bool bar;
    } kCases[] = {{0xD1140040, true}, {0xD1140080, true}, {0xD11400C0, true}, {0xD1140000, false}};
    for (const auto& c : kCases) {
        char flags[40];
        std::snprintf(flags, sizeof flags, "\"Flags\"=dword:%08x", c.flags);
        Open(flags);
        EXPECT_EQ((GetWindowLongW(window_, GWL_STYLE) & WS_VSCROLL) != 0, c.bar) << flags;
        // Changing the bits later neither adds nor removes it.
        g_app.Flags ^= kFlagScrollBarMask;
        // Paging after the flags are flipped gives the window a message to react in before its
        // style is read again.
        Key(VK_NEXT);
        EXPECT_EQ((GetWindowLongW(window_, GWL_STYLE) & WS_VSCROLL) != 0, c.bar) << flags;
        DestroyWindow(window_);
        Pump();
        velin::platform::StopPlatform();
    }
}

// A LastPosition of 0x2000 rows is far past the lesson's end, and the top row is expected to be
// clamped to lastTopRow.
TEST_F(MainWindowTest, ASavedPositionPastTheEndShowsTheLastPage) {
    // Day 733009 is today, so the stored position is kept.
    Open("\"Day\"=dword:000b2f51\n\"Lesson\"=dword:00001913\n\"LastPosition\"=dword:00002000\n");
    EXPECT_EQ(View()->topRow, View()->lastTopRow);
}

// Moving off today with the arrow keys sets the pinned flag. Coming back by VK_LEFT does not clear
// it; only the Today command does, and it also resets the top row to 0.
TEST_F(MainWindowTest, NavigationMovesDaysAndTodayReloadsFromTheTop) {
    Open("");
    const DayNumber today = g_app.Day;
    Key(VK_RIGHT);
    EXPECT_EQ(g_app.Day, today + 1);
    EXPECT_EQ(g_app.Lesson, 0x1914);
    EXPECT_NE(g_app.Flags & kFlagPinnedDay, 0u);
    Key(VK_LEFT);
    EXPECT_EQ(g_app.Day, today);
    EXPECT_EQ(g_app.Lesson, 0x1913);
    Key(VK_NEXT);
    ASSERT_GT(View()->topRow, 0);
    SendMessageW(window_, WM_COMMAND, kCmdToday, 0);
    EXPECT_EQ(View()->topRow, 0) << "Today while today is shown reloads from the first line";
    EXPECT_EQ(g_app.Flags & kFlagPinnedDay, 0u);
    // Index picks go to the nearest study year of the code's kind: 1 Nisan of the leap
    // schedule from 19 Kislev 5768 is in the same study year, later in the year.
    EXPECT_EQ(ShowDayCode(window_, 0x1101), 0);
    // Codes read as schedule digit, month digit and day byte: 0x1101 is 1 Nisan of the leap
    // schedule. The study year runs from 19 Kislev to 18 Kislev, so 1 Nisan 5768 falls in the year
    // that holds 19 Kislev 5768.
    EXPECT_EQ(g_app.date, (CalendarDate{1, 1, 5768}));
    EXPECT_EQ(g_app.Lesson, 0x1101);
}

// Memory running out at any allocation of a move to the next day leaves the day, its caption
// and its lesson together: either all of the new day or all of the old one, with a message.
TEST_F(MainWindowTest, AMoveThatRunsOutOfMemoryKeepsTheOldDayWithItsLesson) {
    // Each pass moves the injected failure one allocation later (skip), so the passes together
    // reach every allocation of the move, until a pass in which the move completes ends the loop.
    Open("");
    const DayNumber today = g_app.Day;
    const std::string caption = g_app.caption;
    const uint8_t* lesson = View()->text.get();
    std::string shown;
    // The hook records only the first message box of a pass; shown is cleared before each move.
    velin::platform::SetModalIdleHook([&shown] {
        if (shown.empty()) shown = velin::platform::PrintMessageBoxText();
        return false;
    });
    bool layoutFailed = false;
    for (int skip = 0; g_app.Day == today; ++skip) {
        ASSERT_LT(skip, 50) << "the move never succeeded";
        shown.clear();
        FailNextAllocations(skip, 1);
        ShowDay(window_, today + 1);
        FailNextAllocations(0, 0);
        ASSERT_NE(View(), nullptr);
        if (g_app.Day != today) break;
        SCOPED_TRACE(skip);
        EXPECT_EQ(g_app.caption, caption);
        EXPECT_EQ(g_app.Lesson, 0x1913);
        // Comparing the text pointer checks that the old lesson's own buffer is still shown, not a
        // rebuilt one.
        EXPECT_EQ(View()->text.get(), lesson) << "the old lesson is on show";
        EXPECT_NE(shown, "messagebox none");
        // At least one pass must fail inside the layout, which is the one that reports "not enough
        // memory".
        layoutFailed |= shown.find("not enough memory") != std::string::npos;
    }
    EXPECT_TRUE(layoutFailed) << "no allocation of the layout was made to fail";
    EXPECT_EQ(g_app.Lesson, 0x1914);
    EXPECT_NE(View()->text.get(), lesson);
}

// F3 is translated from both WM_KEYDOWN and WM_SYSKEYDOWN, the latter being how Alt+F3 arrives.
// Home and Page Down are not taken as accelerators, so they reach the window procedure as keys.
TEST_F(MainWindowTest, AcceleratorsBecomeCommands) {
    Open("");
    const struct {
        UINT message;
        UINT key;
        bool ctrl;
        bool handled;
    } kCases[] = {
        {WM_KEYDOWN, VK_F3, false, true},    {WM_SYSKEYDOWN, VK_F3, false, true},
        {WM_KEYDOWN, 'Q', false, false},     {WM_KEYDOWN, VK_HOME, false, false},
        {WM_KEYDOWN, VK_NEXT, false, false},
    };
    for (const auto& c : kCases) {
        MSG msg{window_, c.message, c.key, 0, 0, {0, 0}};
        EXPECT_EQ(TranslateAppAccelerator(window_, &msg), c.handled) << c.key;
    }
}

}  // namespace
}  // namespace velin::app::testing

namespace velin::app::testing {
namespace {

// The Go menu's Bookmark item follows the lesson on show, under either bar.
TEST_F(MainWindowTest, TheBookmarkCheckMarkFollowsTheDay) {
    for (const char* os : {"5.1", "4.20"}) {
        SCOPED_TRACE(os);
        ASSERT_TRUE(SetOsVersion(os));
        // The bytes 13,19,00,00 are the little-endian code 0x1913, the lesson shown at start-up.
        // The menu handle is fetched once, so the check mark must change on that same menu.
        Open("\"Bookmarks\"=hex:13,19,00,00");
        HMENU menu = GoMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_NE(GetMenuState(menu, kCmdBookmark, MF_BYCOMMAND) & MF_CHECKED, 0u);
        Key(VK_RIGHT);
        EXPECT_EQ(GetMenuState(menu, kCmdBookmark, MF_BYCOMMAND) & MF_CHECKED, 0u);
        Key(VK_LEFT);
        EXPECT_NE(GetMenuState(menu, kCmdBookmark, MF_BYCOMMAND) & MF_CHECKED, 0u);
        DestroyWindow(window_);
        Pump();
        velin::platform::StopPlatform();
    }
}

}  // namespace
}  // namespace velin::app::testing

namespace velin::app::testing {
namespace {

// 0x020A is WM_MOUSEWHEEL, with the delta in the high word of WPARAM. From row 10, -120 moves down
// 3 rows to 13, -240 moves 6 rows to 19, and +120 moves back up to 16. A half notch of 60 leaves
// the row at 16.
TEST_F(MainWindowTest, TheWheelScrollsThreeLinesANotch) {
    Open("");
    SetTop(10);
    const struct {
        int16_t delta;
        int expected;
    } kCases[] = {{-120, 13}, {-240, 19}, {120, 16}, {60, 16}};
    for (const auto& c : kCases) {
        SendMessageW(window_, 0x020A, MAKELONG(0, static_cast<WORD>(c.delta)), 0);
        EXPECT_EQ(View()->topRow, c.expected) << c.delta;
    }
}

// Full-screen dialogs are moved up to the top of the screen, over where the task bar was.
// Check For Updates without a browser to take the request says so, and only then.
TEST_F(MainWindowTest, CheckForUpdatesSaysSoWhenNoBrowserOpens) {
    Open("");
    static std::string shown;
    velin::platform::SetModalIdleHook([] {
        shown = velin::platform::PrintMessageBoxText();
        return false;
    });
    for (const bool browser : {false, true}) {
        // The preset stands for no box, so when no message box opens the search for "No web
        // browser" fails.
        shown = "messagebox none";
        ::SetOpenUrlHook(browser ? +[](const std::string&) { return true; }
                                 : +[](const std::string&) { return false; });
        CheckForUpdates(window_);
        EXPECT_EQ(shown.find("No web browser") != std::string::npos, !browser) << shown;
    }
    ::SetOpenUrlHook(nullptr);
}

TEST_F(MainWindowTest, DialogsReachTheTopOfTheScreenInFullScreenMode) {
    Open("");
    WNDCLASSW wc{0, DefWindowProcW, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"Dlg"};
    RegisterClassW(&wc);
    // The popup is created at y 40. With FullScreen set, SetUpDialog with the full-screen sizing
    // flags must move its top to 0; without it, the top stays below 0.
    for (int fullScreen : {0, 1}) {
        g_switches.FullScreen = fullScreen;
        HWND dialog = CreateWindowExW(0, u"Dlg", u"", WS_POPUP | WS_VISIBLE, 0, 40, 200, 200,
                                      window_, nullptr, nullptr, nullptr);
        ASSERT_NE(dialog, nullptr);
        SetUpDialog(dialog, SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN);
        RECT r;
        GetWindowRect(dialog, &r);
        if (fullScreen) {
            EXPECT_EQ(r.top, 0);
        } else {
            EXPECT_GT(r.top, 0);
        }
        DestroyWindow(dialog);
    }
}

}  // namespace
}  // namespace velin::app::testing

namespace velin::app::testing {
namespace {

// Index picks and bookmarks (ShowDayCode) on a book of both schedules: a code opens the day of
// the current study year that carries it, else that day of the first following study year.
class BothSchedulesTest : public MainWindowTest {
  protected:
    // Each test of this fixture loads its own two-schedule book and registers it in place of the
    // suite's book. The optional lets the book be built inside SetUp and live as long as the test.
    void SetUp() override {
        MainWindowTest::SetUp();
        const std::string path = TempDir("both") + "/both.vbk";
        ASSERT_TRUE(WriteBookFromSource(path, BothSchedulesBookSource()));
        std::string error;
        auto book = BookFile::Load(path, &error);
        ASSERT_TRUE(book) << error;
        both_.emplace(std::move(*book));
        SetRcDataSource(&*both_);
    }
    // The suite's book is registered again once the window and platform are down, for the tests
    // that follow.
    void TearDown() override {
        MainWindowTest::TearDown();
        SetRcDataSource(book_);
    }
    // Asserts that the move succeeded and landed on that exact day, so failures in the cases are
    // not caused by the start.
    void GoTo(DayNumber day) {
        ASSERT_EQ(ShowDay(window_, day), 0);
        ASSERT_EQ(g_app.Day, day);
    }
    std::optional<BookFile> both_;
};

TEST_F(BothSchedulesTest, EveryCodeOfTheYearOpensItsDayFromBeforeAndAfterIt) {
    Open("");
    // 5784 has 13 months, 5785 12.
    for (int32_t y : {5784, 5785}) {
        SCOPED_TRACE(y);
        // The study year runs from 19 Kislev of y through 18 Kislev of y + 1.
        const DayNumber first = HebrewToDayNumber(9, 19, y);
        const DayNumber last = HebrewToDayNumber(9, 18, y + 1);
        for (DayNumber day = first; day <= last; ++day) {
            CalendarDate date;
            DayNumberToHebrew(day, date);
            const DayCode code = DayCodeOfDate(date.month, date.day, date.year);
            // The day before first is taken as last, and the day after last as first, so every
            // starting day stays inside the same study year as the target.
            for (DayNumber from : {day == first ? last : day - 1, day == last ? first : day + 1}) {
                GoTo(from);
                EXPECT_EQ(ShowDayCode(window_, code), 0) << std::hex << code;
                EXPECT_EQ(g_app.Day, day) << std::hex << code << std::dec << " from " << from;
                EXPECT_EQ(g_app.Lesson, code);
            }
        }
    }
}

TEST_F(BothSchedulesTest, CodesTheCurrentYearDoesNotKeyAsItsOwn) {
    Open("");
    const struct {
        CalendarDate from;
        DayCode code;
        CalendarDate opens;
        const char* why;
    } kCases[] = {
        {{12, 1, 5785}, 0x0902, {9, 2, 5786}, "12 months: Kislev 2 closes the current study year"},
        {{7, 1, 5785}, 0x1A01, {10, 1, 5784}, "13 months, from Tishri: Tevet earlier this year"},
        {{7, 1, 5785}, 0x1913, {9, 19, 5784}, "13 months, from Tishri: the year's first day"},
        {{12, 1, 5785}, 0x1913, {9, 19, 5787}, "a 13-month code seen from 12 months: 5787"},
        {{10, 1, 5784},
         0x191E,
         {9, 30, 5787},
         "day 30 of a 29-day Kislev: the next 13-month year whose Kislev has a 30th"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        GoTo(HebrewToDayNumber(c.from.month, c.from.day, c.from.year));
        EXPECT_EQ(ShowDayCode(window_, c.code), 0);
        EXPECT_EQ(g_app.date, c.opens);
        EXPECT_EQ(g_app.Lesson, c.code);
    }
}

}  // namespace
}  // namespace velin::app::testing

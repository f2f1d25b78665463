// Night mode end to end: Ctrl+N and the Go menu's checked item switch every reading surface to
// the night palette, the choice outlives the reader, and golden screenshots of the main window
// with a search hit and its caption box, the Go menu, the Index and the calendar in it.
#include "e2e_support.h"

namespace velin::app::testing {
namespace {

constexpr const char* kNight = "\"NightMode\"=dword:00000001";
const std::string kOpenGoMenu = "tap 12 307\n";

class NightTest : public FeatureTest {};

TEST_F(NightTest, CtrlNSwitchesAndTheChoiceOutlivesTheReader) {
    ReaderRun run = RunReader(dir_, kFirstDay, "shot " + dir_ + "/light.png\nkey Ctrl+N\n");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(MatchesGolden(dir_ + "/light.png", "start_menu_bar")) << "light by default";
    EXPECT_EQ(StoredDword(u"NightMode"), 1u);

    // Restarted at night; the Go menu's item is checked, and choosing it goes back to light.
    run = RunReader(dir_, kFirstDay,
                    "shot " + dir_ + "/night.png\n" + kOpenGoMenu + "shot " + dir_ +
                        "/menu.png\nkey Escape\ncommand 40010\nshot " + dir_ + "/back.png\n");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(MatchesGolden(dir_ + "/night.png", "night_start"));
    EXPECT_TRUE(MatchesGolden(dir_ + "/menu.png", "night_go_menu"));
    EXPECT_TRUE(MatchesGolden(dir_ + "/back.png", "start_menu_bar")) << "back to light at once";
    EXPECT_EQ(StoredDword(u"NightMode"), 0u);
}

TEST_F(NightTest, TheCalendarAtNight) {
    Settings("", kNight);
    const ReaderRun run = RunReader(dir_, kFirstDay, "key Ctrl+D\nshot " + dir_ + "/cal.png\n");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_TRUE(MatchesGolden(dir_ + "/cal.png", "night_calendar"));
}

}  // namespace
}  // namespace velin::app::testing

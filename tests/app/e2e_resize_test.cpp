// The screen resized under the reader (a desktop window resized or maximised): the bar, the
// caption box, the text and the dialogs follow the new size.
#include <gtest/gtest.h>

#include "e2e_support.h"

namespace velin::app::testing {
namespace {

class ResizeTest : public FeatureTest {};

constexpr uint32_t kCaptionColour = 0x00FFFF;  // the caption box's fill, 0x00RRGGBB
constexpr uint32_t kWhite = 0xFFFFFF;

uint32_t PixelAt(const Image& image, int x, int y) {
    return image.pixels[static_cast<size_t>(y) * image.width + x] & 0xFFFFFF;
}

std::string Rect(int l, int t, int r, int b) {
    return std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," +
           std::to_string(b);
}

TEST_F(ResizeTest, BarCaptionAndTextFollowTheScreen) {
    const struct {
        const char* what;
        int width, height;
        bool commandBar;  // the command bar at the top (an older platform) or the menu bar
    } kCases[] = {
        {"maximised", 1920, 1061, false},
        {"wide", 1400, 900, false},
        {"small", 360, 480, false},
        {"taller", 240, 640, false},
        {"command bar, wide", 1400, 900, true},
        {"command bar, small", 200, 200, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const int w = c.width, h = c.height;
        const std::string shot = dir_ + "/shot.png";
        const ReaderRun run =
            RunReader(dir_, kFirstDay,
                      "print state\nresize " + std::to_string(w) + " " + std::to_string(h) +
                          "\nprint windows\nprint state\nshot " + shot + "\n",
                      c.commandBar ? "--os-version 4.20" : "");
        ASSERT_EQ(run.exitCode, 0) << run.out;
        const auto lines = Lines(run.out);
        ASSERT_GE(lines.size(), 4u) << run.out;
        EXPECT_NE(run.out.find("class=Velin-English title=Velin rect=" + Rect(0, 26, w, h)),
                  std::string::npos)
            << run.out;
        if (!c.commandBar) {
            // Across the bottom, leaving a scroll bar's strip free at its right end.
            EXPECT_NE(run.out.find("class=MenuBar title= rect=" + Rect(0, h - 26, w - 13, h)),
                      std::string::npos)
                << run.out;
        }
        Image image;
        ASSERT_TRUE(velin::platform::ReadPng(shot, &image));
        ASSERT_EQ(image.width, w);
        ASSERT_EQ(image.height, h);
        // The caption box spans the width: at the top under the task bar with the menu bar at
        // the bottom, at the bottom under a command bar.
        const int captionY = c.commandBar ? h - 3 : 28;
        EXPECT_EQ(PixelAt(image, 1, captionY), kCaptionColour);
        EXPECT_EQ(PixelAt(image, w - 15, captionY), kCaptionColour);
        // The bar's far end is drawn as a bar, not left as text area.
        EXPECT_NE(PixelAt(image, w - 16, c.commandBar ? 30 : h - 3), kWhite);
        // Text fills the new height: the scroll limit moves by the rows gained or lost.
        const std::string before = Field(lines[0], "lastTopRow");
        const std::string after = Field(lines.back(), "lastTopRow");
        EXPECT_EQ(Field(lines.back(), "Day"), Field(lines[0], "Day"));
        if (w == 240 && h > 320) {
            EXPECT_EQ(Field(lines.back(), "totalRows"), Field(lines[0], "totalRows"));
            EXPECT_GE(std::stoi(before) - std::stoi(after), (h - 320) / 20) << run.out;
        }
    }
}

TEST_F(ResizeTest, DialogsAndMessageBoxesArePlacedAgain) {
    // The font dialog fills the screen under the task bar; the About box is centred.
    const ReaderRun run = RunReader(dir_, kFirstDay,
                                    "command 40006\nresize 300 400\nprint windows\nkey Escape\n"
                                    "command 40004\nresize 600 500\nprint windows\n",
                                    "--os-version 4.20");
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("title=\"Choose Font\" rect=" + Rect(0, 26, 300, 400)),
              std::string::npos)
        << run.out;
    const size_t about = run.out.find("window class=Dialog title=Velin rect=");
    ASSERT_NE(about, std::string::npos) << run.out;
    int l, t, r, b;
    ASSERT_EQ(std::sscanf(run.out.c_str() + about,
                          "window class=Dialog title=Velin rect=%d,%d,%d,%d", &l, &t, &r, &b),
              4);
    EXPECT_LE(std::abs(l + r - 600), 1) << run.out;
    EXPECT_LE(std::abs(t - 26 + b - 500), 1) << run.out;
}

}  // namespace
}  // namespace velin::app::testing

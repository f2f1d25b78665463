/*
 * Two fixed colour tables and one file-local mode that picks between them. SetPaletteMode writes
 * the mode; CurrentPalette and CurrentPaletteMode read it. PaletteOf maps a mode to its table. A
 * painter that fetches CurrentPalette each time it paints picks up a mode change with no further
 * call.
 */
#include "textview/palette.h"

namespace {

// The handheld's colours, exactly; the calendar's ground is the platform's button face.
constexpr Palette kLight{
    .text = RGB(0, 0, 0),
    .heading = RGB(0, 0, 255),
    .background = RGB(255, 255, 255),
    .rule = RGB(0, 0, 0),
    .highlightText = RGB(0, 0, 255),
    .highlightBack = RGB(255, 255, 0),
    .hitBoxText = RGB(255, 0, 0),
    .hitBoxBack = RGB(255, 255, 0),
    .hitBoxOuter = RGB(255, 0, 0),
    .hitBoxMiddle = RGB(255, 255, 255),
    .hitBoxInner = RGB(0, 0, 255),
    .captionText = RGB(0, 0, 0),
    .captionBack = RGB(0, 255, 255),
    .markedText = RGB(255, 255, 255),
    .markedBack = RGB(0, 0, 0),
    .frame = RGB(0, 0, 0),
    .face = RGB(192, 192, 192),
};

// Light grey on near black; the accents are softened so that none glares on the dark ground.
constexpr Palette kNight{
    .text = RGB(214, 214, 208),
    .heading = RGB(128, 176, 255),
    .background = RGB(28, 28, 32),
    .rule = RGB(110, 110, 116),
    .highlightText = RGB(20, 20, 24),
    .highlightBack = RGB(232, 190, 72),
    .hitBoxText = RGB(255, 196, 120),
    .hitBoxBack = RGB(58, 48, 30),
    .hitBoxOuter = RGB(196, 84, 64),
    .hitBoxMiddle = RGB(28, 28, 32),
    .hitBoxInner = RGB(128, 176, 255),
    .captionText = RGB(226, 226, 220),
    .captionBack = RGB(18, 72, 84),
    .markedText = RGB(20, 20, 24),
    .markedBack = RGB(128, 176, 255),
    .frame = RGB(150, 150, 156),
    .face = RGB(52, 52, 58),
};

// The only mutable state here. SetPaletteMode is the only writer; CurrentPalette and
// CurrentPaletteMode read it.
PaletteMode g_mode = PaletteMode::kLight;

}  // namespace

// Every mode other than kNight gets the light table. The returned reference names a
// namespace-scope constant, so it stays valid for the whole program.
const Palette& PaletteOf(PaletteMode mode) { return mode == PaletteMode::kNight ? kNight : kLight; }
const Palette& CurrentPalette() { return PaletteOf(g_mode); }
PaletteMode CurrentPaletteMode() { return g_mode; }
void SetPaletteMode(PaletteMode mode) { g_mode = mode; }

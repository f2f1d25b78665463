// textview/palette.h: the colours of every reading surface.
//
// The text view, the caption box over a search hit, the date caption, the Index outline, the
// calendar and the About box's link all take their colours from the one palette in force; no
// painter keeps colours of its own. The light palette is the reader's classic black on white
// with a cyan date caption; the night palette puts light text on a dark ground.
#pragma once

#include "platform/windows.h"

struct Palette {
    COLORREF text;        // body text
    COLORREF heading;     // large bold text, and links
    COLORREF background;  // the ground of the text view, the lists and the calendar's cells
    COLORREF rule;        // horizontal rules between paragraphs
    COLORREF highlightText, highlightBack;  // a search hit
    // The box with the lesson's title and heading over a hit: its text, ground and three
    // frames from the outside in.
    COLORREF hitBoxText, hitBoxBack, hitBoxOuter, hitBoxMiddle, hitBoxInner;
    COLORREF captionText, captionBack;  // the date caption box under the text
    COLORREF markedText, markedBack;    // the calendar's marked day and month
    COLORREF frame;                     // cell frames and boxed labels of the calendar
    COLORREF face;                      // the calendar's ground around its cells
};

enum class PaletteMode { kLight, kNight };

// The palette in force (the light one until SetPaletteMode chooses another).
const Palette& CurrentPalette();
PaletteMode CurrentPaletteMode();
void SetPaletteMode(PaletteMode mode);
const Palette& PaletteOf(PaletteMode mode);

#pragma once

#include <QColor>

// Colour values as the settings keep them (Windows colour words): red in the low byte,
// then green and blue; 0xFF0000nn is system colour nn (taken from the application
// palette); kColorNone (0x1FFFFFFF) is "none" and gives an invalid QColor.
QColor WinColorToQColor(int value);

// The settings form of a colour (always an explicit RGB value).
int QColorToWinColor(const QColor &color);

/*
 * Converts between the colour integers kept in the settings and QColor. Values whose top byte is
 * 0xFF are system colours, looked up by their low byte in the application palette through
 * systemColor; other values are read as red, green and blue from the three low bytes.
 * QColorToWinColor always writes plain RGB, so a system colour read in is saved back as its
 * current palette colour.
 */
#include "base/lucolor.h"

#include "base/luoption.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

QColor systemColor(int index)
{
    const QPalette pal = QGuiApplication::palette();
    switch (index) {
    case 5:
        return pal.color(QPalette::Base); // window
    case 6:
        return pal.color(QPalette::Shadow); // window frame
    case 4:
        return pal.color(QPalette::Window); // menu
    case 7:
        return pal.color(QPalette::WindowText); // menu text
    case 8:
        return pal.color(QPalette::Text); // window text
    case 13:
        return pal.color(QPalette::Highlight);
    case 14:
        return pal.color(QPalette::HighlightedText);
    case 15:
        return pal.color(QPalette::Button); // button face
    case 16:
        return pal.color(QPalette::Mid); // button shadow
    case 17:
        return pal.color(QPalette::Disabled, QPalette::Text); // grey text
    case 18:
        return pal.color(QPalette::ButtonText);
    case 20:
        return pal.color(QPalette::Light); // button highlight
    case 21:
        return pal.color(QPalette::Dark); // 3-D dark shadow
    case 22:
        return pal.color(QPalette::Midlight); // 3-D light
    case 23:
        return pal.color(QPalette::ToolTipText);
    case 24:
        return pal.color(QPalette::ToolTipBase);
    case 12:
        return pal.color(QPalette::Dark); // application work space
    default:
        // Any index not listed falls back to the window colour.
        return pal.color(QPalette::Window);
    }
}

} // namespace

QColor WinColorToQColor(int value)
{
    if (value == kColorNone)
        return QColor();
    const quint32 v = quint32(value);
    if ((v & 0xFF000000u) == 0xFF000000u)
        return systemColor(int(v & 0xFFu));
    // For example 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

int QColorToWinColor(const QColor &color)
{
    if (!color.isValid())
        return kColorNone;
    // Alpha is dropped and the top byte stays 0, so the result can never be taken for a system
    // colour.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

#pragma once

#include <QByteArray>
#include <QMap>
#include <QRect>
#include <QString>
#include <QStringList>

class TluRegistry;

// Where one tool bar was: its floating rectangle (or docked place), shown, floating.
struct TluBarLayout
{
    QRect Rect;
    bool Visible = true;
    bool Float = false;
    bool operator==(const TluBarLayout &) const = default;
};

// The main window's layout as kept under "GUI\MAIN".
struct TluMainLayout
{
    enum { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };
    int WindowState = wsNormal;
    bool HasBounds = false; // Left..Height were stored (only in the normal state)
    int Left = 0, Top = 0, Width = 0, Height = 0;
    bool WorkSpace = true;
    int WorkSpaceStyle = 0;
    int WorkSpaceAlign = 2;  // 1 top, 2 bottom, 3 left, 4 right
    int WorkSpaceSize = 120; // height for top/bottom, width for left/right
    bool TaskBar = true;
    bool StatusBar = true;
    QMap<QString, TluBarLayout> Bars; // by tool-bar name
    // The docked arrangement of the bars as the window system saved it (order, rows).
    QByteArray BarState;
    bool operator==(const TluMainLayout &) const = default;
};

inline constexpr const char *kMainLayoutKey = "GUI\\MAIN";

// Reads the layout; missing or unreadable values keep their defaults. A minimised state
// comes back as normal.
TluMainLayout LoadMainLayout(TluRegistry &reg, const QStringList &barNames);
void SaveMainLayout(TluRegistry &reg, const TluMainLayout &layout);

// The 16 bytes of a stored rectangle: left, top, right, bottom as 32-bit little-endian.
QByteArray RectToBinary(const QRect &rect);
// An empty rectangle when the data is not 16 bytes.
QRect RectFromBinary(const QByteArray &data);

// Where the main window opens on a screen whose free area is available: the user's stored
// bounds when there are any; otherwise (the first start) a size that fits the screen with
// room for child windows, 90 % of each side, centred.
QRect MainWindowBounds(const TluMainLayout &layout, const QRect &available);

// A child window's frame moved and, where it must be, shrunk to lie inside the work area.
QRect FitChildInto(const QRect &frame, const QRect &area);

// The work-space size kept within 1 and half the client extent.
int ClampWorkSpaceSize(int size, int clientExtent);

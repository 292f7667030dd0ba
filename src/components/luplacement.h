#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QWidget;

// Where a window opens and what it leaves in the settings file when it closes, kept under its
// section (Key, "GUI\\DDLEXEC") as Width and Height; Left and Top as well when it keeps its
// place; WindowState (0 normal, 1 minimised, 2 maximised) when it keeps its state.
struct TluPlacement
{
    // Whether the stored Left and Top are kept, and how they are used when the window opens.
    enum class Place {
        No,       // not stored
        Kept,     // the window moves there
        OnScreen, // the window moves there when the stored frame's centre lies on a screen
        Written,  // written at close, not used when the window opens (it opens where the
                  // window puts it)
    };

    QString Key{};
    // The size when none is stored; a missing Width or Height takes its side. Invalid: the
    // window's size as it is before the call.
    QSize Size{};
    Place Position = Place::No;
    bool State = false;
    // A stored size is used only when both sides are at least this; else the window keeps Size.
    int Smallest = 0;
    // Width and Height (and the place) are written also while the window is maximised or
    // minimised; otherwise only in the normal state.
    bool EveryState = false;
};

// What the section holds: Left, Top, Width and Height, a missing one taken from `frame`, and
// WindowState (0 when the placement keeps none). Nothing when the section is missing.
struct TluStoredPlacement
{
    QRect Frame;
    int State = 0;
};
std::optional<TluStoredPlacement> ReadPlacement(const TluPlacement &placement, const QRect &frame);
// Writes a frame as the placement keeps it (Left and Top only when it keeps its place), and the
// state (0 normal, 1 minimised, 2 maximised) when it keeps one; the frame only in the normal
// state unless EveryState.
void WritePlacement(const TluPlacement &placement, const QRect &frame, int state = 0);

// Gives the window the size, place and state stored under the section (see TluPlacement).
// Returns whether the section is there; without it the window gets placement.Size.
bool RestorePlacement(QWidget *window, const TluPlacement &placement);
// Writes the window's placement under the section, creating it.
void SavePlacement(const QWidget *window, const TluPlacement &placement);

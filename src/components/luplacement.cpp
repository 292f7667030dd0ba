/*
 * Reads and writes a window's frame and state in the global Registry under its placement's key,
 * and applies them to a QWidget. RestorePlacement sizes the window, reads the key through
 * ReadPlacement with the window's current frame as the defaults, then resizes, moves and maximises
 * it as far as the placement allows. SavePlacement turns the window's state into 0, 1 or 2 and
 * passes it with the frame to WritePlacement. Each read or write opens the key and closes it
 * again; with no Registry nothing is read or written.
 */
#include "components/luplacement.h"

#include "base/globals.h"
#include "base/luregistry.h"

#include <QGuiApplication>
#include <QWidget>

namespace {

// The codes stored as WindowState; SavePlacement picks one and RestorePlacement acts only on the
// maximised one.
constexpr int kStateNormal = 0;
constexpr int kStateMinimized = 1;
constexpr int kStateMaximized = 2;

} // namespace

std::optional<TluStoredPlacement> ReadPlacement(const TluPlacement &placement, const QRect &frame)
{
    // Reading opens the key with false where WritePlacement passes true; a null Registry or a
    // failed open gives nullopt, which RestorePlacement reports as false.
    if (!Registry || !Registry->OpenKey(placement.Key, false))
        return std::nullopt;
    TluStoredPlacement stored;
    // Each side falls back to the same side of frame: a stored Width of 800 with no Height, over a
    // 640x480 frame, reads as 800x480.
    stored.Frame = QRect(Registry->ReadIntegerDef(QStringLiteral("Left"), frame.x()),
                         Registry->ReadIntegerDef(QStringLiteral("Top"), frame.y()),
                         Registry->ReadIntegerDef(QStringLiteral("Width"), frame.width()),
                         Registry->ReadIntegerDef(QStringLiteral("Height"), frame.height()));
    // Without State the field stays 0, so a stored WindowState is ignored.
    if (placement.State)
        stored.State = Registry->ReadIntegerDef(QStringLiteral("WindowState"), kStateNormal);
    Registry->CloseKey();
    return stored;
}

void WritePlacement(const TluPlacement &placement, const QRect &frame, int state)
{
    // For example, a maximised window (2) without EveryState writes no frame; if State is false as
    // well, the function returns before opening the key, so no section is created.
    const bool writeFrame = state == kStateNormal || placement.EveryState;
    if (!Registry || (!writeFrame && !placement.State) || !Registry->OpenKey(placement.Key, true))
        return;
    if (placement.State)
        Registry->WriteInteger(QStringLiteral("WindowState"), state);
    if (writeFrame) {
        // Left and Top are written for Kept, OnScreen and Written alike; only No leaves them out.
        if (placement.Position != TluPlacement::Place::No) {
            Registry->WriteInteger(QStringLiteral("Left"), frame.x());
            Registry->WriteInteger(QStringLiteral("Top"), frame.y());
        }
        Registry->WriteInteger(QStringLiteral("Width"), frame.width());
        Registry->WriteInteger(QStringLiteral("Height"), frame.height());
    }
    Registry->CloseKey();
}

bool RestorePlacement(QWidget *window, const TluPlacement &placement)
{
    // Without a size of its own the window keeps the one it has, untouched (a window never
    // resized takes its layout's size when first shown).
    if (placement.Size.isValid())
        window->resize(placement.Size);
    // The window's own position and size are the defaults, so a side missing from the section
    // leaves that side as it is.
    const std::optional<TluStoredPlacement> stored =
        ReadPlacement(placement, QRect(window->pos(), window->size()));
    if (!stored)
        return false;
    const QRect &frame = stored->Frame;
    // For example, with Smallest 200 a stored 150x600 is not applied and the window keeps the size
    // set above.
    if (frame.width() >= placement.Smallest && frame.height() >= placement.Smallest)
        window->resize(frame.size());
    using Place = TluPlacement::Place;
    // A place on a screen that is no longer there is not restored where the window asks so.
    if (placement.Position == Place::Kept ||
        (placement.Position == Place::OnScreen && QGuiApplication::screenAt(frame.center())))
        window->move(frame.topLeft());
    // A minimised window comes back as normal.
    if (stored->State == kStateMaximized)
        window->setWindowState(Qt::WindowMaximized);
    return true;
}

void SavePlacement(const QWidget *window, const TluPlacement &placement)
{
    // Maximised is tested first, so a window reporting both states is stored as 2.
    const int state = window->isMaximized()   ? kStateMaximized
                      : window->isMinimized() ? kStateMinimized
                                              : kStateNormal;
    WritePlacement(placement, QRect(window->pos(), window->size()), state);
}

/*
 * Tests the window placement helpers against the settings file as it sits on disk. Each case
 * writes a JSON file whose GUI\PLACE section it chooses and opens the global store on that file
 * through InitGlobals. It then drives RestorePlacement, SavePlacement, ReadPlacement or
 * WritePlacement, mostly on a plain QWidget. The widget's geometry, or the section read back after
 * Registry->Flush, is then compared with what the case expects. The fixture frees the globals
 * after each test, and loops inside one test reopen the file between cases so each case starts
 * from its own contents.
 */
#include "base/globals.h"
#include "base/luregistry.h"
#include "components/luplacement.h"

#include "tempenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

// The placement helper against the settings file as it is on disk: what a window finds there
// when it opens and what it leaves there when it closes.

namespace {

using Place = TluPlacement::Place;

// The backslash splits the key into a path: open writes it as the object PLACE inside the object
// GUI, and stored reads it back the same way.
const QString kKey = QStringLiteral("GUI\\PLACE");

class Placement : public ::testing::Test
{
protected:
    // Releases the store that open created, so the next test's InitGlobals reads only its own
    // file.
    void TearDown() override { FreeGlobals(); }

    // The settings file holds GUI\PLACE as given (none: no section), then the store opens it.
    void open(const std::optional<QJsonObject> &section)
    {
        QJsonObject root{{"Version", 80004}};
        if (section)
            root.insert("GUI", QJsonObject{{"PLACE", *section}});
        QDir().mkpath(QFileInfo(env.settingsFile()).path());
        QFile f(env.settingsFile());
        // Truncate matters because loops in one test reuse the same file; a shorter JSON must not
        // leave the tail of an earlier one behind.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(root).toJson());
        f.close();
        // The store is opened only after the file is closed, so it reads the complete JSON.
        InitGlobals(env.settingsFile());
    }

    // GUI\PLACE as written to disk.
    QJsonObject stored()
    {
        // Flush puts the saved values on disk before the file is read. Any missing level reads as
        // an empty object, so an empty result means nothing was stored.
        EXPECT_TRUE(Registry->Flush());
        QFile f(env.settingsFile());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(f.readAll())
            .object()
            .value("GUI")
            .toObject()
            .value("PLACE")
            .toObject();
    }

    TempEnvironment env;
};

// One row of the restore table: the section on disk, the placement asked for, and the expected
// return value, size, position and maximised state.
struct RestoreCase
{
    const char *name;
    std::optional<QJsonObject> section;
    TluPlacement placement;
    // The return value of RestorePlacement. It is true for every case that has a section, even
    // where none of its values is applied, as in placeOnlyWrittenIsNotUsed.
    bool found;
    QSize size;
    QPoint pos; // a window not moved stays at (0, 0)
    bool maximized = false;
};

// Makes gtest show a failing case by its name rather than as raw bytes.
void PrintTo(const RestoreCase &c, std::ostream *os)
{
    *os << c.name;
}

// Far outside the offscreen platform's one screen.
const QJsonObject kOffScreen{{"Left", 5000}, {"Top", 5000}, {"Width", 300}, {"Height", 200}};

// In aMissingSideTakesTheDefault, Width 500 is read and Height falls back to the placement's 420,
// giving 500x420. With Smallest 51, Width 50 leaves the default 400x300, while 51x51 is accepted.
// Without a Size, a Width of 100 under Smallest 101 leaves the window at its own 700x500. The
// position is applied only for Kept, even off screen, and for OnScreen when on screen. A minimised
// state comes back as a normal window of the default size.
const RestoreCase kRestoreCases[] = {
    {"noSectionGivesTheDefaultSize",
     std::nullopt,
     {.Key = kKey, .Size = {640, 420}},
     false,
     {640, 420},
     {0, 0}},
    {"sizeOnly",
     QJsonObject{{"Left", 30}, {"Top", 40}, {"Width", 500}, {"Height", 350}},
     {.Key = kKey, .Size = {640, 420}},
     true,
     {500, 350},
     {0, 0}},
    {"aMissingSideTakesTheDefault",
     QJsonObject{{"Width", 500}},
     {.Key = kKey, .Size = {640, 420}},
     true,
     {500, 420},
     {0, 0}},
    {"aValueOfTheWrongTypeTakesTheDefault",
     QJsonObject{{"Width", "wide"}, {"Height", 300}},
     {.Key = kKey, .Size = {640, 420}},
     true,
     {640, 300},
     {0, 0}},
    {"placeKept",
     QJsonObject{{"Left", 30}, {"Top", 40}, {"Width", 500}, {"Height", 350}},
     {.Key = kKey, .Size = {560, 400}, .Position = Place::Kept},
     true,
     {500, 350},
     {30, 40}},
    {"placeKeptEvenOffScreen",
     kOffScreen,
     {.Key = kKey, .Size = {560, 400}, .Position = Place::Kept},
     true,
     {300, 200},
     {5000, 5000}},
    {"placeOnScreen",
     QJsonObject{{"Left", 30}, {"Top", 40}, {"Width", 300}, {"Height", 200}},
     {.Key = kKey, .Size = {400, 300}, .Position = Place::OnScreen},
     true,
     {300, 200},
     {30, 40}},
    {"placeOffScreenIsNotRestored",
     kOffScreen,
     {.Key = kKey, .Size = {400, 300}, .Position = Place::OnScreen},
     true,
     {300, 200},
     {0, 0}},
    {"placeOnlyWrittenIsNotUsed",
     QJsonObject{{"Left", 30}, {"Top", 40}, {"Width", 300}, {"Height", 200}},
     {.Key = kKey, .Size = {480, 360}, .Position = Place::Written},
     true,
     {300, 200},
     {0, 0}},
    {"tooSmallKeepsTheDefault",
     QJsonObject{{"Width", 50}, {"Height", 300}},
     {.Key = kKey, .Size = {400, 300}, .Smallest = 51},
     true,
     {400, 300},
     {0, 0}},
    {"smallestIsAllowed",
     QJsonObject{{"Width", 51}, {"Height", 51}},
     {.Key = kKey, .Size = {400, 300}, .Smallest = 51},
     true,
     {51, 51},
     {0, 0}},
    {"withoutASizeTheWindowKeepsItsOwn",
     QJsonObject{{"Width", 100}, {"Height", 500}},
     {.Key = kKey, .Smallest = 101},
     true,
     {700, 500},
     {0, 0}},
    {"maximisedStateComesBack",
     QJsonObject{{"WindowState", 2}, {"Width", 300}, {"Height", 200}},
     {.Key = kKey, .Size = {480, 360}, .State = true},
     true,
     {300, 200},
     {0, 0},
     true},
    {"minimisedStateComesBackNormal",
     QJsonObject{{"WindowState", 1}},
     {.Key = kKey, .Size = {480, 360}, .State = true},
     true,
     {480, 360},
     {0, 0}},
    {"stateIgnoredWhereNotKept",
     QJsonObject{{"WindowState", 2}},
     {.Key = kKey, .Size = {480, 360}},
     true,
     {480, 360},
     {0, 0}},
};

class PlacementRestore : public Placement, public ::testing::WithParamInterface<RestoreCase>
{
};

// The window starts at (0, 0), so an expected (0, 0) means the stored Left and Top were not
// applied.
TEST_P(PlacementRestore, readsTheSettingsFile)
{
    const RestoreCase &c = GetParam();
    open(c.section);
    QWidget window;
    window.move(0, 0);
    window.resize(700, 500); // the size of its own, used where the placement has none
    EXPECT_EQ(RestorePlacement(&window, c.placement), c.found);
    EXPECT_EQ(window.size(), c.size);
    EXPECT_EQ(window.pos(), c.pos);
    EXPECT_EQ(window.isMaximized(), c.maximized);
}

// Test names come from the name field, so names must stay letters, digits and underscores as gtest
// requires.
INSTANTIATE_TEST_SUITE_P(Cases, PlacementRestore, ::testing::ValuesIn(kRestoreCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Only Kept or Written adds Left and Top, and State adds WindowState, here 0 for a normal window.
// On reopening, only Kept puts the window back at (33, 44); Written leaves it at (0, 0).
TEST_F(Placement, roundTripWritesExactlyTheKeysTheWindowKeeps)
{
    struct Case
    {
        TluPlacement placement;
        QJsonObject section;
        QPoint reopenedAt;
    };
    const Case cases[] = {
        {{.Key = kKey, .Size = {640, 420}}, {{"Width", 555}, {"Height", 333}}, {0, 0}},
        {{.Key = kKey, .Size = {640, 420}, .Position = Place::Kept},
         {{"Left", 33}, {"Top", 44}, {"Width", 555}, {"Height", 333}},
         {33, 44}},
        {{.Key = kKey, .Size = {640, 420}, .Position = Place::Written, .State = true},
         {{"Left", 33}, {"Top", 44}, {"Width", 555}, {"Height", 333}, {"WindowState", 0}},
         {0, 0}},
    };
    for (const Case &c : cases) {
        // Each case starts from a file with no section, so stored() shows only what this case's
        // save wrote.
        open(std::nullopt);
        {
            QWidget window;
            window.move(33, 44);
            window.resize(555, 333);
            SavePlacement(&window, c.placement);
        }
        EXPECT_EQ(stored(), c.section);
        // The next window opens where this one was left.
        FreeGlobals();
        InitGlobals(env.settingsFile());
        // This window is never moved, so an expected (0, 0) means the position was not restored.
        QWidget again;
        EXPECT_TRUE(RestorePlacement(&again, c.placement));
        EXPECT_EQ(again.size(), QSize(555, 333));
        EXPECT_EQ(again.pos(), c.reopenedAt);
    }
}

// Saves a maximised window at 33,44 555x333 over a stored frame of 1,2 300x200. Only EveryState
// overwrites that frame; Written with State adds WindowState 2 and leaves the frame as it was.
TEST_F(Placement, aMaximisedWindowLeavesTheStoredFrameUnlessItKeepsEveryState)
{
    const QJsonObject before{{"Left", 1}, {"Top", 2}, {"Width", 300}, {"Height", 200}};
    struct Case
    {
        TluPlacement placement;
        QJsonObject after;
    };
    const Case cases[] = {
        // The size of a maximised window is not its own.
        {{.Key = kKey, .Position = Place::Kept}, before},
        // The state is written; the normal frame stays as it was.
        {{.Key = kKey, .Position = Place::Written, .State = true},
         QJsonObject{{"Left", 1}, {"Top", 2}, {"Width", 300}, {"Height", 200}, {"WindowState", 2}}},
        // The dialogs write what they have, whatever their state.
        {{.Key = kKey, .Position = Place::Kept, .EveryState = true},
         QJsonObject{{"Left", 33}, {"Top", 44}, {"Width", 555}, {"Height", 333}}},
    };
    for (const Case &c : cases) {
        open(before);
        QWidget window;
        window.move(33, 44);
        window.resize(555, 333);
        window.setWindowState(Qt::WindowMaximized);
        // Stops if the platform did not maximise the window, since every case below assumes a
        // maximised one.
        ASSERT_TRUE(window.isMaximized());
        SavePlacement(&window, c.placement);
        EXPECT_EQ(stored(), c.after);
        // Closes the store so the next case's open starts a fresh one on the rewritten file.
        FreeGlobals();
    }
}

TEST_F(Placement, readAndWriteWithoutAWindow)
{
    open(QJsonObject{{"Width", 410}});
    const TluPlacement placement{.Key = kKey};
    // The rect supplies what the section lacks: Width 410 comes from the file and Height 300 from
    // the rect.
    const auto read = ReadPlacement(placement, QRect(0, 0, 380, 300));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Frame.size(), QSize(410, 300));
    // The placement has no Position, so only Width and Height are written, replacing the earlier
    // 410.
    WritePlacement(placement, QRect(0, 0, 420, 310));
    EXPECT_EQ(stored(), (QJsonObject{{"Width", 420}, {"Height", 310}}));
    // Nothing is read without a section, and nothing without a store.
    EXPECT_FALSE(ReadPlacement({.Key = QStringLiteral("GUI\\NONE")}, QRect()));
    FreeGlobals();
    EXPECT_FALSE(ReadPlacement(placement, QRect()));
    QWidget window;
    window.resize(700, 500);
    // With no store it returns false, yet it still resizes the window from 700x500 to the
    // placement's Size of 640x420.
    EXPECT_FALSE(RestorePlacement(&window, {.Key = kKey, .Size = {640, 420}}));
    EXPECT_EQ(window.size(), QSize(640, 420));
    SavePlacement(&window, placement); // no store: nothing happens
}

} // namespace

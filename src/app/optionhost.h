#pragma once

class QAction;
class QString;

// What the options dialog asks of the main window, which is one: its actions by name and the
// taking of the settings OK wrote. The dialog finds it through the registered main window
// (base/mainwindow.h), so it needs no main-window header.
class OptionHost
{
public:
    virtual ~OptionHost() = default;
    // An action by its name in the "SHORTCUT" key, or null.
    virtual QAction *Action(const QString &name) const = 0;
    // Applies the new shortcuts and list options; treeOrderChanged when the tree's order did.
    virtual void ApplyOptions(bool treeOrderChanged) = 0;
};

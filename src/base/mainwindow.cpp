/*
 * Keeps the process's one main window pointer; MainWidget gives null while none is set.
 */
#include "base/mainwindow.h"

namespace {

TluMainWindow *g_mainWindow = nullptr;

} // namespace

TluMainWindow *MainWindow()
{
    return g_mainWindow;
}

void SetMainWindow(TluMainWindow *window)
{
    g_mainWindow = window;
}

QWidget *MainWidget()
{
    return g_mainWindow ? g_mainWindow->Window() : nullptr;
}

#pragma once

// Registers the statistics dialog with the object list windows and the support information
// window with the main window.
void InstallAdminActions();

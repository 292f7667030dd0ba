#pragma once

// Registers the statistics dialog with the object list windows, and the support information,
// user, session, lock and database information, backup and restore windows with the main window.
void InstallAdminActions();

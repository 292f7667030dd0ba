#pragma once

// Registers every window's opener, its actions on the main window and the reports: what the
// program does at start-up, once the main window exists. Tests that use the whole program
// call it as well, so they open what a user opens.
void InstallEveryWindow();

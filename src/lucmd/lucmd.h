#pragma once

#include <cstdint>

#if defined(LUCMD_BUILDING)
#define LUCMD_EXPORT __attribute__((visibility("default")))
#else
#define LUCMD_EXPORT
#endif

// The command bridge: runs one server command through CALL COMMAND on a connection of its
// own. Every value but the password comes from the "COMMAND" key of the settings store.
// Calls must not overlap (one command at a time, from the user-interface thread).
extern "C" {

// The password for the next CallCommandDll, handed over in memory; the call forgets it.
LUCMD_EXPORT void SetCommandPassword(const char *password);

// Param and Environment for the next CallCommandDll, handed over in memory because they may
// carry a password (the key then holds them masked); null keeps the key's value. The call
// forgets them.
LUCMD_EXPORT void SetCommandArguments(const char *param, const char *environment);

// The program's Escape test for the following calls (null: none): a client library that can end
// a running command (the stand-in) calls it while the command runs, on the calling thread, and
// ends the command when it returns non-zero.
LUCMD_EXPORT void SetCommandInterrupt(int (*check)(void));

// Runs the command and returns its SQLCODE (0 on success, negative on failure). The output
// goes to the file named by Output, one line to the file named by CommandLog.
LUCMD_EXPORT std::int32_t CallCommandDll();

// The server's message of the last call (UTF-8, NUL-terminated, cut to size); its length.
LUCMD_EXPORT int LastCommandMessage(char *buffer, int size);

// Shows one diagnostic of the key's Disp "1" (caption "COMMAND" with the statement, then
// "SQLCODE" with the code) as a message box with one OK button and returns when it is closed.
typedef void (*CommandMessageBox)(const char *caption, const char *text);
// The program's message box for those diagnostics; without one (null) they go to standard
// error.
LUCMD_EXPORT void SetCommandMessageBox(CommandMessageBox show);
}

#pragma once

#include <QString>
#include <QStringList>

// What the support information window shows: facts about the program and this system.
struct SupportFacts
{
    QString Version;
    QString ProgramPath;
    QString OperatingSystem; // distribution and kernel
    QString UserRights;      // user and groups
    QString PathVariable;
};

// The facts of this process and system.
SupportFacts CurrentSupportFacts();

// The window's lines: the program block, a blank line, the system block, and PATH one part a
// line (parts after the first indented to the values' column; the part after the last
// separator included, even when empty).
QStringList SupportInfoLines(const SupportFacts &facts);

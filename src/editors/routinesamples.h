#pragma once

#include <QString>

// Puts the shipped routine samples (procedure.sql, function.sql, type.sql) into the shared
// data folder's sample folder, where the sample window reads them; a sample already there
// (perhaps edited by the user) is kept. False with the reason when a file cannot be written.
bool InstallRoutineSamples(const QString &commonDataDir, QString *error = nullptr);

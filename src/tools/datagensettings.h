#pragma once

#include "tools/datagen.h"

#include <pugixml.hpp>

// The test-data generator's settings file of a table (the job and its columns) and its value
// templates, read and written without the window.

struct TDataGenSettings
{
    TDataGenJob Job;
    bool ModeRead = false; // MODE held 0 or 1
};
// The document of a table's settings, as SaveDocument writes it.
void DataGenWriteSettings(pugi::xml_document &doc, const TDataGenJob &job,
                          const std::vector<TColParams> &cols);
// Writes CommonDataDir/datagen/<table>.prm; false with a reason on failure.
bool DataGenSaveSettings(const QString &table, const TDataGenJob &job,
                         const std::vector<TColParams> &cols, QString *error = nullptr);
// The settings file of a table name, inside the datagen folder.
QString DataGenSettingsPath(const QString &table);
// Reads a settings file into job and cols (columns matched by name); what was read before an
// error stays. parentColumns is told the parent table once it is read. False on any error.
bool DataGenReadSettings(const QString &path, TDataGenSettings &settings,
                         std::vector<TColParams> &cols,
                         const std::function<void(const TDataGenJob &)> &parentRead = {});
// The template names (after one empty entry), and the lines of a template.
QStringList DataGenTemplateNames();
bool DataGenReadTemplate(const QString &name, QStringList &lines);

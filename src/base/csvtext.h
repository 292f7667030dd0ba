#pragma once

#include <QString>
#include <QStringList>

// The one writer of separated text (clipboard copies, CSV files): a field that holds the
// separator, a tab, a double quote or a line break is enclosed in double quotes with each
// double quote doubled (RFC 4180), so "DECIMAL(7,2)" stays one field. Line breaks inside a
// quoted field become LF.

QString CsvField(const QString &value, QChar separator);
// The fields joined by the separator, ending in CR LF.
QString CsvLine(const QStringList &values, QChar separator);

#pragma once

#include "sqltext/sqlscanner.h"

#include <QList>
#include <QString>

// The formatter's check on its own layout: the layout's blanks and letter case with the
// input's tokens, as the scanner reads both. The layout rules decide where lines break, this
// decides that no token is lost, split, joined or altered. Literals and quoted names come
// from the input as they were. When the layout lost or added anything but blanks, the input
// is returned unchanged rather than a text that means something else.
// tokens: the scanner's tokens of source.
QString KeepInputTokens(const QString &source, const QList<SqlToken> &tokens, const QString &laid);

#pragma once

#include <QString>

// A stored source text that the dictionary gives as one line (views, routines, triggers)
// broken into lines for the source page: with kaigyo on and a text that holds no line feed
// and is not blank, every ";" is followed by CR LF, every "BEGIN" is put on a line of its
// own and every "*/" is followed by CR LF (letter case ignored). Other texts are unchanged.
QString BreakSourceLines(const QString &text, bool kaigyo);

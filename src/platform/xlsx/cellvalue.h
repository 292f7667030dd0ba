#pragma once

#include <QList>
#include <QString>

namespace platform::xlsx {

// One value to write. Text is always stored as text, whatever it begins with ("=1+2" stays
// the five characters, so no leading apostrophe is needed); numbers only where the caller
// says so.
class CellValue
{
public:
    enum class Kind { Empty, Text, Number };

    CellValue() = default;
    static CellValue text(const QString &text);
    static CellValue number(double value);
    // A number given as text (a DECIMAL from the database, say): written with its digits
    // as given when it is a plain decimal number, else written as text.
    static CellValue numberText(const QString &text);

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == Kind::Empty; }
    // The text, or for numbers the digits as they go into the file.
    const QString &textValue() const { return m_text; }

private:
    Kind m_kind = Kind::Empty;
    QString m_text;
};

using CellRow = QList<CellValue>;

} // namespace platform::xlsx

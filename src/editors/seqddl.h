#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class HiRDBSession;

// A sequence as the sequence window's definition page holds it; numbers are text as typed.
struct SequenceDefinition
{
    QString Schema;
    QString Name;
    QString Min = QStringLiteral("1");
    bool NoMin = false;
    QString Max = QStringLiteral("999999999999999");
    bool NoMax = false;
    QString Increment = QStringLiteral("1");
    bool Cycle = false;
    QString LogInterval = QStringLiteral("1");
    QString RdArea;
    QString DataType;
    QString DataLength = QStringLiteral("15"); // written only for DECIMAL
    QString StartValue = QStringLiteral("1");
    bool Public = false;
    bool operator==(const SequenceDefinition &) const = default;
};

// The sequence schema.name from the dictionary; nothing when it is not there.
std::optional<SequenceDefinition> LoadSequenceDefinition(HiRDBSession &session,
                                                         const QString &schema,
                                                         const QString &name);

// CREATE SEQUENCE, every line after the first indented by two blanks, then the separator.
// schemaPrefix: "" or the quoted schema and ".".
QStringList MakeSequenceDDL(const SequenceDefinition &s, const QString &schemaPrefix,
                            const QString &separator);

QString SequenceDropSQL(const QString &schema, const QString &name);

// The query that draws the sequence's next value; one row while the sequence exists.
QString SequenceNextValueSQL(const QString &schema, const QString &name);

// The next value of the sequence, drawn from it; nothing when none can be drawn (an
// exhausted sequence without CYCLE), with the server's message in error.
std::optional<QString> DrawSequenceNextValue(HiRDBSession &session, const QString &schema,
                                             const QString &name, QString *error = nullptr);

// A re-created sequence goes on where the old one stopped: a START WITH still showing the
// loaded start value (or none at all) becomes next. A start value the user changed is kept.
QStringList KeepSequencePosition(const QStringList &lines, const QString &loadedStart,
                                 const QString &next);

bool SequenceExists(HiRDBSession &session, const QString &schema, const QString &name);

// Which field a failed check points at.
enum class SequenceField { Name, Schema, Increment };
struct SequenceCheckFailure
{
    QString Message;
    SequenceField Field;
};
// The checks before a compile: name, schema, an increment of zero.
std::optional<SequenceCheckFailure> CheckSequence(const SequenceDefinition &s);

// The statements that replace the sequence: its DROP (for an existing one) and then body
// (MakeSequenceDDL or the source page's lines). Empty when body holds nothing.
QStringList SequenceCompileLines(const SequenceDefinition &s, bool isNew, const QStringList &body,
                                 const QString &separator);

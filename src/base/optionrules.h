#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of the options dialogs without their widgets: the checks before "OK", the keys a
// shortcut may be, the reserved-word box and the folder fields.

// Pages of the options dialog, in tab order.
enum TOptionPage {
    opObjectList = 0,
    opDefinition = 1,
    opSqlExec = 2,
    opData = 3,
    opFormat = 4,
    opKeys = 5,
    opOutput = 6,
    opDetail = 7,
};

// The fields "OK" checks, as the dialog holds them (numbers as typed).
struct OptionCheckValues
{
    QString DataFontSize, DiagramFontSize, GridFontSize;
    QString DefTopRecord;
    QString ExcelTop; // the field: the stored value + 1
    QString ExcelMatrixRow, ExcelMatrixCol;
};

// Which field failed: its page, a name for the dialog to find it by, and the warning.
struct OptionCheckFailure
{
    int page = 0;
    QString field;
    QString message;
    bool operator==(const OptionCheckFailure &) const = default;
};

// The checks in their order; the first that fails is returned, nothing when all pass.
std::optional<OptionCheckFailure> ValidateOptions(const OptionCheckValues &values);

// What a key released on an action of the shortcut tree does.
struct ShortcutKeyResult
{
    enum TAction { Ignore, Clear, Assign };
    TAction action = Ignore;
    QString text; // portable shortcut text for Assign
    bool operator==(const ShortcutKeyResult &) const = default;
};
// Space clears; letters and digits count only with Shift, Ctrl or Alt; F1 to F10 and the
// punctuation keys count alone or with them; any other key is ignored. key is a Qt::Key,
// modifiers Qt::KeyboardModifiers.
ShortcutKeyResult AcceptShortcutKey(int key, int modifiers);

// "同じショートカットが既に存在しています。"
QString DuplicateShortcutText();

// The reserved-word box: each line trimmed; empty lines are skipped. A word that still holds a
// blank makes badWord set (and words empty).
struct ReservedWordsResult
{
    QStringList words;
    QString badWord;
    bool ok() const { return badWord.isNull(); }
};
ReservedWordsResult NormalizeReservedWords(const QString &boxText);
// "予約語に空白が含まれているため登録できません。(" + word + ")"
QString ReservedWordBlankText(const QString &word);

// A folder field as stored: trimmed and ending in a separator; an empty field keeps
// defaultFolder.
QString NormalizeFolderField(const QString &field, const QString &defaultFolder);

/*
 * Checks option fields and shortcut keys, and tidies the reserved-word and folder texts, without
 * touching any widgets. ValidateOptions walks a fixed table of field checks and stops at the first
 * failure. AcceptShortcutKey sorts a released key into ignore, clear or assign and builds its
 * portable text. The remaining functions only normalize strings or build warnings.
 */
#include "base/optionrules.h"

#include <QKeySequence>
#include <QRegularExpression>

#include <limits>

namespace {

// The text is trimmed first. toInt fails on empty text, non-digits, decimals and values beyond
// int, so " 12 " passes for low 1, while "1.5", "" and "0" fail.
bool isPositiveInt(const QString &text, int low, int high)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n >= low && n <= high;
}

// The keys of the punctuation virtual keys (0xBA-0xC0, 0xDB-0xDD, 0xDF), in both shift states.
bool isPunctuationKey(int key)
{
    switch (key) {
    case Qt::Key_Semicolon:
    case Qt::Key_Colon:
    case Qt::Key_Equal:
    case Qt::Key_Plus:
    case Qt::Key_Comma:
    case Qt::Key_Less:
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
    case Qt::Key_Period:
    case Qt::Key_Greater:
    case Qt::Key_Slash:
    case Qt::Key_Question:
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde:
    case Qt::Key_At:
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft:
    case Qt::Key_Backslash:
    case Qt::Key_Bar:
    case Qt::Key_yen:
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<OptionCheckFailure> ValidateOptions(const OptionCheckValues &v)
{
    // With INT_MAX as the upper bound only the lower bound can fail, since larger text already
    // fails toInt.
    const int any = std::numeric_limits<int>::max();
    const struct
    {
        const QString &value;
        int low, high;
        int page;
        const char *field;
        const char *message;
    } checks[] = {
        {v.DataFontSize, 1, any, opData, "DataFontSize",
         "サイズ(pt)は1以上の整数で入力して下さい。"},
        {v.DiagramFontSize, 1, any, opSqlExec, "DiagramFontSize",
         "ダイアグラム部 サイズ(pt)は1以上の整数で入力して下さい。"},
        {v.GridFontSize, 1, any, opSqlExec, "GridFontSize",
         "グリッド部 サイズ(pt)は1以上の整数で入力して下さい。"},
        {v.DefTopRecord, 1, any, opData, "DefTopRecord",
         "件数を指定して開く場合の既定レコード件数は1以上の整数で入力して下さい。"},
        {v.ExcelTop, 1, 65535, opOutput, "ExcelTop", "開始行は1から65535までの整数で入力して下さい。"},
        {v.ExcelMatrixRow, 1, 65535, opOutput, "ExcelMatrixRow",
         "頁行数は1から65535までの整数で入力して下さい。"},
        {v.ExcelMatrixCol, 1, 255, opOutput, "ExcelMatrixCol",
         "桁数は1から255までの整数で入力して下さい。"},
    };
    // The order decides what is reported: if DataFontSize is "0" and ExcelTop is "70000", the
    // failure names DataFontSize on opData and ExcelTop is never checked.
    for (const auto &c : checks) {
        if (!isPositiveInt(c.value, c.low, c.high))
            return OptionCheckFailure{c.page, QString::fromLatin1(c.field),
                                      QString::fromUtf8(c.message)};
    }
    return std::nullopt;
}

ShortcutKeyResult AcceptShortcutKey(int key, int modifiers)
{
    // Only Shift, Ctrl and Alt are kept, so Meta or the keypad flag neither block a key nor enter
    // the shortcut.
    const int mods = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (key == Qt::Key_Space)
        return {ShortcutKeyResult::Clear, QString()};
    const bool letterOrDigit =
        (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
    // F11 and F12 fall outside this range and are ignored.
    const bool function = key >= Qt::Key_F1 && key <= Qt::Key_F10;
    // For example, A alone is ignored, Ctrl+A gives "Ctrl+A", and a semicolon alone gives ";".
    if ((letterOrDigit && mods != 0) || function || isPunctuationKey(key))
        return {ShortcutKeyResult::Assign,
                QKeySequence(QKeyCombination(Qt::KeyboardModifiers(mods), Qt::Key(key)))
                    .toString(QKeySequence::PortableText)};
    return {};
}

QString DuplicateShortcutText()
{
    return QStringLiteral("同じ%1が既に存在しています。").arg(QStringLiteral("ショートカット"));
}

ReservedWordsResult NormalizeReservedWords(const QString &boxText)
{
    ReservedWordsResult result;
    // Turning CRLF into LF first stops a Windows line end from splitting twice; a lone CR still
    // splits.
    const QStringList lines = QString(boxText).replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                  .split(QRegularExpression(QStringLiteral("[\r\n]")));
    for (const QString &line : lines) {
        const QString word = line.trimmed();
        if (word.isEmpty())
            continue;
        // trimmed has already removed blanks at the ends, so this catches a space, tab or
        // ideographic space inside a word, such as "ORDER BY".
        if (word.contains(u' ') || word.contains(u'\t') || word.contains(QChar(0x3000))) {
            // Words read before the bad one are dropped, so a failed result carries no partial
            // list; badWord is non-empty, so ok() is false.
            result.words.clear();
            result.badWord = word;
            return result;
        }
        result.words.append(word);
    }
    return result;
}

QString ReservedWordBlankText(const QString &word)
{
    return QStringLiteral("予約語に空白が含まれているため登録できません。(") + word + u')';
}

QString NormalizeFolderField(const QString &field, const QString &defaultFolder)
{
    QString folder = field.trimmed();
    if (folder.isEmpty())
        return defaultFolder;
    // Either separator is accepted as it stands: "/tmp/x" becomes "/tmp/x/", while "C:\out\" is
    // kept unchanged.
    if (!folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    return folder;
}

#pragma once

#include "base/luoption.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QPointer>
#include <QStringList>

class QMenu;
class QsciMacro;

// The keyboard-macro store shared by every editor, so a macro recorded in one editor can be
// replayed in another.
class TluMacroList
{
public:
    enum TMacroState { msIdle = 0, msRecording = 1, msRecorded = 2, msPlaying = 3 };

    TMacroState MacroState = msIdle;
    // The recorded editor commands in their saved text form; empty when nothing was recorded.
    QString Recorded;
    // The recorder, owned by the editor that records.
    QPointer<QsciMacro> Recorder;

    bool HasMacro() const { return !Recorded.isEmpty(); }
};

// The process-wide macro store.
extern TluMacroList MacroList;

// SQL colouring whose keyword set is the reserved-word list of the settings.
class TluSqlLexer : public QsciLexerSQL
{
    Q_OBJECT
public:
    explicit TluSqlLexer(QObject *parent = nullptr);
    void SetWords(const QStringList &words);
    const char *keywords(int set) const override;

private:
    QByteArray m_words; // lower case, blank-separated
};

// The editor control of every SQL and source editor.
class TluMemo : public QsciScintilla
{
    Q_OBJECT
public:
    explicit TluMemo(QWidget *parent = nullptr);
    ~TluMemo() override;

    // The shared look: editor settings, reserved words, shared pop-up menu, macro store.
    // Applied at construction; call again after the settings change.
    void ApplyEditorLook();
    void ApplyEditorOptions(const TluEditorOption &options, const QStringList &reservedWords);
    static void ApplyEditorLookToAll();
    // The main window's editor menu, used as every editor's pop-up (null: the built-in one).
    static void SetSharedPopupMenu(QMenu *menu);

    TluSqlLexer *Lexer() const { return m_lexer; }
    TluMacroList *Macro = &MacroList;

    // Macro states: idle -> recording -> recorded -> playing -> recorded.
    virtual void StartMacro();
    virtual void StopMacro();
    virtual void CancelMacro();
    virtual void PlayMacro();
    virtual void StopPlaying();

    // Finds text after (forward) or before the selection and selects it; false when absent.
    bool FindText(const QString &text, bool forward, bool matchCase);
    // Whether the selection equals text (exactly, or ignoring case).
    bool SelectionMatches(const QString &text, bool matchCase) const;
    // Replaces every occurrence from the start of the text; returns how many.
    int ReplaceAll(const QString &text, const QString &replacement, bool matchCase);
    // Puts the caret at the start of a line (1-based); false when there is no such line.
    bool JumpToLine(int line);
    // Upper- or lower-cases the selection and keeps it selected.
    void ChangeSelectionCase(bool upper);
    // Indents (forward) or outdents the lines touched by the selection or the caret line.
    void IndentLines(bool forward);
    // Widens the selection to whole lines; with no selection, selects all.
    void SelectWholeLines();

    // The settings' colour marks as the editor shows them (tests read them back).
    QColor MarkColor(const char *mark) const;

signals:
    // F6: the window may offer code assist at this point of the editor's viewport.
    void codeAssistRequested(const QPoint &caret);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    long position() const;
    void paintMarks();

    TluSqlLexer *m_lexer = nullptr;
    QColor m_crColor, m_eofColor, m_ulColor, m_semiSpaceColor;
};

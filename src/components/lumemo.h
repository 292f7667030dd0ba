#pragma once

#include "base/luoption.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QPointer>
#include <QStringList>

class QMenu;
class QsciMacro;
class TluCodeAssist;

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
    // A memo of plain text (a log) takes the editor's font and basic colours but no SQL
    // colouring, also when the settings are applied again.
    void SetPlainText(bool plain);
    bool IsPlainText() const { return m_plainText; }
    static void ApplyEditorLookToAll();
    // The main window's editor menu, used as every editor's pop-up (null: the built-in one).
    static void SetSharedPopupMenu(QMenu *menu);

    TluSqlLexer *Lexer() const { return m_lexer; }
    TluMacroList *Macro = &MacroList;
    // The reserved words the editor colours (code assist offers them too).
    const QStringList &ReserveWordList() const { return m_reservedWords; }

    // Code assist: the open pop-up (at most one) and the size the next one opens with.
    QPointer<TluCodeAssist> Assist;
    int AssistWidth = 256, AssistHeight = 150;
    int AssistColumnWidths[2] = {125, 90};
    // The word that ends at the caret (see WordBeforeCaret of code assist).
    QString WordBeforeCaret() const;
    // Keeps the pop-up's size and column widths for the next one, frees it and gives the
    // focus back to the editor. Nothing when no pop-up is open.
    void CloseAssist();
    // Removes backspaces characters before the caret and deletes characters after it, then
    // types text at the caret, as one undo step.
    void ReplaceAroundCaret(int backspaces, int deletes, const QString &text);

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

    // The settings' colour marks as the editor shows them (tests read them back): "CR",
    // "EOF", "UL" and "Space" (the full-width blank).
    QColor MarkColor(const char *mark) const;
    // The column ruler above the text, or null while the setting hides it.
    QWidget *Ruler() const;
    // With "move over tab characters", the caret can stand inside a tab: the number of cells
    // it stands from the tab's start (the caret's position is the tab's), 0 when not inside.
    int TabCell() const { return m_tabCell; }

signals:
    // F6: the window may offer code assist at this point of the editor's viewport.
    void codeAssistRequested(const QPoint &caret);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;

private:
    long position() const;
    // The caret's line and its index in that line's text, in UTF-16 units; -1 when the caret
    // lies in virtual space beyond the line's end.
    int caretIndexInLine(QString &lineText) const;
    void paintMarks();
    void placeRuler();
    // Cells the tab at pos spans, 0 when the character there is not a tab.
    int tabCells(long pos) const;
    void setTabCell(long pos, int cell);
    // Turns the tab the caret stands in into blanks, the caret staying where it is drawn, so
    // that an edit acts at that place.
    void spreadTab();
    bool moveInTab(QKeyEvent *event);

    TluSqlLexer *m_lexer = nullptr;
    QStringList m_reservedWords;
    bool m_plainText = false;
    QWidget *m_ruler = nullptr;
    bool m_nextLine = true;
    bool m_selMove = true;
    bool m_inTab = false;
    int m_tabCell = 0;
    long m_tabPos = -1;
    long m_caretStyle = 1;
    QColor m_crColor, m_eofColor, m_ulColor, m_fullSpaceColor;
};

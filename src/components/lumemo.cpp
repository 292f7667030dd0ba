/*
 * Implements a QScintilla SQL editor together with its colouring lexer, a column ruler and a
 * shared context menu. ApplyEditorOptions turns one editor option record into lexer styles,
 * margins, whitespace marks, the ruler, mark colours and caret behaviour, and ApplyEditorLook
 * re-runs it from the global options. The key, mouse and paint handlers add several behaviours:
 * stepping through a tab one cell at a time with a drawn caret (m_tabPos, m_tabCell), closing the
 * code-assist pop-up, macro recording through the record Macro points to, search and replace
 * through Scintilla's target, and marks painted after Scintilla's own drawing.
 */
#include "components/lumemo.h"

#include "base/globals.h"
#include "base/lucolor.h"
#include "components/assistpopup.h"
#include "platform/fonts.h"
#include "sqltext/codeassist.h"

#include <Qsci/qscimacro.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

TluMacroList MacroList;

namespace {

// A QPointer, so a deleted menu reads as null and contextMenuEvent falls back to the editor's own
// menu.
QPointer<QMenu> g_sharedPopup;

// Styles of the SQL colouring that show literal values.
const int kLiteralStyles[] = {QsciLexerSQL::Number, QsciLexerSQL::DoubleQuotedString,
                              QsciLexerSQL::SingleQuotedString};
// All of these share the comment colours in ApplyEditorOptions, and the literal styles above share
// the constant colours.
const int kCommentStyles[] = {QsciLexerSQL::Comment, QsciLexerSQL::CommentLine,
                              QsciLexerSQL::CommentDoc, QsciLexerSQL::CommentDocKeyword,
                              QsciLexerSQL::CommentDocKeywordError};
// Styles 0 to 31 all get the base font and colours first, so a style not coloured later shows as
// plain text.
constexpr int kLastStyle = 31;
// The line-number margin fits five '0' digits plus two blanks, so numbers up to 99999 fit.
// kMarginGap is also the pixel gap before the text.
constexpr int kLineNumberDigits = 5;
constexpr int kMarginGap = 2;

using SB = QsciScintillaBase;

// The column scale above the text: a short mark per column, a long one with its number every
// unit columns; it follows the horizontal scrolling.
class RulerBar : public QWidget
{
public:
    // The ruler is a child of the editor, so placeRuler can set it over the viewport's top margin.
    // Its height is one text line plus 4 pixels.
    RulerBar(TluMemo *memo, int unit)
        : QWidget(memo)
        , m_memo(memo)
        , m_unit(unit)
    {
        setObjectName(QStringLiteral("Ruler"));
        setFixedHeight(fontMetrics().height() + 4);
    }
    void SetUnit(int unit)
    {
        m_unit = unit;
        update();
    }
    int Unit() const { return m_unit; }

protected:
    // Column col lies at the summed margin widths plus col*charWidth, less the horizontal scroll
    // offset. For example, with margins 40, charWidth 8 and offset 20, the loop starts at col 2,
    // at x 36, which is skipped as inside the margins, and col 3 is drawn at x 44.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        p.setPen(palette().color(QPalette::ButtonText));
        int margins = 0;
        // Scintilla has margins 0 to 4; their widths plus the left text gap give where column 0
        // starts.
        for (int m = 0; m < 5; ++m)
            margins += int(m_memo->SendScintilla(SB::SCI_GETMARGINWIDTHN, ulong(m)));
        margins += int(m_memo->SendScintilla(SB::SCI_GETMARGINLEFT));
        // Uses the width of '0' in the default style, kept at least 1 so the division below cannot
        // be by zero.
        const int charWidth =
            qMax(1, int(m_memo->SendScintilla(SB::SCI_TEXTWIDTH,
                                              ulong(QsciScintillaBase::STYLE_DEFAULT), "0")));
        const int offset = int(m_memo->SendScintilla(SB::SCI_GETXOFFSET));
        const int bottom = height() - 1;
        // The loop has no bound of its own and ends once a mark would fall past the right edge.
        for (int col = offset / charWidth;; ++col) {
            const int x = margins + col * charWidth - offset;
            if (x > width())
                break;
            if (x < margins)
                continue;
            // With a unit of 10, columns 0, 10, 20 and so on get the long mark. A unit of 0 or
            // less gives none.
            const bool major = m_unit > 0 && col % m_unit == 0;
            p.drawLine(x, bottom, x, major ? bottom - height() / 2 : bottom - 3);
            // Column 0 gets the long mark but no number.
            if (major && col > 0)
                p.drawText(x + 2, bottom - 2, QString::number(col));
        }
    }

private:
    TluMemo *m_memo;
    int m_unit;
};

} // namespace

TluSqlLexer::TluSqlLexer(QObject *parent)
    : QsciLexerSQL(parent)
{
    // SQL quotes by doubling, so a backslash must not escape the next character.
    setBackslashEscapes(false);
    setFoldComments(false);
}

void TluSqlLexer::SetWords(const QStringList &words)
{
    // The SQL colouring compares lower-cased words.
    m_words = words.join(u' ').toLower().toUtf8();
}

// QsciLexerSQL colours keyword set 1 with its Keyword style. The returned pointer stays valid
// until SetWords replaces m_words. Other sets return nullptr and so have no words.
const char *TluSqlLexer::keywords(int set) const
{
    if (set == 1)
        return m_words.constData();
    return nullptr;
}

TluMemo::TluMemo(QWidget *parent)
    : QsciScintilla(parent)
{
    setUtf8(true);
    // The lexer must exist before ApplyEditorLook, which writes its styles.
    m_lexer = new TluSqlLexer(this);
    setLexer(m_lexer);
    ApplyEditorLook();
    // Scrolling the editor closes an open code-assist pop-up.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { CloseAssist(); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        CloseAssist();
        if (m_ruler)
            m_ruler->update();
    });
    // Any other move of the caret leaves a tab it stood in.
    connect(this, &QsciScintilla::cursorPositionChanged, this, [this] {
        // While the caret is drawn inside a tab, the real caret sits at m_tabPos. Any other caret
        // position means it has left the tab.
        if (m_tabCell > 0 && position() != m_tabPos)
            setTabCell(-1, 0);
    });
    // So does the focus leaving both the editor and its pop-up.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // A null focus target means focus left the application; the pop-up is then kept.
        if (!Assist || !now)
            return;
        if (now != this && now != Assist && !Assist->isAncestorOf(now))
            CloseAssist();
    });
}

TluMemo::~TluMemo()
{
    // data() is null if the pop-up is already gone, and deleting null does nothing.
    delete Assist.data();
    // An editor that goes away ends its recording; what was typed so far stays recorded.
    if (Macro && Macro->MacroState == TluMacroList::msRecording && Macro->Recorder &&
        Macro->Recorder->parent() == this)
        StopMacro();
}

void TluMemo::ApplyEditorLook()
{
    // Uses the editor settings and reserved words held in the global Option.
    ApplyEditorOptions(Option.Editor, Option.ReservedWords);
}

void TluMemo::ApplyEditorLookToAll()
{
    // Covers every live TluMemo, shown or hidden.
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *w : widgets) {
        if (auto *memo = qobject_cast<TluMemo *>(w))
            memo->ApplyEditorLook();
    }
}

void TluMemo::SetSharedPopupMenu(QMenu *menu)
{
    g_sharedPopup = menu;
}

void TluMemo::SetPlainText(bool plain)
{
    m_plainText = plain;
    // Re-applies the options so the lexer is detached or attached again.
    ApplyEditorLook();
}

void TluMemo::ApplyEditorOptions(const TluEditorOption &e, const QStringList &reservedWords)
{
    m_reservedWords = reservedWords;
    m_lexer->SetWords(reservedWords);
    const QFont font = platform::fontFromSetting(e.FontName, e.FontSize);
    QColor text = WinColorToQColor(e.FontColor);
    QColor paper = WinColorToQColor(e.Color);
    // A colour that converts to an invalid QColor falls back to the palette's Text or Base colour.
    if (!text.isValid())
        text = palette().color(QPalette::Text);
    if (!paper.isValid())
        paper = palette().color(QPalette::Base);
    m_lexer->setDefaultFont(font);
    m_lexer->setDefaultColor(text);
    m_lexer->setDefaultPaper(paper);
    for (int style = 0; style <= kLastStyle; ++style) {
        m_lexer->setFont(font, style);
        m_lexer->setColor(text, style);
        m_lexer->setPaper(paper, style);
    }
    // A style whose own foreground or background is invalid takes the base text or paper colour
    // set above.
    auto colour = [&](int style, int fg, int bg) {
        const QColor f = WinColorToQColor(fg);
        const QColor b = WinColorToQColor(bg);
        m_lexer->setColor(f.isValid() ? f : text, style);
        m_lexer->setPaper(b.isValid() ? b : paper, style);
    };
    for (int style : kCommentStyles)
        colour(style, e.CommentColor, e.CommentBkColor);
    for (int style : kLiteralStyles)
        colour(style, e.ConstColor, e.ConstBkColor);
    colour(QsciLexerSQL::Keyword, e.ReserveColor, e.ReserveBkColor);
    // Re-colour the text with the new word list and colours.
    if (m_plainText) {
        // Without a lexer the editor shows the text in a single pair of colours.
        setLexer(nullptr);
        setColor(text);
        setPaper(paper);
    } else {
        // The lexer is set again even when already attached, so the text is restyled with the new
        // words.
        setLexer(m_lexer);
    }

    setFont(font);
    setCaretForegroundColor(text);
    setAutoIndent(e.AutoIndent);
    setBackspaceUnindents(e.BackSpaceUnIndent);
    setTabIndents(e.TabIndent);
    setIndentationsUseTabs(!e.SoftTab);
    // A tab size of 0 or less becomes 8.
    setTabWidth(e.TabSize > 0 ? e.TabSize : 8);
    // A free caret may stand past a line's end. Rectangular selections may reach into that space
    // either way.
    SendScintilla(SB::SCI_SETVIRTUALSPACEOPTIONS,
                  e.FreeCaret ? (SB::SCVS_USERACCESSIBLE | SB::SCVS_RECTANGULARSELECTION)
                              : SB::SCVS_RECTANGULARSELECTION);

    // No image bar; a line-number bar of five digits when asked for.
    setMarginWidth(1, 0);
    setMarginWidth(2, 0);
    setMarginType(0, QsciScintilla::NumberMargin);
    setMarginLineNumbers(0, e.ShowRecNo);
    // An empty sample string leaves the line-number margin no width.
    setMarginWidth(0, e.ShowRecNo ? QString(kLineNumberDigits, u'0') + QString(kMarginGap, u' ')
                                  : QString());
    setMarginsFont(font);
    setMarginsBackgroundColor(WinColorToQColor(kColorBtnFace));
    setMarginsForegroundColor(palette().color(QPalette::ButtonText));
    SendScintilla(SB::SCI_SETMARGINLEFT, 0, long(kMarginGap));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // Half-width blanks and tabs are drawn by the editor itself, the blank's dot only when
    // its colour is set; full-width blanks and the other marks in paintMarks.
    const QColor tab = WinColorToQColor(e.TABColor);
    const QColor space = WinColorToQColor(e.SemiSpaceColor);
    // One whitespace colour serves both tabs and blanks: the tab colour when it is set, otherwise
    // the blank colour. A dot size of 0 hides the blanks' dots.
    if (tab.isValid() || space.isValid()) {
        setWhitespaceVisibility(QsciScintilla::WsVisible);
        setWhitespaceForegroundColor(tab.isValid() ? tab : space);
        setWhitespaceSize(space.isValid() ? 1 : 0);
    } else {
        setWhitespaceVisibility(QsciScintilla::WsInvisible);
    }
    m_nextLine = e.NextLine;
    m_selMove = e.SelMove;
    m_inTab = e.InTab;
    // Turning the tab option off leaves any cell the caret stood in.
    if (!m_inTab)
        setTabCell(-1, 0);
    // The ruler is made once and kept while shown. The viewport's top margin is set to its height,
    // and hiding the ruler deletes it and gives the margin back.
    if (e.ShowRuler) {
        if (!m_ruler)
            m_ruler = new RulerBar(this, e.RulerSize);
        static_cast<RulerBar *>(m_ruler)->SetUnit(e.RulerSize);
        setViewportMargins(0, m_ruler->height(), 0, 0);
        placeRuler();
        m_ruler->show();
    } else if (m_ruler) {
        delete m_ruler;
        m_ruler = nullptr;
        setViewportMargins(0, 0, 0, 0);
    }
    // paintMarks reads these; an invalid colour means that mark is not drawn.
    m_crColor = WinColorToQColor(e.CRColor);
    m_eofColor = WinColorToQColor(e.EOFColor);
    m_ulColor = WinColorToQColor(e.ULColor);
    m_fullSpaceColor = WinColorToQColor(e.SpaceColor);

    const QColor searchBk = WinColorToQColor(e.SearchBkColor);
    const QColor searchFg = WinColorToQColor(e.SearchColor);
    // The search colours serve as the selection colours; an invalid one restores Scintilla's
    // default.
    if (searchBk.isValid())
        setSelectionBackgroundColor(searchBk);
    else
        resetSelectionBackgroundColor();
    if (searchFg.isValid())
        setSelectionForegroundColor(searchFg);
    else
        resetSelectionForegroundColor();
    viewport()->update();
}

QWidget *TluMemo::Ruler() const
{
    return m_ruler;
}

void TluMemo::placeRuler()
{
    if (m_ruler)
        m_ruler->setGeometry(viewport()->x(), viewport()->y() - m_ruler->height(),
                             viewport()->width(), m_ruler->height());
}

QColor TluMemo::MarkColor(const char *mark) const
{
    // The names are "CR", "EOF", "UL" and "Space"; any other name gives an invalid colour.
    const QByteArray m(mark);
    if (m == "CR")
        return m_crColor;
    if (m == "EOF")
        return m_eofColor;
    if (m == "UL")
        return m_ulColor;
    if (m == "Space")
        return m_fullSpaceColor;
    return {};
}

long TluMemo::position() const
{
    return SendScintilla(SB::SCI_GETCURRENTPOS);
}

// Scintilla positions count UTF-8 bytes, while QString counts UTF-16 units. The caret's byte
// offset in the line is turned into an index by decoding that many leading bytes. For example, in
// "あa" byte offset 3 gives "あ", index 1. The result is -1 while the first selection's caret is in
// virtual space; lineText is filled in either case.
int TluMemo::caretIndexInLine(QString &lineText) const
{
    const long pos = position();
    const long line = SendScintilla(SB::SCI_LINEFROMPOSITION, pos);
    lineText = text(int(line));
    if (SendScintilla(SB::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL) > 0)
        return -1;
    const long offset = pos - SendScintilla(SB::SCI_POSITIONFROMLINE, line);
    return int(QString::fromUtf8(lineText.toUtf8().left(offset)).size());
}

QString TluMemo::WordBeforeCaret() const
{
    QString line;
    const int caret = caretIndexInLine(line);
    return caret < 0 ? QString() : ::WordBeforeCaret(line, caret);
}

void TluMemo::CloseAssist()
{
    if (!Assist)
        return;
    // Assist is cleared first, so calls made again while hiding the pop-up or moving focus return
    // at once. The pop-up's size and first two column widths are kept for the next pop-up.
    TluCodeAssist *popup = Assist;
    Assist = nullptr;
    AssistWidth = popup->width();
    AssistHeight = popup->height();
    AssistColumnWidths[0] = popup->columnWidth(0);
    AssistColumnWidths[1] = popup->columnWidth(1);
    popup->setEnabled(false);
    popup->hide();
    // The pop-up may be inside its own key handler.
    popup->deleteLater();
    setFocus();
}

void TluMemo::ReplaceAroundCaret(int backspaces, int deletes, const QString &text)
{
    // One undo step. Backspaces stop at the line start and never join lines, SCI_CLEAR deletes
    // forward, and the text goes in at the caret.
    beginUndoAction();
    for (int i = 0; i < backspaces; ++i)
        SendScintilla(SB::SCI_DELETEBACKNOTLINE);
    for (int i = 0; i < deletes; ++i)
        SendScintilla(SB::SCI_CLEAR);
    if (!text.isEmpty()) {
        const QByteArray bytes = text.toUtf8();
        SendScintilla(SB::SCI_REPLACESEL, 0UL, bytes.constData());
    }
    endUndoAction();
}

void TluMemo::StartMacro()
{
    if (!Macro)
        return;
    // A recording starts only from idle or recorded, and it discards the previous recording.
    if (Macro->MacroState != TluMacroList::msIdle && Macro->MacroState != TluMacroList::msRecorded)
        return;
    Macro->Recorded.clear();
    delete Macro->Recorder;
    // The recorder's parent marks which editor records; the destructor and inputMethodEvent test
    // it.
    Macro->Recorder = new QsciMacro(this);
    Macro->Recorder->startRecording();
    Macro->MacroState = TluMacroList::msRecording;
}

void TluMemo::StopMacro()
{
    if (!Macro || Macro->MacroState != TluMacroList::msRecording)
        return;
    if (Macro->Recorder) {
        Macro->Recorder->endRecording();
        // save() keeps the recorded commands as text for PlayMacro to load.
        Macro->Recorded = Macro->Recorder->save();
        Macro->Recorder->deleteLater();
    }
    Macro->Recorder = nullptr;
    Macro->MacroState = TluMacroList::msRecorded;
}

void TluMemo::CancelMacro()
{
    // Cancelling returns to idle with nothing kept.
    if (!Macro || Macro->MacroState != TluMacroList::msRecording)
        return;
    if (Macro->Recorder) {
        Macro->Recorder->endRecording();
        Macro->Recorder->deleteLater();
    }
    Macro->Recorder = nullptr;
    Macro->Recorded.clear();
    Macro->MacroState = TluMacroList::msIdle;
}

void TluMemo::PlayMacro()
{
    if (!Macro || Macro->MacroState != TluMacroList::msRecorded || !Macro->HasMacro())
        return;
    // A recording that fails to load plays nothing and leaves the state unchanged.
    QsciMacro player(this);
    if (!player.load(Macro->Recorded))
        return;
    Macro->MacroState = TluMacroList::msPlaying;
    // The whole replay is one undo step. The state reads msPlaying only while play() runs.
    beginUndoAction();
    player.play();
    endUndoAction();
    Macro->MacroState = TluMacroList::msRecorded;
}

void TluMemo::StopPlaying()
{
    if (Macro && Macro->MacroState == TluMacroList::msPlaying)
        Macro->MacroState = TluMacroList::msRecorded;
}

bool TluMemo::FindText(const QString &text, bool forward, bool matchCase)
{
    if (text.isEmpty())
        return false;
    // Scintilla measures the needle in bytes, so its UTF-8 length is passed. Only the case flag is
    // set, so there is no whole-word or pattern matching.
    const QByteArray needle = text.toUtf8();
    const long selStart = SendScintilla(SB::SCI_GETSELECTIONSTART);
    const long selEnd = SendScintilla(SB::SCI_GETSELECTIONEND);
    const long length = SendScintilla(SB::SCI_GETLENGTH);
    SendScintilla(SB::SCI_SETSEARCHFLAGS, matchCase ? SB::SCFIND_MATCHCASE : 0);
    // A target whose start lies after its end is searched backwards.
    SendScintilla(SB::SCI_SETTARGETSTART, forward ? selEnd : selStart);
    SendScintilla(SB::SCI_SETTARGETEND, forward ? length : 0L);
    const long found =
        SendScintilla(SB::SCI_SEARCHINTARGET, uintptr_t(needle.size()), needle.constData());
    if (found < 0)
        return false;
    const long end = SendScintilla(SB::SCI_GETTARGETEND);
    // The match is selected and scrolled into view; on no match the selection stays.
    SendScintilla(SB::SCI_SETSEL, found, end);
    SendScintilla(SB::SCI_SCROLLCARET);
    return true;
}

bool TluMemo::SelectionMatches(const QString &text, bool matchCase) const
{
    if (!hasSelectedText())
        return false;
    // The whole selection must equal the text, not just contain it.
    return selectedText().compare(text, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

int TluMemo::ReplaceAll(const QString &text, const QString &replacement, bool matchCase)
{
    // An empty needle would match without advancing, so it replaces nothing.
    if (text.isEmpty())
        return 0;
    const QByteArray needle = text.toUtf8();
    const QByteArray with = replacement.toUtf8();
    SendScintilla(SB::SCI_SETSEARCHFLAGS, matchCase ? SB::SCFIND_MATCHCASE : 0);
    int count = 0;
    long from = 0;
    beginUndoAction();
    for (;;) {
        SendScintilla(SB::SCI_SETTARGETSTART, from);
        // The end is read again on each pass, because each replacement changes the length.
        SendScintilla(SB::SCI_SETTARGETEND, SendScintilla(SB::SCI_GETLENGTH));
        const long found =
            SendScintilla(SB::SCI_SEARCHINTARGET, uintptr_t(needle.size()), needle.constData());
        if (found < 0)
            break;
        SendScintilla(SB::SCI_REPLACETARGET, uintptr_t(with.size()), with.constData());
        // The search resumes after the inserted text, so a replacement containing the needle is
        // not matched again. For example, replacing "a" with "aa" in "a" gives one replacement,
        // after which from is 2 and no match remains.
        from = found + with.size();
        ++count;
        SendScintilla(SB::SCI_GOTOPOS, from);
    }
    endUndoAction();
    return count;
}

bool TluMemo::JumpToLine(int line)
{
    // Line numbers here are 1-based; 0 or past the last line is refused.
    if (line < 1 || line > lines())
        return false;
    setCursorPosition(line - 1, 0);
    ensureLineVisible(line - 1);
    return true;
}

void TluMemo::ChangeSelectionCase(bool upper)
{
    if (!hasSelectedText())
        return;
    const long start = SendScintilla(SB::SCI_GETSELECTIONSTART);
    // The case change can change the byte length, so the reselection is measured on the changed
    // text in UTF-8 from the old start.
    const QString changed = upper ? selectedText().toUpper() : selectedText().toLower();
    replaceSelectedText(changed);
    SendScintilla(SB::SCI_SETSEL, start, start + long(changed.toUtf8().size()));
}

void TluMemo::IndentLines(bool forward)
{
    int lineFrom, indexFrom, lineTo, indexTo;
    if (hasSelectedText()) {
        getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        // A selection ending at a line start does not take in that line.
        if (indexTo == 0 && lineTo > lineFrom)
            --lineTo;
    } else {
        // Without a selection only the caret's line changes, in one undo step like the rest.
        getCursorPosition(&lineFrom, &indexFrom);
        lineTo = lineFrom;
    }
    beginUndoAction();
    for (int line = lineFrom; line <= lineTo; ++line) {
        if (forward)
            indent(line);
        else
            unindent(line);
    }
    endUndoAction();
}

void TluMemo::SelectWholeLines()
{
    // With nothing selected, the whole text is selected.
    if (!hasSelectedText()) {
        selectAll(true);
        return;
    }
    int lineFrom, indexFrom, lineTo, indexTo;
    getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    if (indexTo > 0 || lineTo == lineFrom) {
        if (lineTo + 1 < lines())
            setSelection(lineFrom, 0, lineTo + 1, 0);
        else
            setSelection(lineFrom, 0, lineTo, text(lineTo).size() > 0 ? lineLength(lineTo) : 0);
    } else {
        setSelection(lineFrom, 0, lineTo, 0);
    }
}

int TluMemo::tabCells(long pos) const
{
    auto *self = const_cast<TluMemo *>(this);
    // Gives the number of display columns the tab at pos spans, as the next position's column less
    // its own; 0 for a negative pos or a non-tab. For example, with tab width 4, a tab at column 1
    // spans 3 cells.
    if (pos < 0 || self->SendScintilla(SB::SCI_GETCHARAT, ulong(pos)) != '\t')
        return 0;
    return int(self->SendScintilla(SB::SCI_GETCOLUMN, ulong(pos + 1)) -
               self->SendScintilla(SB::SCI_GETCOLUMN, ulong(pos)));
}

// Inside a tab the editor's own caret is hidden and paintEvent draws one at the cell.
void TluMemo::setTabCell(long pos, int cell)
{
    // The caret style is saved only on entering a tab, so stepping between cells does not save the
    // hidden style over it.
    if (cell > 0 && m_tabCell == 0)
        m_caretStyle = SendScintilla(SB::SCI_GETCARETSTYLE);
    if (cell > 0) {
        // The real caret sits at the tab's start, with no selection.
        SendScintilla(SB::SCI_SETEMPTYSELECTION, ulong(pos));
        SendScintilla(SB::SCI_SETCARETSTYLE, SB::CARETSTYLE_INVISIBLE);
    } else if (m_tabCell > 0) {
        SendScintilla(SB::SCI_SETCARETSTYLE, ulong(m_caretStyle));
    }
    // A cell of 0 or less means the caret is outside any tab; m_tabPos is then -1.
    m_tabPos = cell > 0 ? pos : -1;
    m_tabCell = cell;
    viewport()->update();
}

void TluMemo::spreadTab()
{
    const long pos = m_tabPos;
    // Reads the tab's place before setTabCell clears it.
    const int cells = tabCells(pos);
    const int cell = m_tabCell;
    setTabCell(-1, 0);
    if (cells <= 0)
        return;
    SendScintilla(SB::SCI_BEGINUNDOACTION);
    SendScintilla(SB::SCI_SETTARGETRANGE, ulong(pos), long(pos + 1));
    // The tab becomes as many blanks as it spanned, and the caret goes to the cell's column. For
    // example, a tab of 4 cells with the caret at cell 2 gives four blanks with the caret at
    // pos+2; the key then acts there in the usual handler.
    const QByteArray blanks(cells, ' ');
    SendScintilla(SB::SCI_REPLACETARGET, long(blanks.size()), blanks.constData());
    SendScintilla(SB::SCI_ENDUNDOACTION);
    SendScintilla(SB::SCI_GOTOPOS, ulong(pos + cell));
}

// Left and right step through a tab one cell at a time; an edit inside it first turns it
// into blanks. True when the key was handled here.
bool TluMemo::moveInTab(QKeyEvent *event)
{
    // A modifier pressed alone must not leave the tab, or Shift+Right could never start from a
    // cell.
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
        return false; // a modifier on its way to a key
    default:
        break;
    }
    if (!m_inTab)
        return false;
    const long pos = position();
    // "Plain" means no selection and no modifier except the keypad one.
    const bool plain = !hasSelectedText() && !(event->modifiers() & ~Qt::KeypadModifier);
    if (plain && event->key() == Qt::Key_Right) {
        const int cells = tabCells(pos);
        // For example, in a tab of 4 cells Right goes to cells 1, 2 and 3, and the next Right
        // steps past the tab to pos+1. A tab of 1 cell moves as usual.
        if (cells > 1 && m_tabCell + 1 < cells) {
            setTabCell(pos, m_tabCell + 1);
            return true;
        }
        if (m_tabCell > 0) {
            setTabCell(-1, 0);
            SendScintilla(SB::SCI_GOTOPOS, ulong(pos + 1));
            return true;
        }
        return false;
    }
    if (plain && event->key() == Qt::Key_Left) {
        if (m_tabCell > 0) {
            // From cell 1 the caret leaves tab mode and stands at the tab's start.
            setTabCell(m_tabCell > 1 ? pos : -1, m_tabCell - 1);
            return true;
        }
        const long line = SendScintilla(SB::SCI_LINEFROMPOSITION, ulong(pos));
        // At a line start the character before the caret belongs to the previous line, so it is
        // not looked at.
        const int cells =
            pos > SendScintilla(SB::SCI_POSITIONFROMLINE, ulong(line)) ? tabCells(pos - 1) : 0;
        if (cells > 1) {
            // Stepping left onto a tab of several cells enters at its last cell.
            setTabCell(pos - 1, cells - 1);
            return true;
        }
        return false;
    }
    if (m_tabCell > 0) {
        const bool edit = (!event->text().isEmpty() && event->text().at(0).isPrint()) ||
                          event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete ||
                          event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
                          event->key() == Qt::Key_Tab;
        if (edit)
            spreadTab();
        else
            setTabCell(-1, 0); // other keys move on from the tab's place
    }
    return false;
}

void TluMemo::keyPressEvent(QKeyEvent *event)
{
    if (moveInTab(event)) {
        event->accept();
        return;
    }
    // Asks for code assist at the caret's pixel point in the viewport, which Scintilla reports.
    if (event->key() == Qt::Key_F6 && event->modifiers() == Qt::NoModifier) {
        const long pos = position();
        emit codeAssistRequested(QPoint(int(SendScintilla(SB::SCI_POINTXFROMPOSITION, 0, pos)),
                                        int(SendScintilla(SB::SCI_POINTYFROMPOSITION, 0, pos))));
        event->accept();
        return;
    }
    // Without "next line" the caret stops at the end of its line.
    if (!m_nextLine && event->key() == Qt::Key_Right && event->modifiers() == Qt::NoModifier) {
        const long pos = position();
        const long line = SendScintilla(SB::SCI_LINEFROMPOSITION, pos);
        // The check does not apply on the last line, where Right moves as usual.
        if (pos == SendScintilla(SB::SCI_GETLINEENDPOSITION, line) &&
            line + 1 < SendScintilla(SB::SCI_GETLINECOUNT)) {
            event->accept();
            return;
        }
    }
    QsciScintilla::keyPressEvent(event);
}

void TluMemo::mousePressEvent(QMouseEvent *event)
{
    CloseAssist();
    setTabCell(-1, 0);
    // Without "selection move" a press in the selection starts no drag: it only places the caret.
    if (!m_selMove && event->button() == Qt::LeftButton && hasSelectedText()) {
        // Mouse events come with the viewport's coordinates.
        const QPoint at = event->position().toPoint();
        // A point outside the text gives -1, which lies in no selection.
        const long pos = SendScintilla(SB::SCI_POSITIONFROMPOINTCLOSE, ulong(at.x()), long(at.y()));
        if (pos >= SendScintilla(SB::SCI_GETSELECTIONSTART) &&
            pos < SendScintilla(SB::SCI_GETSELECTIONEND))
            SendScintilla(SB::SCI_SETEMPTYSELECTION, ulong(pos));
    }
    QsciScintilla::mousePressEvent(event);
    // A click inside a tab puts the caret on the cell clicked.
    if (m_inTab && event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier &&
        !hasSelectedText()) {
        const long pos = position();
        const qreal x = event->position().x();
        const long cell =
            SendScintilla(SB::SCI_TEXTWIDTH, ulong(QsciScintillaBase::STYLE_DEFAULT), " ");
        // The click may leave the caret either before or after the tab it hit, so both places are
        // tried. The cell is the click's distance from the tab's left edge in blank widths,
        // rounded. For example, with the tab at x 100 and a blank width of 8, a click at 117 gives
        // cell 2. Cell 0, or a cell past the tab's last, places no tab caret.
        for (const long tab : {pos, pos - 1}) {
            const int cells = tabCells(tab);
            if (cells < 2 || cell <= 0)
                continue;
            const long x0 = SendScintilla(SB::SCI_POINTXFROMPOSITION, 0UL, tab);
            const int at = int(std::lround((x - x0) / qreal(cell)));
            if (at > 0 && at < cells) {
                setTabCell(tab, at);
                break;
            }
        }
    }
}

void TluMemo::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        CloseAssist();
    QsciScintilla::mouseReleaseEvent(event);
}

void TluMemo::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QsciScintilla::mouseDoubleClickEvent(event);
        return;
    }
    // A word here ends at the delimiters of code assist and at ".", not at the editor's own
    // word characters.
    const QPoint at = event->position().toPoint();
    const long pos = SendScintilla(SB::SCI_POSITIONFROMPOINT, ulong(at.x()), long(at.y()));
    SendScintilla(SB::SCI_GOTOPOS, pos);
    QString line;
    const int caret = caretIndexInLine(line);
    // The caret is -1 in virtual space; 0 keeps WordAtCaret in range, and the check below then
    // selects nothing.
    const WordSpan span = WordAtCaret(line, qMax(0, caret));
    if (caret >= 0 && span.end > span.start) {
        const long lineStart =
            SendScintilla(SB::SCI_POSITIONFROMLINE, SendScintilla(SB::SCI_LINEFROMPOSITION, pos));
        // The span is in UTF-16 units and is turned back into byte positions for Scintilla.
        const long from = lineStart + long(line.left(span.start).toUtf8().size());
        const long to = lineStart + long(line.left(span.end).toUtf8().size());
        SendScintilla(SB::SCI_SETSEL, from, to);
    }
    event->accept();
}

void TluMemo::inputMethodEvent(QInputMethodEvent *event)
{
    const bool recording = Macro && Macro->MacroState == TluMacroList::msRecording &&
                           Macro->Recorder && Macro->Recorder->parent() == this;
    if (!recording) {
        QsciScintilla::inputMethodEvent(event);
        return;
    }
    // A macro keeps what the input method commits; the composition shown on the way is put
    // in and taken out again without being recorded, so a replay does not type it.
    if (!event->commitString().isEmpty()) {
        QInputMethodEvent commit;
        // The commit goes in as its own event with its replacement range, so it is recorded.
        commit.setCommitString(event->commitString(), event->replacementStart(),
                               event->replacementLength());
        QsciScintilla::inputMethodEvent(&commit);
    }
    // An event with neither commit nor composition still passes, so an ended composition is
    // cleared.
    if (!event->preeditString().isEmpty() || event->commitString().isEmpty()) {
        QInputMethodEvent preedit(event->preeditString(), event->attributes());
        // Scintilla's macro notifications are off only around the composition.
        SendScintilla(SB::SCI_STOPRECORD);
        QsciScintilla::inputMethodEvent(&preedit);
        SendScintilla(SB::SCI_STARTRECORD);
    }
}

void TluMemo::resizeEvent(QResizeEvent *event)
{
    CloseAssist();
    QsciScintilla::resizeEvent(event);
    // The ruler follows the viewport's new width.
    placeRuler();
}

void TluMemo::wheelEvent(QWheelEvent *event)
{
    // One line per notch, the editor's long-standing feel; Ctrl+wheel (zoom), horizontal
    // wheels and a touchpad's partial steps keep the usual handling.
    const int notches = event->angleDelta().y() / QWheelEvent::DefaultDeltasPerStep;
    if (notches == 0 || event->angleDelta().x() != 0 ||
        (event->modifiers() & Qt::ControlModifier)) {
        QsciScintilla::wheelEvent(event);
        return;
    }
    SendScintilla(SCI_LINESCROLL, 0UL, long(-notches));
    event->accept();
}

void TluMemo::contextMenuEvent(QContextMenuEvent *event)
{
    if (g_sharedPopup) {
        // Focus moves here first, so this editor is the focused one while the shared menu runs.
        setFocus(Qt::PopupFocusReason);
        g_sharedPopup->exec(event->globalPos());
        event->accept();
        return;
    }
    QsciScintilla::contextMenuEvent(event);
}

void TluMemo::paintEvent(QPaintEvent *event)
{
    QsciScintilla::paintEvent(event);
    // The marks and the tab caret are painted over Scintilla's own drawing.
    paintMarks();
    if (m_tabCell > 0 && m_tabPos >= 0) {
        const long x = SendScintilla(SB::SCI_POINTXFROMPOSITION, 0UL, m_tabPos);
        const long y = SendScintilla(SB::SCI_POINTYFROMPOSITION, 0UL, m_tabPos);
        const long cell =
            SendScintilla(SB::SCI_TEXTWIDTH, ulong(QsciScintillaBase::STYLE_DEFAULT), " ");
        const int height = int(SendScintilla(SB::SCI_TEXTHEIGHT, 0UL));
        QPainter p(viewport());
        // The tab caret is a 2-pixel bar at the tab's x plus the cell number times a blank's
        // width.
        p.fillRect(QRect(int(x + cell * m_tabCell), int(y), 2, height),
                   palette().color(QPalette::Text));
    }
}

// Line-end marks, the end-of-text mark, full-width blanks and the caret-line underline,
// each only when its colour is not "none".
void TluMemo::paintMarks()
{
    // With no mark colour set, nothing is drawn and no painter is made.
    if (!m_crColor.isValid() && !m_eofColor.isValid() && !m_ulColor.isValid() &&
        !m_fullSpaceColor.isValid())
        return;
    QPainter p(viewport());
    const int lineHeight = int(SendScintilla(SB::SCI_TEXTHEIGHT, 0UL));
    const long first = SendScintilla(SB::SCI_GETFIRSTVISIBLELINE);
    // One more line covers a last line shown only in part.
    const long onScreen = SendScintilla(SB::SCI_LINESONSCREEN) + 1;
    const int lineCount = lines();
    const int charWidth = qMax(4, fontMetrics().horizontalAdvance(u'0'));
    int caretLine = 0, caretIndex = 0;
    getCursorPosition(&caretLine, &caretIndex);
    for (long v = first; v < first + onScreen; ++v) {
        // Visible lines are mapped to document lines, so lines hidden by folding are skipped.
        const long line = SendScintilla(SB::SCI_DOCLINEFROMVISIBLE, v);
        if (line >= lineCount)
            break;
        const long endPos = SendScintilla(SB::SCI_GETLINEENDPOSITION, line);
        const int x = int(SendScintilla(SB::SCI_POINTXFROMPOSITION, 0, endPos));
        const int y = int(SendScintilla(SB::SCI_POINTYFROMPOSITION, 0, endPos));
        const bool last = line == lineCount - 1;
        // The last line has no line end, so it gets the end-of-text mark instead.
        if (!last && m_crColor.isValid()) {
            // A small bent arrow: down, then left.
            p.setPen(QPen(m_crColor, 1));
            const int cx = x + charWidth / 2, top = y + lineHeight / 4,
                      bottom = y + lineHeight * 3 / 4;
            p.drawLine(cx, top, cx, bottom);
            p.drawLine(cx, bottom, cx - 3, bottom - 3);
            p.drawLine(cx, bottom, cx + 3, bottom - 3);
        }
        if (last && m_eofColor.isValid()) {
            p.setPen(m_eofColor);
            p.drawText(QRect(x + 2, y, charWidth * 6, lineHeight), Qt::AlignVCenter,
                       QStringLiteral("[EOF]"));
        }
        if (m_fullSpaceColor.isValid()) {
            const QString lineText = text(int(line));
            const long start = SendScintilla(SB::SCI_POSITIONFROMLINE, line);
            // U+3000 is the full-width blank. It takes 3 bytes in UTF-8, so pos+3 is the position
            // after it.
            qsizetype at = lineText.indexOf(QChar(0x3000));
            while (at >= 0) {
                const long pos = start + long(lineText.left(at).toUtf8().size());
                const int sx = int(SendScintilla(SB::SCI_POINTXFROMPOSITION, 0, pos));
                const int ex = int(SendScintilla(SB::SCI_POINTXFROMPOSITION, 0, pos + 3));
                p.setPen(m_fullSpaceColor);
                p.drawRect(sx + 1, y + 2, qMax(2, ex - sx - 3), lineHeight - 5);
                at = lineText.indexOf(QChar(0x3000), at + 1);
            }
        }
        if (line == caretLine && m_ulColor.isValid()) {
            p.setPen(m_ulColor);
            // The underline runs the full viewport width at the bottom of the caret's line.
            p.drawLine(0, y + lineHeight - 1, viewport()->width(), y + lineHeight - 1);
        }
    }
}

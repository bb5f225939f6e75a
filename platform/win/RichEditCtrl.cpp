// The rich edit ("RichEdit20A"): text in character runs of their own fonts and colours, links, pictures.
#include "RichEditCtrl.h"

#include "Font.h"
#include "GbkText.h"
#include "GdiHandles.h"
#include "SystemWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <map>

namespace {
// The layer's own message: a picture (QImage*) at the selection.
constexpr UINT EM_INSERTPICTURE = 0xBF00;
// The ids start above QTextFormat::UserProperty to stay clear of Qt's own. The values are part of
// the character format, so they are merged, split and read back together with fonts and colours.
constexpr int kLinkProperty = QTextFormat::UserProperty + 1;
constexpr int kProtectedProperty = QTextFormat::UserProperty + 2;
constexpr int kUnderlineProperty = QTextFormat::UserProperty + 3;  // underlined by a format, not as a link
// Used both ways: a height of 180 twips becomes 12 pixels, and 12 pixels are reported as 180
// twips.
constexpr int kTwipsPerPixel = 15;  // 1440 twips an inch at 96 pixels an inch

class CRichEditWindow;

// Hands the text view's mouse messages to the window first, as the system's control gets them.
class CMouseFilter : public QObject {
public:
    explicit CMouseFilter(CRichEditWindow* owner) : m_owner(owner) {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool m_passing = false;  // the window's default processing hands the event on

private:
    CRichEditWindow* m_owner;
};

// The window procedure of every rich edit: owns the text view; ends with its window.
class CRichEditWindow : public CSystemWindow {
public:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    QTextEdit* m_view = nullptr;
    CMouseFilter* m_filter = nullptr;
    QMouseEvent* m_pending = nullptr;  // the mouse event the window is handling

private:
    void OnCreate(const CREATESTRUCT* create);
    // The selection the messages work on; the view shows it once the messages in hand are done.
    QTextCursor Cursor() const { return m_selection; }
    void SetCursor(const QTextCursor& cursor);
    void ShowSelection();
    int Length() const;
    void SetSelection(LONG start, LONG end);
    void ReplaceSelection(const char* text);
    BOOL SetCharFormat(WPARAM which, const CHARFORMATA* format);
    QTextCharFormat Converted(const CHARFORMATA& format);
    DWORD GetCharFormat(WPARAM which, CHARFORMATA* format) const;
    BOOL SetParaFormat(const PARAFORMAT2* format);
    bool LinkAt(int position, CHARRANGE* range) const;
    LRESULT OnMouse(UINT message, WPARAM wParam, LPARAM lParam);
    void Scroll(int code);

    QTextCharFormat m_default;
    // A live cursor of the document: Qt moves it along when text before it is inserted or removed.
    QTextCursor m_selection;
    QTextCharFormat m_typing;  // set for an empty selection, at m_typingAt
    // With m_lastSize and m_lastConverted this is a cache of one entry; the size 0 at the start
    // matches no structure, so the first format is always converted.
    CHARFORMAT2A m_lastFormat{};
    size_t m_lastSize = 0;
    QTextCharFormat m_lastConverted;
    // -1 means no format is waiting, as cursor positions start at 0.
    int m_typingAt = -1;
    QTimer m_showSelection;  // coalesces showing the selection in the view
    // True while the code itself moves the view's cursor, so that the move is not taken for one by
    // the user.
    bool m_showing = false;
    DWORD m_eventMask = 0;
    DWORD m_langOptions = 0;
    bool m_autoUrl = false;
};

// Returning true keeps the event from the view. The window procedure gets a copy first, and
// OnMouse sends the original on to the view if the parent has not eaten the message.
bool CMouseFilter::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        // This is OnMouse sending the event on; giving it to the window once more would go round
        // in a loop.
        if (m_passing)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        QWidget* host = m_owner->GetWidget();
        if (!host || !m_owner->m_hWnd)
            return false;
        // The viewport's coordinates are kept for the host as they are, because the view has no
        // frame and is laid out from (0, 0) of the client area.
        QMouseEvent copy(mouse->type(), mouse->position(), mouse->scenePosition(), mouse->globalPosition(),
                         mouse->button(), mouse->buttons(), mouse->modifiers());
        // Set before sendEvent, which delivers at once: OnMouse takes the original from here while
        // this call still holds it.
        m_owner->m_pending = mouse;
        QCoreApplication::sendEvent(host, &copy);
        return true;
    }
    default:
        return false;
    }
}

// Qt counts the closing paragraph separator as a character: an empty document has a count of 1 and
// a length of 0, "abc" a count of 4 and a length of 3. The result is also the last valid cursor
// position.
int CRichEditWindow::Length() const
{
    return std::max(0, m_view->document()->characterCount() - 1);
}

// Runs on WM_CREATE. The handlers that work on m_view, m_filter or m_selection depend on this
// having run first.
void CRichEditWindow::OnCreate(const CREATESTRUCT* create)
{
    m_view = new QTextEdit(GetWidget());
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setAcceptRichText(false);
    // Without undo the document does not record the edits made through the messages.
    m_view->setUndoRedoEnabled(false);
    m_view->setReadOnly((create->style & ES_READONLY) != 0);
    // Set after setReadOnly, which picks interaction flags of its own. Text in a read-only control
    // can still be selected with mouse and keyboard.
    m_view->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                    ((create->style & ES_READONLY) ? Qt::NoTextInteraction : Qt::TextEditable));
    m_view->setVerticalScrollBarPolicy((create->style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->document()->setDocumentMargin(1);
    m_filter = new CMouseFilter(this);
    // The view owns the filter, so the two end together.
    m_filter->setParent(m_view);
    // A scroll area gets its mouse events at the viewport; a filter on m_view itself would not see
    // them.
    m_view->viewport()->installEventFilter(m_filter);
    // Without tracking, moves arrive only while a button is down, and the hand cursor and the
    // EN_LINK for WM_MOUSEMOVE would not come when the mouse just hovers.
    m_view->viewport()->setMouseTracking(true);
    // Focus given to the window's widget goes on to the view, which handles the keys.
    GetWidget()->setFocusProxy(m_view);
    LOGFONT logFont{};
    // A negative height is the character height in pixels: 12, the same size ReadFormat reports
    // for a format that has none.
    logFont.lfHeight = -12;
    CFont::FillLogFontFace(&logFont, "宋体");
    m_default.setFont(CFont::MakeQFont(logFont));
    m_default.setForeground(QColor(0, 0, 0));
    m_view->document()->setDefaultFont(m_default.font());
    m_view->setCurrentCharFormat(m_default);
    // A default-constructed cursor belongs to no document and ignores what is done with it, so it
    // is tied to this one before the first message uses it.
    m_selection = QTextCursor(m_view->document());
    m_showSelection.setSingleShot(true);
    // An interval of 0 fires once control is back in the event loop: a run of selections and
    // insertions made in one go moves the view's cursor once, at the end.
    m_showSelection.setInterval(0);
    // With m_view as the context, the connection goes when the view does.
    QObject::connect(&m_showSelection, &QTimer::timeout, m_view, [this] { ShowSelection(); });
    // A selection the user makes with the mouse or keys is the control's selection.
    QObject::connect(m_view, &QTextEdit::cursorPositionChanged, m_view, [this] {
        // While the view is being brought in line with m_selection there is nothing to copy back.
        if (!m_showing)
            m_selection = m_view->textCursor();
    });
    m_view->show();
}

// Makes a moved cursor the control's selection. Cursor() returns a copy, so moving that copy has
// no effect on the selection until it is passed here. The messages see the new selection at once,
// the view when the timer fires.
void CRichEditWindow::SetCursor(const QTextCursor& cursor)
{
    m_selection = cursor;
    if (!m_showSelection.isActive())
        m_showSelection.start();
}

void CRichEditWindow::ShowSelection()
{
    // Shown where the view stands: the messages scroll it themselves.
    QScrollBar* bar = m_view->verticalScrollBar();
    // setTextCursor scrolls the cursor into view, so the bar's position is kept and put back;
    // otherwise the text would jump to wherever the last insertion was.
    const int at = bar->value();
    m_showing = true;
    m_view->setTextCursor(m_selection);
    m_showing = false;
    bar->setValue(at);
}

// Selects the characters from start up to, but not including, end, with both cut to the text. With
// a length of 10, (3, -1) selects 3 to 10 and (5, 50) selects 5 to 10. A negative start drops the
// selection and puts the caret at the end, whatever end is.
void CRichEditWindow::SetSelection(LONG start, LONG end)
{
    QTextCursor cursor = Cursor();
    const int length = Length();
    if (start < 0) {
        cursor.movePosition(QTextCursor::End);
    } else {
        const int from = std::min<long>(start, length);
        const int to = end < 0 ? length : std::min<long>(end, length);
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
    }
    SetCursor(cursor);
}

// Replaces the selection with GBK text and leaves the caret behind it; an empty text just deletes.
// The format is read before the old text goes. charFormat() is that of the character before the
// cursor, so for a selection set from 3 to 8 the new text looks like character 7.
void CRichEditWindow::ReplaceSelection(const char* text)
{
    QTextCursor cursor = Cursor();
    // What is typed at the caret takes the format of the character before it, or the default.
    QTextCharFormat format = cursor.hasSelection() || cursor.position() > 0 ? cursor.charFormat() : m_default;
    if (cursor.position() == 0 && !cursor.hasSelection())
        format = m_default;
    // A link does not run on into what follows it; pictures do not lend their format.
    if (format.property(kLinkProperty).toBool() && !format.property(kUnderlineProperty).toBool())
        format.setFontUnderline(false);
    // Cleared before m_typing is merged below: text inserted after a link is plain, but a CFE_LINK
    // set on the empty selection still makes the insertion a link.
    format.clearProperty(kLinkProperty);
    if (format.isImageFormat())
        format = m_default;
    // The waiting format counts only if the caret is still where SetCharFormat found it.
    if (!cursor.hasSelection() && m_typingAt == cursor.position())
        format.merge(m_typing);
    // Used up by this insertion. What is inserted next takes its format from the character before
    // it again.
    m_typingAt = -1;
    // The removal and the insertions reach the layout as one change.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    QString plain = FromGbk(text);
    // A "\r\n" pair has to be one paragraph break; left alone, the loop would break at both
    // characters.
    plain.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    int from = 0;
    // Runs one step past the last character to insert the piece after the last break. "a\r\nb"
    // gives "a", a new block, "b"; "a\r" ends with the caret in a new empty paragraph.
    for (int i = 0; i <= plain.size(); ++i) {
        if (i == plain.size() || plain[i] == u'\r' || plain[i] == u'\n') {
            if (i > from)
                cursor.insertText(plain.mid(from, i - from), format);
            // The new paragraph takes over the block format, so indents and spacing set by
            // SetParaFormat carry on.
            if (i < plain.size())
                cursor.insertBlock(cursor.blockFormat(), format);
            from = i + 1;
        }
    }
    cursor.endEditBlock();
    SetCursor(cursor);
}

namespace {
// The family that draws a face name (faces the system lacks are substituted), remembered.
QString FamilyOf(const char (&name)[32])
{
    // Grows by one entry per face name and lives as long as the program; it has no lock, as the
    // control belongs to the UI thread.
    static std::map<std::string, QString> families;
    // strnlen, because a name that fills all 32 bytes has no terminator.
    const std::string face(name, strnlen(name, sizeof(name)));
    auto found = families.find(face);
    if (found != families.end())
        return found->second;
    LOGFONT logFont{};
    // Just the family of this font is kept; the size of a run comes from CFM_SIZE.
    logFont.lfHeight = -12;
    CFont::FillLogFontFace(&logFont, face.c_str());
    return families[face] = CFont::MakeQFont(logFont).family();
}

// Writes the properties named in dwMask and leaves the others alone. Applied to an empty format,
// the result is a change that can be merged into existing text without disturbing what the mask
// does not mention.
void ApplyToFormat(const CHARFORMATA& in, QTextCharFormat* out)
{
    const DWORD mask = in.dwMask;
    const DWORD effects = in.dwEffects;
    if (mask & CFM_BOLD)
        out->setFontWeight((effects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    if (mask & CFM_ITALIC)
        out->setFontItalic((effects & CFE_ITALIC) != 0);
    if (mask & CFM_UNDERLINE) {
        out->setFontUnderline((effects & CFE_UNDERLINE) != 0);
        // Kept apart from the drawn underline, because a link is drawn underlined too. ReadFormat
        // and ReplaceSelection use it to tell the two apart.
        out->setProperty(kUnderlineProperty, (effects & CFE_UNDERLINE) != 0);
    }
    if (mask & CFM_STRIKEOUT)
        out->setFontStrikeOut((effects & CFE_STRIKEOUT) != 0);
    if (mask & CFM_PROTECTED)
        out->setProperty(kProtectedProperty, (effects & CFE_PROTECTED) != 0);
    // Has to come after the underline: with CFM_UNDERLINE | CFM_LINK and just CFE_LINK set, the
    // run is drawn underlined but is not marked as underlined by a format.
    if (mask & CFM_LINK) {
        out->setProperty(kLinkProperty, (effects & CFE_LINK) != 0);
        // A link shows underlined, as the system's control shows it.
        if (effects & CFE_LINK)
            out->setFontUnderline(true);
    }
    if (mask & CFM_COLOR) {
        if (effects & CFE_AUTOCOLOR)
            out->setForeground(QColor(0, 0, 0));
        else
            out->setForeground(QColor(ColorToRgb(in.crTextColor)));
    }
    // The division drops the fraction: 200 twips become 13 pixels, which read back as 195. A
    // height under 15 twips gives 1 pixel; zero or a negative height leaves the size as it is.
    if ((mask & CFM_SIZE) && in.yHeight > 0)
        out->setProperty(QTextFormat::FontPixelSize, std::max(1, static_cast<int>(in.yHeight / kTwipsPerPixel)));
    // An empty name leaves the font family as it is.
    if ((mask & CFM_FACE) && in.szFaceName[0])
        out->setFontFamilies(QStringList{FamilyOf(in.szFaceName)});
    // cbSize tells which structure the caller passed. The fields from wWeight on exist only in the
    // larger one, so they are not touched for a plain CHARFORMAT.
    if (in.cbSize >= sizeof(CHARFORMAT2A)) {
        const auto& in2 = static_cast<const CHARFORMAT2A&>(in);
        if (mask & CFM_BACKCOLOR) {
            if (effects & CFE_AUTOBACKCOLOR)
                out->clearBackground();
            else
                out->setBackground(QColor(ColorToRgb(in2.crBackColor)));
        }
        // Comes after CFM_BOLD and so wins when both are in the mask. There are just two weights:
        // 700 and above is bold, 600 is normal; 0 changes nothing.
        if ((mask & CFM_WEIGHT) && in2.wWeight)
            out->setFontWeight(static_cast<int>(in2.wWeight) >= 700 ? QFont::Bold : QFont::Normal);
    }
}

// The way back from a Qt format to the structure. The mask is the same fixed set whatever the
// format holds, and the fields that only CHARFORMAT2A has stay as the caller left them.
void ReadFormat(const QTextCharFormat& from, CHARFORMATA* out)
{
    const UINT size = out->cbSize;
    out->dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK | CFM_COLOR |
        CFM_SIZE | CFM_FACE;
    out->dwEffects = 0;
    if (from.fontWeight() >= QFont::Bold)
        out->dwEffects |= CFE_BOLD;
    if (from.fontItalic())
        out->dwEffects |= CFE_ITALIC;
    // Read from the own property, not from the font, so that a link's underline is not reported as
    // CFE_UNDERLINE.
    if (from.property(kUnderlineProperty).toBool())
        out->dwEffects |= CFE_UNDERLINE;
    if (from.fontStrikeOut())
        out->dwEffects |= CFE_STRIKEOUT;
    if (from.property(kProtectedProperty).toBool())
        out->dwEffects |= CFE_PROTECTED;
    if (from.property(kLinkProperty).toBool())
        out->dwEffects |= CFE_LINK;
    out->crTextColor = RgbToColor(from.foreground().color().rgb());
    const int pixels = from.hasProperty(QTextFormat::FontPixelSize) ? from.intProperty(QTextFormat::FontPixelSize) : 12;
    out->yHeight = pixels * kTwipsPerPixel;
    // This is the family that draws the text, which can differ from the face name that was set,
    // since FamilyOf substitutes.
    const std::string face = ToGbk(from.fontFamilies().toStringList().value(0));
    std::memset(out->szFaceName, 0, sizeof(out->szFaceName));
    // At most 31 bytes are copied, so the last byte stays the terminator.
    std::memcpy(out->szFaceName, face.data(), std::min(face.size(), sizeof(out->szFaceName) - 1));
    out->cbSize = size;
}
}  // namespace

QTextCharFormat CRichEditWindow::Converted(const CHARFORMATA& format)
{
    // Histories set the same few formats over and over: the last one is kept converted.
    const size_t size = std::min<size_t>(
        format.cbSize >= sizeof(CHARFORMAT2A) ? sizeof(CHARFORMAT2A) : sizeof(CHARFORMATA), sizeof(m_lastFormat));
    // Compared as raw bytes, with the fields outside the mask and the padding. A difference there
    // merely costs a new conversion; it cannot return a wrong format.
    if (m_lastSize == size && std::memcmp(&m_lastFormat, &format, size) == 0)
        return m_lastConverted;
    m_lastConverted = QTextCharFormat();
    ApplyToFormat(format, &m_lastConverted);
    std::memcpy(&m_lastFormat, &format, size);
    m_lastSize = size;
    return m_lastConverted;
}

// Picks its target from the flags: SCF_ALL changes the whole text, SCF_SELECTION the selection or
// what is inserted at the caret next, and neither of them the default format. SCF_ALL wins if both
// are set.
BOOL CRichEditWindow::SetCharFormat(WPARAM which, const CHARFORMATA* format)
{
    if (!format)
        return FALSE;
    if (which & SCF_ALL) {
        QTextCursor all(m_view->document());
        all.select(QTextCursor::Document);
        QTextCharFormat change;
        ApplyToFormat(*format, &change);
        all.mergeCharFormat(change);
        return TRUE;
    }
    if (which & SCF_SELECTION) {
        QTextCursor cursor = Cursor();
        const QTextCharFormat change = Converted(*format);
        if (cursor.hasSelection()) {
            // Merging keeps what the change does not mention: colouring a bold word leaves it
            // bold.
            cursor.mergeCharFormat(change);
        } else {
            // An empty selection: the format of what is inserted there next.
            if (m_typingAt != cursor.position())
                m_typing = QTextCharFormat();
            // Changes made at the same caret add up: bold and then red gives bold red. Once the
            // caret has moved, the earlier ones are dropped.
            m_typing.merge(change);
            m_typingAt = cursor.position();
        }
        return TRUE;
    }
    // Text already there keeps its look, as the runs carry formats of their own. The default
    // serves insertions at the start of the text and those after a picture.
    ApplyToFormat(*format, &m_default);
    if (Length() == 0)
        m_view->setCurrentCharFormat(m_default);
    return TRUE;
}

// Reads the format of the selection's first character alone; the mask returned does not tell
// whether the rest of the selection looks the same.
DWORD CRichEditWindow::GetCharFormat(WPARAM which, CHARFORMATA* format) const
{
    if (!format)
        return 0;
    if (which & SCF_SELECTION) {
        QTextCursor cursor = Cursor();
        // The format of the selection's first character (that of the caret when none).
        QTextCursor probe(m_view->document());
        // charFormat() looks at the character before the cursor, so a selection from 3 to 8 is
        // probed at 4 to read character 3.
        probe.setPosition(std::min(cursor.selectionStart() + (cursor.hasSelection() ? 1 : 0), Length()));
        QTextCharFormat shown = cursor.hasSelection() || cursor.position() > 0 ? probe.charFormat() : m_default;
        // A format set on the empty selection is reported before anything has been inserted with
        // it.
        if (!cursor.hasSelection() && m_typingAt == cursor.position())
            shown.merge(m_typing);
        ReadFormat(shown, format);
    } else {
        ReadFormat(m_default, format);
    }
    return format->dwMask;
}

// Merges the masked values into the paragraphs the selection touches, or the caret's paragraph
// when it is empty. Twips are divided as doubles, so 100 twips stay 6.67 pixels and are not
// rounded.
BOOL CRichEditWindow::SetParaFormat(const PARAFORMAT2* format)
{
    if (!format)
        return FALSE;
    QTextBlockFormat change;
    if (format->dwMask & PFM_STARTINDENT)
        change.setLeftMargin(format->dxStartIndent / static_cast<double>(kTwipsPerPixel));
    if (format->dwMask & PFM_RIGHTINDENT)
        change.setRightMargin(format->dxRightIndent / static_cast<double>(kTwipsPerPixel));
    if (format->dwMask & PFM_SPACEBEFORE)
        change.setTopMargin(format->dySpaceBefore / static_cast<double>(kTwipsPerPixel));
    if (format->dwMask & PFM_SPACEAFTER)
        change.setBottomMargin(format->dySpaceAfter / static_cast<double>(kTwipsPerPixel));
    if (format->dwMask & PFM_LINESPACING) {
        const double pixels = format->dyLineSpacing / static_cast<double>(kTwipsPerPixel);
        // Rules 1 and 2 are one and a half and double spacing and ignore dyLineSpacing; 3 takes it
        // as the least height of a line, 4 as the exact one.
        switch (format->bLineSpacingRule) {
        case 1:
            change.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
            break;
        case 2:
            change.setLineHeight(200, QTextBlockFormat::ProportionalHeight);
            break;
        case 3:
            change.setLineHeight(pixels, QTextBlockFormat::MinimumHeight);
            break;
        case 4:
            change.setLineHeight(pixels, QTextBlockFormat::FixedHeight);
            break;
        case 5:
            // Here dyLineSpacing counts twentieths of a line, not twips: 20 gives 100 percent, 30
            // gives 150.
            change.setLineHeight(format->dyLineSpacing * 5, QTextBlockFormat::ProportionalHeight);
            break;
        default:
            change.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
            break;
        }
    }
    QTextCursor cursor = Cursor();
    cursor.mergeBlockFormat(change);
    return TRUE;
}

// Finds the link around a character by walking both ways from it. With characters 4 to 7 linked,
// position 5 gives the range 4 to 8, the end not included. Two links with nothing between them
// count as one run.
bool CRichEditWindow::LinkAt(int position, CHARRANGE* range) const
{
    if (position < 0 || position >= Length())
        return false;
    // Probed at at + 1, since charFormat() reads the character before the cursor. A paragraph
    // break does not count as link text, so a link set across two paragraphs is found as two
    // ranges.
    auto isLink = [&](int at) {
        QTextCursor probe(m_view->document());
        probe.setPosition(at + 1);
        return probe.charFormat().property(kLinkProperty).toBool() &&
            m_view->document()->characterAt(at) != QChar::ParagraphSeparator;
    };
    if (!isLink(position))
        return false;
    int first = position, last = position + 1;
    while (first > 0 && isLink(first - 1))
        --first;
    while (last < Length() && isLink(last))
        ++last;
    *range = CHARRANGE{first, last};
    return true;
}

// Offers the mouse message to the parent as EN_LINK when it is over a link, then lets the view act
// on the original event, which does the selecting.
LRESULT CRichEditWindow::OnMouse(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Taken and cleared at once: a mouse message that did not come from the view has no event to
    // send on.
    QMouseEvent* event = std::exchange(m_pending, nullptr);
    // The parent may do anything in answer to EN_LINK, even end this window; the event goes on to
    // the view only if the window still has this handle.
    const HWND self = m_hWnd;
    if (m_eventMask & ENM_LINK) {
        const QPoint at(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        // The layout works in document coordinates, so the scroll position is added: y 20 with the
        // bar at 300 is 320. ExactHit gives -1 away from the text, so the blank space beside a
        // link is not part of it.
        const int position = m_view->document()->documentLayout()->hitTest(
            at + QPoint(m_view->horizontalScrollBar()->value(), m_view->verticalScrollBar()->value()), Qt::ExactHit);
        CHARRANGE range{};
        if (position >= 0 && LinkAt(position, &range)) {
            m_view->viewport()->setCursor(Qt::PointingHandCursor);
            // Lives on the stack: the parent may use it only while it handles the message.
            ENLINK link{{m_hWnd, static_cast<uintptr_t>(GetDlgCtrlID()), EN_LINK}, message, wParam, lParam, range};
            CWnd* parent = GetParent();
            if (parent &&
                parent->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&link)))
                return 0;
        } else {
            m_view->viewport()->setCursor(Qt::IBeamCursor);
        }
    }
    if (event && m_hWnd == self) {
        // Lets the filter pass this event; it has to be reset right after, or later events would
        // miss the window.
        m_filter->m_passing = true;
        QCoreApplication::sendEvent(m_view->viewport(), event);
        m_filter->m_passing = false;
    }
    return 0;
}

// Works on the view's bar, which holds the scroll position whether it is shown or not. Codes not
// listed here, such as those for dragging the thumb, do nothing.
void CRichEditWindow::Scroll(int code)
{
    QScrollBar* bar = m_view->verticalScrollBar();
    switch (code) {
    case SB_LINEUP:
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case SB_LINEDOWN:
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case SB_PAGEUP:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    case SB_PAGEDOWN:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case SB_TOP:
        bar->setValue(bar->minimum());
        break;
    case SB_BOTTOM:
        bar->setValue(bar->maximum());
        break;
    default:
        break;
    }
}

// The control's behaviour as messages: CRichEditCtrl's methods are thin senders of these. What is
// not handled here goes to CWnd.
LRESULT CRichEditWindow::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        OnCreate(reinterpret_cast<const CREATESTRUCT*>(lParam));
        return 0;
    case WM_SIZE: {
        CRect client;
        GetClientRect(&client);
        m_view->setGeometry(0, 0, client.Width(), client.Height());
        return 0;
    }
    case WM_ERASEBKGND:
    case WM_PAINT:
        if (message == WM_PAINT) {
            CWnd::DefWindowProc(message, wParam, lParam);
            return 0;
        }
        // The background counts as erased, since the view covers the client area and paints its
        // own.
        return TRUE;
    case WM_SETTEXT:
        // Clearing puts the document's cursors at 0, so the insertion below starts from the
        // default format.
        m_view->clear();
        m_view->setCurrentCharFormat(m_default);
        if (lParam)
            ReplaceSelection(reinterpret_cast<const char*>(lParam));
        return TRUE;
    case WM_GETTEXTLENGTH:
        // Counted in GBK bytes, unlike the selection messages, which count characters: one Chinese
        // character and "a" are 3 here and 2 there.
        return static_cast<LRESULT>(ToGbk(m_view->document()->toPlainText()).size());
    case WM_GETTEXT: {
        // One character is swapped for one, so the size stays what WM_GETTEXTLENGTH reports.
        std::string text = ToGbk(m_view->document()->toPlainText().replace(u'\n', u'\r'));
        if (wParam == 0 || !lParam)
            return 0;
        // wParam is the size of the buffer with the terminator: 10 leaves room for 9 bytes of
        // text.
        const size_t n = std::min<size_t>(text.size(), wParam - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case EM_SETSEL:
        SetSelection(static_cast<long>(static_cast<intptr_t>(wParam)), static_cast<long>(lParam));
        return 0;
    case EM_EXSETSEL:
        if (const auto* range = reinterpret_cast<const CHARRANGE*>(lParam))
            SetSelection(range->cpMin, range->cpMax);
        // Answers with the end after it was cut to the text; without a range the selection stays
        // as it is.
        return Cursor().selectionEnd();
    case EM_GETSEL: {
        QTextCursor cursor = Cursor();
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(cursor.selectionStart());
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(cursor.selectionEnd());
        // The packed answer has 16 bits for each end, so positions above 65535 come whole only
        // through the two pointers.
        return MAKELPARAM(cursor.selectionStart(), cursor.selectionEnd());
    }
    case EM_EXGETSEL:
        if (auto* range = reinterpret_cast<CHARRANGE*>(lParam))
            *range = CHARRANGE{Cursor().selectionStart(), Cursor().selectionEnd()};
        return 0;
    case EM_REPLACESEL:
        // No text is the same as an empty one: the selection is deleted.
        ReplaceSelection(lParam ? reinterpret_cast<const char*>(lParam) : "");
        return 0;
    case EM_GETTEXTRANGE: {
        auto* range = reinterpret_cast<TEXTRANGEA*>(lParam);
        if (!range || !range->lpstrText)
            return 0;
        const int last = range->chrg.cpMax < 0 ? Length() : std::min<int>(range->chrg.cpMax, Length());
        // A start beyond the end is pulled back to it, which gives an empty text.
        const int first = std::clamp<int>(range->chrg.cpMin, 0, last);
        QTextCursor cursor(m_view->document());
        cursor.setPosition(first);
        cursor.setPosition(last, QTextCursor::KeepAnchor);
        // Qt marks breaks between paragraphs with U+2029 and pictures with U+FFFC. They become
        // "\r" and a space, one character each, so offsets in the text still match positions.
        QString part = cursor.selectedText();
        part.replace(QChar::ParagraphSeparator, u'\r');
        part.replace(QChar::ObjectReplacementCharacter, u' ');
        const std::string text = ToGbk(part);
        // The message carries no buffer size: the caller has to provide room for the GBK bytes and
        // the terminator.
        std::memcpy(range->lpstrText, text.c_str(), text.size() + 1);
        return static_cast<LRESULT>(text.size());
    }
    case EM_SETCHARFORMAT:
        return SetCharFormat(wParam, reinterpret_cast<const CHARFORMATA*>(lParam));
    case EM_GETCHARFORMAT:
        return GetCharFormat(wParam, reinterpret_cast<CHARFORMATA*>(lParam));
    case EM_SETPARAFORMAT:
        return SetParaFormat(reinterpret_cast<const PARAFORMAT2*>(lParam));
    case EM_SETBKGNDCOLOR: {
        QPalette palette = m_view->palette();
        const COLORREF old = RgbToColor(palette.color(QPalette::Base).rgb());
        // A non-zero wParam asks for the system colour, here white, and lParam is then ignored.
        palette.setColor(QPalette::Base,
                         wParam ? QColor(255, 255, 255) : QColor(ColorToRgb(static_cast<COLORREF>(lParam))));
        m_view->setPalette(palette);
        return old;
    }
    case EM_SETEVENTMASK:
        return std::exchange(m_eventMask, static_cast<DWORD>(lParam));
    case EM_GETEVENTMASK:
        return m_eventMask;
    case EM_AUTOURLDETECT:
        m_autoUrl = wParam != 0;
        return 0;
    case EM_SETLANGOPTIONS:
        m_langOptions = static_cast<DWORD>(lParam);
        return TRUE;
    case EM_GETLANGOPTIONS:
        return m_langOptions;
    case EM_SETREADONLY:
        m_view->setReadOnly(wParam != 0);
        // Keeps the window's style in step with the view, for code that asks the style.
        ModifyStyle(wParam ? 0 : ES_READONLY, wParam ? ES_READONLY : 0);
        return TRUE;
    case EM_HIDESELECTION:
        return 0;
    case EM_SCROLLCARET:
        // ensureCursorVisible goes by the view's own cursor, so a selection still waiting for the
        // timer is shown first. The bar is not put back here, as scrolling is the purpose.
        m_showSelection.stop();
        m_showing = true;
        m_view->setTextCursor(m_selection);
        m_showing = false;
        m_view->ensureCursorVisible();
        return 0;
    case EM_POSFROMCHAR: {
        auto* point = reinterpret_cast<POINTL*>(wParam);
        if (!point)
            return 0;
        QTextCursor cursor(m_view->document());
        cursor.setPosition(std::clamp<int>(static_cast<int>(lParam), 0, Length()));
        // Relative to the viewport, so text scrolled off above the top has a negative y.
        const QRect rect = m_view->cursorRect(cursor);
        *point = POINTL{rect.left(), rect.top()};
        return 0;
    }
    case EM_CHARFROMPOS: {
        const auto* point = reinterpret_cast<const POINTL*>(lParam);
        return point ? m_view->cursorForPosition(QPoint(point->x, point->y)).position() : 0;
    }
    case EM_GETRECT:
        if (auto* rect = reinterpret_cast<RECT*>(lParam)) {
            // QRect's right() and bottom() are the last pixels inside, while a RECT ends one past
            // them: a width of 200 from 0 has right() 199, hence the + 1.
            const QRect area = m_view->viewport()->geometry();
            *rect = RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
        }
        return 0;
    // Counts lines as laid out, so the answer changes with the width: a paragraph wrapped into 3
    // lines and an empty one make 4.
    case EM_GETLINECOUNT: {
        int lines = 0;
        for (QTextBlock block = m_view->document()->begin(); block.isValid(); block = block.next())
            lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
        return lines;
    }
    case EM_LINEFROMCHAR:
        return m_view->document()->findBlock(static_cast<int>(wParam)).blockNumber();
    case EM_INSERTPICTURE: {
        const auto* image = reinterpret_cast<const QImage*>(lParam);
        if (!image || image->isNull())
            return FALSE;
        // Named by the image's data: the same picture inserted again reuses its one resource, so
        // a history that shows one icon per line does not keep a copy per line.
        const QString name = QStringLiteral("picture:%1").arg(image->cacheKey());
        // The document keeps its own, implicitly shared, copy, so the caller's image need not
        // outlive the message.
        m_view->document()->addResource(QTextDocument::ImageResource, QUrl(name), *image);
        QTextImageFormat format;
        format.setName(name);
        format.setWidth(image->width());
        format.setHeight(image->height());
        QTextCursor cursor = Cursor();
        // Replaces the selection, if there is one, with the single character that stands for the
        // picture.
        cursor.insertImage(format);
        SetCursor(cursor);
        return TRUE;
    }
    case WM_VSCROLL:
        Scroll(LOWORD(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE:
        return OnMouse(message, wParam, lParam);
    case WM_GETDLGCODE:
        // Tells a dialog to leave the arrow keys and characters to this control.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_HASSETSEL;
    default:
        break;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}
}  // namespace

HWND CreateRichEditWindow(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The text view draws its own bars.
    return CreateOwnWindow<CRichEditWindow>(0, "RichEdit20A", "", (style | WS_CHILD) & ~(WS_VSCROLL | WS_HSCROLL), rect,
                                            parent, id);
}

BOOL CRichEditCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return SubclassWindow(CreateRichEditWindow(style, rect, parent, id));
}

void CRichEditCtrl::SetSel(LONG start, LONG end)
{
    CHARRANGE range{start, end};
    SetSel(range);
}

void CRichEditCtrl::SetSel(CHARRANGE& range)
{
    SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

void CRichEditCtrl::GetSel(LONG& start, LONG& end) const
{
    CHARRANGE range{};
    SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    start = range.cpMin;
    end = range.cpMax;
}

// canUndo goes along as wParam, which the window does not read, as its document has undo switched
// off.
void CRichEditCtrl::ReplaceSel(const char* text, BOOL canUndo)
{
    SendMessage(EM_REPLACESEL, static_cast<WPARAM>(canUndo), reinterpret_cast<LPARAM>(text));
}

LONG CRichEditCtrl::GetTextLength() const
{
    // Characters, as the rich edit counts them (not GBK bytes): where the caret at the end is.
    CHARRANGE saved{};
    SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&saved));
    // A negative start puts the caret at the end, and its position is the length. The move is not
    // seen, because the saved selection is back before the view is updated.
    CHARRANGE end{-1, -1};
    SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
    CHARRANGE at{};
    SendMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&at));
    SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&saved));
    return at.cpMax;
}

// Reserves 4 bytes a character and one for the terminator: 2 to 5 takes 13. A negative last means
// the end of the text. The buffer is then cut to the bytes the window wrote, which drops the
// terminator.
std::string CRichEditCtrl::GetTextRange(LONG first, LONG last) const
{
    std::string buffer(
        static_cast<size_t>(std::max<LONG>(0, last < 0 ? GetTextLength() - first : last - first)) * 4 + 1, '\0');
    TEXTRANGEA range{{first, last}, buffer.data()};
    const auto n = static_cast<size_t>(SendMessage(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range)));
    buffer.resize(n);
    return buffer;
}

BOOL CRichEditCtrl::SetDefaultCharFormat(CHARFORMAT2& format)
{
    return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format)));
}

// The caller sets cbSize before this call; the colours behind the text and the weight are read
// only if it covers a CHARFORMAT2.
BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT2& format)
{
    return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
}

// cbSize must not claim more than a CHARFORMAT here, or the window would read past the end of the
// structure.
BOOL CRichEditCtrl::SetSelectionCharFormat(CHARFORMAT& format)
{
    return static_cast<BOOL>(SendMessage(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
}

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT2& format) const
{
    // Set here, so that the caller may pass a fresh structure.
    format.cbSize = sizeof(CHARFORMAT2);
    return static_cast<DWORD>(SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
}

DWORD CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& format) const
{
    format.cbSize = sizeof(CHARFORMAT);
    return static_cast<DWORD>(SendMessage(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format)));
}

DWORD CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT2& format) const
{
    format.cbSize = sizeof(CHARFORMAT2);
    return static_cast<DWORD>(SendMessage(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format)));
}

BOOL CRichEditCtrl::SetParaFormat(PARAFORMAT2& format)
{
    return static_cast<BOOL>(SendMessage(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&format)));
}

COLORREF CRichEditCtrl::SetBackgroundColor(BOOL useSystem, COLORREF color)
{
    return static_cast<COLORREF>(
        SendMessage(EM_SETBKGNDCOLOR, static_cast<WPARAM>(useSystem), static_cast<LPARAM>(color)));
}

// Replaces the whole mask and returns the old one; to add a bit, combine it with GetEventMask().
DWORD CRichEditCtrl::SetEventMask(DWORD mask)
{
    return static_cast<DWORD>(SendMessage(EM_SETEVENTMASK, 0, static_cast<LPARAM>(mask)));
}

DWORD CRichEditCtrl::GetEventMask() const
{
    return static_cast<DWORD>(SendMessage(EM_GETEVENTMASK));
}

BOOL CRichEditCtrl::SetReadOnly(BOOL readOnly)
{
    return static_cast<BOOL>(SendMessage(EM_SETREADONLY, static_cast<WPARAM>(readOnly)));
}

// The top left of the caret in front of the character, relative to the view. An index outside the
// text is moved to its nearest end.
CPoint CRichEditCtrl::GetCharPos(LONG index) const
{
    POINTL point{};
    SendMessage(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&point), index);
    return CPoint(point.x, point.y);
}

int CRichEditCtrl::CharFromPos(CPoint point) const
{
    POINTL at{point.x, point.y};
    return static_cast<int>(SendMessage(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&at)));
}

void CRichEditCtrl::GetRect(RECT* rect) const
{
    SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(rect));
}

int CRichEditCtrl::GetLineCount() const
{
    return static_cast<int>(SendMessage(EM_GETLINECOUNT));
}

// SendMessage returns after the picture is in, so passing the address of the caller's image is
// enough.
BOOL CRichEditCtrl::InsertImage(const QImage& image)
{
    return static_cast<BOOL>(SendMessage(EM_INSERTPICTURE, 0, reinterpret_cast<LPARAM>(&image)));
}

// Null while there is no window. The view belongs to the window, so the pointer is not to be kept
// beyond it.
QTextEdit* CRichEditCtrl::GetTextEdit() const
{
    QWidget* widget = GetWidget();
    return widget ? widget->findChild<QTextEdit*>() : nullptr;
}

/*
 * A text field that grows with its text, holds typing to a limit and shows a counter in its lower
 * right corner. Every change of text passes through onChanged, which trims, remembers the text in
 * m_last, refreshes the counter and emits edited for real edits. Its height comes from sizeHint,
 * so whatever may change the line count calls updateGeometry.
 */
#include "ui/lesson/lesson_note/note_text_field.h"

#include "ui/theme/app_typography.h"

#include <QAbstractTextDocumentLayout>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <cmath>

namespace {
constexpr int minimumLines = 3;
constexpr int counterRoom = 18;
// The theme's border and padding around the text.
constexpr int frameRoom = 20;
} // namespace

NoteTextField::NoteTextField(const QString &hint, int limit, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_limit(limit)
    , m_counter(new QLabel(this))
{
    setPlaceholderText(hint);
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Keeps the text out of the strip at the bottom where the counter lies.
    setViewportMargins(0, 0, 0, counterRoom);
    AppTypography::setRole(this, TextRole::body);
    m_counter->setObjectName(QStringLiteral("noteCounter"));
    m_counter->setAttribute(Qt::WA_TransparentForMouseEvents);
    AppTypography::setRole(m_counter, TextRole::fine, TextTone::mute);
    connect(this, &QPlainTextEdit::textChanged, this, &NoteTextField::onChanged);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateGeometry(); });
    updateCounter();
}

void NoteTextField::setTextQuietly(const QString &text)
{
    // setPlainText emits textChanged before it returns, so onChanged runs with the flag up: text
    // and counter are taken over, but nothing is trimmed or emitted.
    m_quiet = true;
    setPlainText(text);
    m_quiet = false;
}

void NoteTextField::onChanged()
{
    QString text = toPlainText();
    // Typing stops at the limit; a longer text from the server stays as it is.
    if (!m_quiet && text.size() > m_limit && text.size() > m_last.size()) {
        // With a limit of 10, pasting 5 after 8 gives 13 and an excess of 3, cut just before the
        // cursor. A loaded text of 14 may shrink but not grow: one more character makes 15 - 14 =
        // 1 to remove.
        const qsizetype excess = text.size() - std::max<qsizetype>(m_limit, m_last.size());
        QTextCursor cursor = textCursor();
        const int end = cursor.position();
        int start = int(std::max<qsizetype>(0, end - excess));
        // Never half of a surrogate pair.
        if (start > 0 && text.at(start).isLowSurrogate() && text.at(start - 1).isHighSurrogate())
            --start;
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        // Without this the removal would enter onChanged again; the text is read anew below
        // instead.
        const QSignalBlocker blocker(this);
        cursor.removeSelectedText();
        setTextCursor(cursor);
        text = toPlainText();
    }
    // Typing at the limit is trimmed back to the same text, and then edited isn't emitted.
    const bool changed = text != m_last;
    m_last = text;
    updateCounter();
    updateGeometry();
    if (changed && !m_quiet)
        Q_EMIT edited(text);
}

QString NoteTextField::counterText() const
{
    return QString::number(m_last.size()) + QLatin1Char('/') + QString::number(m_limit);
}

bool NoteTextField::counterWarns() const
{
    return warns(m_last.size(), m_limit);
}

void NoteTextField::updateCounter()
{
    m_counter->setText(counterText());
    AppTypography::setTone(m_counter, counterWarns() ? TextTone::danger : TextTone::mute);
    m_counter->adjustSize();
    m_counter->move(width() - m_counter->width() - 12, height() - m_counter->height() - 8);
}

// Counts lines as wrapped, taking a block without a layout as one. At a spacing of 20, five lines
// give 100 and a single one still gives 60.
int NoteTextField::contentHeight() const
{
    const QFontMetrics metrics(font());
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += block.layout() && block.layout()->lineCount() > 0 ? block.layout()->lineCount() : 1;
    return std::max(lines, minimumLines) * metrics.lineSpacing();
}

QSize NoteTextField::sizeHint() const
{
    const int height = contentHeight() + int(2 * document()->documentMargin()) + frameRoom + counterRoom;
    return QSize(240, height);
}

void NoteTextField::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // The counter is placed by hand, so it has to follow the new size; a new width can also wrap
    // the text differently and change the height needed.
    updateCounter();
    updateGeometry();
}
#include "moc_note_text_field.cpp"

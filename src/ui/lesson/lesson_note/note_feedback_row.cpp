/*
 * Builds one student's row from a feedback state and turns clicks and typing into signals. A
 * tapped star or phrase changes nothing here: the owner works out the result and brings it back
 * through setRating or setComment. The phrase chips follow the comment's focus, watched by an
 * event filter on the field. That focus has to survive a click on a chip, because the place for
 * the phrase is read from the field's cursor at that moment.
 */
#include "ui/lesson/lesson_note/note_feedback_row.h"

#include "ui/lesson/lesson_note/rating_star.h"
#include "core/l10n/app_localizations.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/theme/student_colors.h"
#include "ui/widgets/avatar_view.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/flow_layout.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The student's initial in the student's colour on a pale disc of it.
class InitialDisc : public QWidget {
public:
    InitialDisc(const QString &name, QRgb color, QWidget *parent)
        : QWidget(parent)
        , m_initial(AvatarView::initialOf(name))
        , m_color(QColor::fromRgba(color))
    {
        setObjectName(QStringLiteral("noteFeedbackAvatar"));
        setFixedSize(32, 32);
        setAccessibleName(m_initial);
    }
    QString initial() const { return m_initial; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A copy is thinned to 15 %, so m_color stays as given for the letter below.
        QColor pale = m_color;
        pale.setAlphaF(0.15f);
        p.setPen(Qt::NoPen);
        p.setBrush(pale);
        p.drawEllipse(rect());
        // The dark theme is told by the address of the palette, so of() has to return the very
        // object that dark() does.
        p.setPen(StudentColors::letterOnTint(m_color, &AppThemeColors::of(this) == &AppThemeColors::dark()));
        p.setFont(AppTypography::font(TextRole::labelStrong));
        p.drawText(rect(), Qt::AlignCenter, m_initial);
    }

private:
    QString m_initial;
    QColor m_color;
};

// Returns the fixed end of the selection, or the cursor position when nothing is selected. With
// characters 2 to 6 selected and the cursor at 6 the result is 2; selected backwards, with the
// cursor at 2, it is 6.
int selectionBaseOf(const QLineEdit *field)
{
    // The chips show only while the comment has the focus, so its cursor is the place.
    if (!field->hasSelectedText())
        return field->cursorPosition();
    const int start = field->selectionStart();
    const int end = field->selectionEnd();
    // The anchor is the end the cursor is not at.
    return field->cursorPosition() == start ? end : start;
}
} // namespace

NoteFeedbackRow::NoteFeedbackRow(const StudentFeedbackState &feedback, const QStringList &phrases,
                                 QWidget *parent)
    : QWidget(parent)
    , m_comment(new QLineEdit(this))
    , m_chips(new QWidget(this))
{
    setObjectName(QStringLiteral("noteFeedbackRow"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(new InitialDisc(feedback.name, feedback.argb(), this));
    auto *name = new ElidedLabel(QString(), this);
    name->setObjectName(QStringLiteral("noteFeedbackName"));
    name->setFullText(feedback.name);
    AppTypography::setRole(name, TextRole::label);
    top->addWidget(name, 1);
    for (int star = 1; star <= 5; ++star) {
        auto *button = new RatingStar(star, this);
        // The star's number is captured by value, since the loop variable is gone by the time of
        // the click.
        connect(button, &RatingStar::clicked, this, [this, star] { Q_EMIT starTapped(star); });
        top->addWidget(button);
        m_stars.append(button);
    }
    column->addLayout(top);

    m_comment->setObjectName(QStringLiteral("noteFeedbackComment"));
    m_comment->setPlaceholderText(L()->noteFeedbackHint());
    m_comment->setMaxLength(commentLimit);
    m_comment->setText(feedback.comment);
    AppTypography::setRole(m_comment, TextRole::bodySmall);
    m_comment->installEventFilter(this);
    // textEdited fires for the user's edits but not for setText, so setComment doesn't echo back
    // to the owner as an edit.
    connect(m_comment, &QLineEdit::textEdited, this, &NoteFeedbackRow::commentEdited);
    column->addWidget(m_comment);

    m_chips->setObjectName(QStringLiteral("noteFeedbackPhrases"));
    auto *flow = new FlowLayout(m_chips, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString &phrase : phrases) {
        auto *chip = new QPushButton(phrase, m_chips);
        chip->setObjectName(QStringLiteral("noteFeedbackPhrase"));
        AppTheme::setLook(chip, Look::chip);
        chip->setProperty("selected", true);
        chip->setProperty("compact", true);
        AppTypography::setRole(chip, TextRole::small);
        // The comment keeps the focus, so the chips stay while they are used.
        chip->setFocusPolicy(Qt::NoFocus);
        chip->setCursor(Qt::PointingHandCursor);
        // The place is worked out at the click, not when the chip is built, so it follows the
        // cursor.
        connect(chip, &QPushButton::clicked, this, [this, phrase] {
            Q_EMIT phraseTapped(phrase, selectionBaseOf(m_comment));
        });
    }
    m_chips->setVisible(false);
    column->addWidget(m_chips);
    setRating(feedback.rating);
}

// Lights the stars up to and including the rating: 3 lights 1, 2 and 3, and 0 lights none.
void NoteFeedbackRow::setRating(int rating)
{
    m_rating = rating;
    for (RatingStar *star : std::as_const(m_stars))
        star->setLit(star->number() <= rating);
}

// The order matters: setText cuts at the maximum length, so that is raised first, and it moves the
// cursor to the end, so the cursor is placed afterwards. A comment of 98 with a phrase of 6 gives
// a limit of 104; a later call with a short one brings back 100. Taking the focus also shows the
// chips, through eventFilter.
void NoteFeedbackRow::setComment(const QString &comment, int cursor)
{
    // A phrase may carry the comment past the typing limit; it is shown whole all the same.
    m_comment->setMaxLength(std::max(commentLimit, int(comment.size())));
    m_comment->setText(comment);
    m_comment->setCursorPosition(cursor);
    m_comment->setFocus();
}

bool NoteFeedbackRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_comment && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_chips->setVisible(event->type() == QEvent::FocusIn);
    // The event is only observed; the base class lets it go on to the field.
    return QWidget::eventFilter(watched, event);
}
#include "moc_note_feedback_row.cpp"

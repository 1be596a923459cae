/*
 * Builds the dialogs for deleting the account: the consequences with an acknowledgement box, a
 * final card with a typed keyword and a countdown, and a progress card. Small helpers make the
 * labels, badges and buttons they share. Both questions put their card in a ModalSheet, wire the
 * two buttons to finish() with false or true, and wait in cancelAccountAnswerOf(), so that
 * anything but an explicit yes becomes false. The progress card hands its sheet back instead,
 * because the caller has to close it.
 */
#include "ui/mine/cancel_account_dialogs.h"

#include "core/l10n/app_localizations.h"
#include "core/util/async_event.h"
#include "ui/dialog/dialog_card.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/theme/rich_text.h"
#include "ui/widgets/spinner.h"
#include "ui/widgets/svg_icon.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Not a constant because setCountdownTickMsForTesting() writes it. It is read anew for each
// countdown step, so a change applies from the next step scheduled, for every card in the process.
int cancelAccountTickMs = 1000;
constexpr int cancelAccountCardWidth = 340;
constexpr int cancelAccountCountdownSeconds = 5;

// The colour is taken by value, so the theme's own colour stays as it is. Alpha runs from 0 to 1:
// 0.08 gives a faint wash of the ink, 0.14 the slightly stronger badge circle.
QColor cancelAccountTint(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// The name is the bare file name, without folder or suffix. The picture is rendered for the
// parent's pixel ratio to stay sharp on dense screens, while the label keeps its size in logical
// pixels.
QLabel *cancelAccountIcon(const QString &name, const QColor &ink, int size, QWidget *parent)
{
    auto *icon = new QLabel(parent);
    icon->setPixmap(SvgIcon::pixmap(QStringLiteral(":/mine/images/") + name + QStringLiteral(".svg"),
                                    QSize(size, size), parent->devicePixelRatioF(), ink));
    icon->setFixedSize(size, size);
    return icon;
}

// An icon in a tinted circle, centred.
QWidget *cancelAccountBadge(const QString &name, const QColor &ink, QWidget *parent)
{
    auto *badge = new QLabel(parent);
    badge->setObjectName(QStringLiteral("cancelAccountBadge"));
    badge->setFixedSize(56, 56);
    badge->setAlignment(Qt::AlignCenter);
    // The radius is half of the 56 pixel side, which turns the square label into a circle; change
    // the two together. The selector uses the object name set above.
    badge->setStyleSheet(QStringLiteral("QLabel#cancelAccountBadge { background: %1; border-radius: 28px; }")
                             .arg(AppTheme::cssColor(cancelAccountTint(ink, 0.14))));
    badge->setPixmap(SvgIcon::pixmap(QStringLiteral(":/mine/images/") + name + QStringLiteral(".svg"), QSize(28, 28),
                                     parent->devicePixelRatioF(), ink));
    return badge;
}

QLabel *cancelAccountText(const QString &text, TextRole role, TextTone tone, QWidget *parent,
                          Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *label = new QLabel(text, parent);
    // Plain text keeps characters such as angle brackets in a translation from being read as
    // markup, and wrapping lets a longer translation grow downwards in the fixed-width card.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(align);
    AppTypography::setRole(label, role, tone);
    return label;
}

QPushButton *cancelAccountButton(const QString &name, const QString &text, Look look, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    AppTheme::setLook(button, look);
    AppTypography::setRole(button, TextRole::bodyStrong);
    return button;
}

QFrame *cancelAccountDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    AppTheme::setLook(line, Look::divider);
    line->setFixedHeight(1);
    return line;
}

// The acknowledgement: a tap anywhere on the row turns the box over.
class CancelAccountAckRow : public QFrame {
public:
    explicit CancelAccountAckRow(QWidget *parent)
        : QFrame(parent)
    {
        // The style sheet below selects by this name, so a rename has to be made in both places.
        setObjectName(QStringLiteral("cancelAccountAck"));
        setCursor(Qt::PointingHandCursor);
        const AppThemeColors &c = AppThemeColors::current();
        setStyleSheet(QStringLiteral("QFrame#cancelAccountAck { background: %1; border-radius: 10px; }")
                          .arg(AppTheme::cssColor(cancelAccountTint(c.danger, 0.08))));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(8);
        box = new QCheckBox(this);
        box->setObjectName(QStringLiteral("cancelAccountAckBox"));
        // The box has no text of its own, as the wording is a separate label beside it, so
        // assistive tools need the name set here.
        box->setAccessibleName(L()->settingCancelCheckbox());
        row->addWidget(box, 0, Qt::AlignTop);
        auto *text = cancelAccountText(L()->settingCancelCheckbox(), TextRole::bodySmall, TextTone::primary, this);
        // Lets a tap on the wording pass through to the row, which does the toggling.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(text, 1);
    }

    QCheckBox *box = nullptr;

protected:
    // Toggles on release and only if the pointer is still inside the row, so a press can be
    // abandoned by dragging away. A click on the box itself is handled by QCheckBox and does not
    // toggle it a second time here.
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (rect().contains(event->position().toPoint()))
            box->toggle();
        event->accept();
    }
};

// Equal stretch gives both buttons the same width whatever their texts. Both callers pass the way
// out on the left and the step towards deletion on the right.
void cancelAccountAddButtons(QVBoxLayout *outer, QPushButton *left, QPushButton *right)
{
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 4, 20, 20);
    buttons->setSpacing(10);
    buttons->addWidget(left, 1);
    buttons->addWidget(right, 1);
    outer->addLayout(buttons);
}

// Also false when the sheet goes away unclosed (its window closed).
QCoro::Task<bool> cancelAccountAnswerOf(ModalSheet *sheet)
{
    // Shared between this coroutine and both slots, so the result object lives as long as the last
    // of them needs it.
    auto answer = std::make_shared<AsyncResult<bool>>();
    // A sheet closed without a value counts as a refusal, the same as one closed with false.
    QObject::connect(sheet, &ModalSheet::closed, [answer](bool hasValue, const QVariant &value) {
        answer->set(hasValue && value.toBool());
    });
    // Emitted while the sheet is being destroyed, so the slot uses only the shared answer and
    // never the sheet. Without it the caller would wait forever on a sheet that vanished.
    QObject::connect(sheet, &QObject::destroyed, [answer] { answer->set(false); });
    co_return co_await answer->wait();
}

// The three dialogs all create their sheet here, so a change to the last argument alters how every
// one of them behaves.
ModalSheet *cancelAccountSheet(QWidget *anchor, DialogCard *card)
{
    return new ModalSheet(anchor, card, false);
}

// The keyword field and the countdown of the final dialog.
class CancelAccountFinalCard : public DialogCard {
public:
    CancelAccountFinalCard()
        : DialogCard(QStringLiteral("cancelAccountFinal"), cancelAccountCardWidth)
    {
        const auto t = L();
        const AppThemeColors &c = AppThemeColors::current();
        // The keyword is inserted into the description and then cut out of the finished sentence
        // again, so the text demanded by the field is the one the user can read between the
        // brackets.
        const QString description = t->settingCancelFinalDesc(t->settingCancelKeyword());
        m_keyword = CancelAccountDialogs::keywordFromDescription(description);

        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        auto *body = new QVBoxLayout;
        body->setContentsMargins(20, 18, 20, 12);
        body->setSpacing(12);

        auto *steps = new QHBoxLayout;
        steps->setSpacing(6);
        // Two filled dots stand for step 2 of 2, matching the text at the right end of the line.
        for (int dot = 0; dot < 2; ++dot) {
            auto *mark = new QLabel(this);
            mark->setFixedSize(8, 8);
            mark->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(AppTheme::cssColor(c.danger)));
            steps->addWidget(mark);
        }
        steps->addStretch(1);
        steps->addWidget(cancelAccountText(t->settingCancelStep(2, 2), TextRole::small, TextTone::sub, this));
        body->addLayout(steps);
        body->addWidget(cancelAccountBadge(QStringLiteral("delete"), c.danger, this), 0, Qt::AlignHCenter);
        auto *title = cancelAccountText(t->settingCancelFinalTitle(), TextRole::alertTitle, TextTone::primary, this,
                                        Qt::AlignCenter);
        title->setObjectName(QStringLiteral("cancelAccountFinalTitle"));
        body->addWidget(title);
        body->addWidget(cancelAccountText(description, TextRole::bodySmall, TextTone::sub, this, Qt::AlignCenter));

        auto *hint = new QHBoxLayout;
        hint->setSpacing(6);
        hint->addStretch(1);
        hint->addWidget(cancelAccountIcon(QStringLiteral("timer"), c.textSub, 16, this));
        auto *hintText = new QLabel(this);
        hintText->setObjectName(QStringLiteral("cancelAccountHint"));
        hintText->setTextFormat(Qt::RichText);
        // One label with three runs, so tone and weight can change within the line: the hint, its
        // stressed ending, then the keyword itself.
        hintText->setText(RichText::run(t->settingCancelFinalHint(), TextTone::sub)
                          + RichText::run(t->settingCancelFinalHintSuffix(), TextTone::danger, QFont::DemiBold)
                          + RichText::run(QStringLiteral(" ") + m_keyword, TextTone::primary, QFont::DemiBold));
        AppTypography::setRole(hintText, TextRole::caption);
        hint->addWidget(hintText);
        hint->addStretch(1);
        body->addLayout(hint);

        m_field = new QLineEdit(this);
        m_field->setObjectName(QStringLiteral("cancelAccountKeyword"));
        m_field->setPlaceholderText(m_keyword);
        m_field->setMinimumHeight(44);
        AppTypography::setRole(m_field, TextRole::body);
        body->addWidget(m_field);
        body->addWidget(cancelAccountText(t->settingCancelFinalNote(), TextRole::small, TextTone::mute, this));
        outer->addLayout(body);

        giveUp = cancelAccountButton(QStringLiteral("cancelAccountGiveUp"), t->settingCancelGiveUp(),
                                     Look::alertPrimaryButton, this);
        // Created without a text because refresh() sets it, along with the enabled state, before
        // the constructor ends.
        confirm = cancelAccountButton(QStringLiteral("cancelAccountConfirm"), QString(), Look::alertPlainButton, this);
        cancelAccountAddButtons(outer, giveUp, confirm);
        // The default is the button that keeps the account, not the one that deletes it.
        giveUp->setDefault(true);

        connect(m_field, &QLineEdit::textChanged, this, [this] { refresh(); });
        // Needs the field and the confirm button to exist already. It puts the button into its
        // locked state before the first tick is scheduled.
        refresh();
        scheduleTick();
    }

    QPushButton *giveUp = nullptr;
    QPushButton *confirm = nullptr;

private:
    // The comparison is exact: letter case and surrounding spaces count.
    bool textMatches() const { return m_field->text() == m_keyword; }

    // Each step is a single shot that schedules the next one, bound to the card so that a
    // destroyed card gets no more ticks. From 5, the ticks leave 4, 3, 2, 1 and 0; the fifth
    // finishes the countdown and schedules nothing further.
    void scheduleTick()
    {
        QTimer::singleShot(cancelAccountTickMs, this, [this] {
            --m_remaining;
            if (m_remaining <= 0)
                m_countdownFinished = true;
            else
                scheduleTick();
            refresh();
        });
    }

    // Derives everything visible from the field's text and the countdown. It runs on every edit
    // and every tick, so the order in which the two conditions are met does not matter.
    void refresh()
    {
        const auto t = L();
        const AppThemeColors &c = AppThemeColors::current();
        confirm->setText(m_countdownFinished ? t->settingCancelConfirm() : t->settingCancelConfirmCountdown(m_remaining));
        // Both conditions are needed: a correct keyword after two seconds still waits, and editing
        // it after the countdown locks the button again.
        confirm->setEnabled(m_countdownFinished && textMatches());
        // An empty field stays neutral, so the user is not shown an error before typing; after
        // that a match gives the success colour and anything else the danger colour.
        const QColor outline = m_field->text().isEmpty() ? c.border : textMatches() ? c.success : c.danger;
        m_field->setProperty("outline", AppTheme::cssColor(outline));
        // Focused or not, the outline tells the state.
        m_field->setStyleSheet(QStringLiteral("QLineEdit, QLineEdit:focus { border: 1.5px solid %1; border-radius: 10px;"
                                              " padding: 0 12px; background: %2; color: %3; }")
                                   .arg(AppTheme::cssColor(outline), AppTheme::cssColor(c.surface2),
                                        AppTheme::cssColor(c.textPrimary)));
    }

    QString m_keyword;
    QLineEdit *m_field = nullptr;
    int m_remaining = cancelAccountCountdownSeconds;
    bool m_countdownFinished = false;
};
} // namespace

// For "Type 「DELETE」 now" the brackets are at 5 and 12, so six characters from position 6 are
// taken: "DELETE". No opening bracket gives an empty string.
QString CancelAccountDialogs::keywordFromDescription(const QString &description)
{
    const qsizetype open = description.lastIndexOf(u'「');
    if (open < 0)
        return QString();
    const qsizetype close = description.indexOf(u'」', open + 1);
    // With the closing bracket missing, the rest of the text after the opening one is the keyword.
    return close < 0 ? description.mid(open + 1) : description.mid(open + 1, close - open - 1);
}

void CancelAccountDialogs::setCountdownTickMsForTesting(int milliseconds)
{
    cancelAccountTickMs = milliseconds;
}

// The task starts at once, so the dialog is built and its buttons are wired during the call
// itself; only the answer is waited for.
QCoro::Task<bool> CancelAccountDialogs::askConsequences(QWidget *anchor)
{
    const auto t = L();
    const AppThemeColors &c = AppThemeColors::current();
    auto *card = new DialogCard(QStringLiteral("cancelAccountConsequences"), cancelAccountCardWidth);
    auto *outer = new QVBoxLayout(card);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *header = new QFrame(card);
    header->setObjectName(QStringLiteral("cancelAccountHeader"));
    header->setStyleSheet(QStringLiteral("QFrame#cancelAccountHeader { background: %1; border-top-left-radius: 20px;"
                                         " border-top-right-radius: 20px; }")
                              .arg(AppTheme::cssColor(cancelAccountTint(c.danger, 0.08))));
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(20, 22, 20, 16);
    headerLayout->setSpacing(8);
    headerLayout->addWidget(cancelAccountBadge(QStringLiteral("warning"), c.danger, header), 0, Qt::AlignHCenter);
    auto *title = cancelAccountText(t->settingCancelTitle(), TextRole::alertTitle, TextTone::primary, header, Qt::AlignCenter);
    title->setObjectName(QStringLiteral("cancelAccountTitle"));
    headerLayout->addWidget(title);
    // The phrase meant for emphasis is inserted like any other words, since the label shows plain
    // text.
    headerLayout->addWidget(cancelAccountText(t->settingCancelIrreversible(t->settingCancelIrreversibleBold()),
                                              TextRole::caption, TextTone::sub, header, Qt::AlignCenter));
    outer->addWidget(header);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(20, 14, 20, 12);
    body->setSpacing(10);
    body->addWidget(cancelAccountText(t->settingCancelConsequences(), TextRole::labelStrong, TextTone::primary, card));
    // Each pair is an icon's file name and its text, shown in this order.
    const QList<std::pair<QString, QString>> consequences{
        {QStringLiteral("person"), t->settingCancelDeleteStudents()},
        {QStringLiteral("calendar"), t->settingCancelDeleteLessons()},
        {QStringLiteral("credit_card"), t->settingCancelDeletePayments()}};
    for (qsizetype i = 0; i < consequences.size(); ++i) {
        // Dividers go between the rows only, so three consequences get two.
        if (i > 0)
            body->addWidget(cancelAccountDivider(card));
        auto *row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(cancelAccountIcon(consequences[i].first, c.textSub, 18, card));
        row->addWidget(cancelAccountText(consequences[i].second, TextRole::bodySmall, TextTone::primary, card), 1);
        body->addLayout(row);
    }
    auto *warning = new QHBoxLayout;
    warning->setSpacing(8);
    warning->addWidget(cancelAccountIcon(QStringLiteral("error_outline"), c.danger, 18, card), 0, Qt::AlignTop);
    warning->addWidget(cancelAccountText(t->settingCancelNoRecovery(), TextRole::captionStrong, TextTone::danger, card), 1);
    body->addSpacing(2);
    body->addLayout(warning);
    auto *ack = new CancelAccountAckRow(card);
    body->addWidget(ack);
    outer->addLayout(body);

    QPushButton *cancel = cancelAccountButton(
        QStringLiteral("cancelAccountCancel"),
        t->actionCancel() + QStringLiteral("（") + t->settingCancelRecommended() + QStringLiteral("）"),
        Look::alertPrimaryButton, card);
    QPushButton *go = cancelAccountButton(QStringLiteral("cancelAccountContinue"), t->settingCancelContinue(),
                                          Look::alertPlainButton, card);
    // Set by hand because the box starts unchecked and toggled() fires on changes only; from then
    // on the box drives the button in both directions.
    go->setEnabled(false);
    cancel->setDefault(true);
    cancelAccountAddButtons(outer, cancel, go);
    QObject::connect(ack->box, &QCheckBox::toggled, go, &QPushButton::setEnabled);

    ModalSheet *sheet = cancelAccountSheet(anchor, card);
    // The sheet is the context object, so the connection ends with it and the captured pointer is
    // not used afterwards.
    QObject::connect(cancel, &QPushButton::clicked, sheet, [sheet] { sheet->finish(false); });
    QObject::connect(go, &QPushButton::clicked, sheet, [sheet] { sheet->finish(true); });
    co_return co_await cancelAccountAnswerOf(sheet);
}

// The card decides when its confirm button can be clicked, so a click needs no further check here
// and simply means yes.
QCoro::Task<bool> CancelAccountDialogs::askFinalConfirmation(QWidget *anchor)
{
    auto *card = new CancelAccountFinalCard;
    ModalSheet *sheet = cancelAccountSheet(anchor, card);
    QObject::connect(card->giveUp, &QPushButton::clicked, sheet, [sheet] { sheet->finish(false); });
    QObject::connect(card->confirm, &QPushButton::clicked, sheet, [sheet] { sheet->finish(true); });
    co_return co_await cancelAccountAnswerOf(sheet);
}

// Returns right after building the sheet, without waiting. The card has no buttons, so the
// returned pointer is the caller's means of ending it.
ModalSheet *CancelAccountDialogs::showSubmitting(QWidget *anchor)
{
    const auto t = L();
    auto *card = new DialogCard(QStringLiteral("cancelAccountSubmitting"), 260);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 28, 24, 24);
    layout->setSpacing(12);
    auto *spinner = new Spinner(40, 4, card);
    spinner->setColor(AppThemeColors::current().danger);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    layout->addWidget(cancelAccountText(t->settingCancelSubmitting(), TextRole::bodyStrong, TextTone::primary, card,
                                        Qt::AlignCenter));
    layout->addWidget(cancelAccountText(t->settingCancelSubmitWait(), TextRole::caption, TextTone::sub, card,
                                        Qt::AlignCenter));
    return cancelAccountSheet(anchor, card);
}

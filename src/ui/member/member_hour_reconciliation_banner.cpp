/*
 * Warns on the student's page that the list's hours and the detail's hours differ, and corrects
 * them on request. refresh() derives everything visible from the page's current figures and the
 * running flag, so it has to be called again whenever either changes. A correction goes to the
 * service, then into the page (directly, or by reloading its detail), and finally out over the
 * event bus with the record's new figures. The page can close during any await, so it is checked
 * again after each one.
 */
#include "ui/member/member_hour_reconciliation_banner.h"

#include "core/bean/member/member_hour_update.h"
#include "core/eventbus/event_bus.h"
#include "core/eventbus/event_names.h"
#include "core/http/api_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/service/member_hour_reconciliation_api.h"
#include "core/util/hour_number.h"
#include "ui/member/member_action_glyphs.h"
#include "ui/member/member_detail_page.h"
#include "ui/member/member_hour_reconciliation_comparison.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/glyph_view.h"
#include "ui/widgets/sheet_parts.h"
#include "ui/widgets/spinner.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {
// A closed page may still exist for a while, so a live pointer alone is not enough.
bool memberBannerPageShown(const QPointer<MemberDetailPage> &page)
{
    return page && !page->isClosed();
}
} // namespace

MemberHourReconciliationBanner::MemberHourReconciliationBanner(MemberDetailPage *page, QWidget *parent)
    : QWidget(parent)
    , m_page(page)
{
    const auto texts = L();
    const AppThemeColors &colors = AppThemeColors::current();
    setObjectName(QStringLiteral("memberHourReconcileBanner"));
    // A QWidget subclass paints its style sheet's background and border only with this attribute
    // set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#memberHourReconcileBanner { background: %1; border: 1px solid %2; border-radius: 14px; }")
                      .arg(SheetParts::css(SheetParts::withAlpha(colors.warn, 0.12)),
                           SheetParts::css(SheetParts::withAlpha(colors.warn, 0.45))));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    row->addWidget(new GlyphView(&MemberActionGlyphs::syncProblem, colors.warn, 22, this), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    auto *title = new QLabel(texts->memberHourReconcileDetailTitle(), this);
    title->setObjectName(QStringLiteral("memberHourReconcileBannerTitle"));
    AppTypography::setRole(title, TextRole::bodyBold);
    column->addWidget(title);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("memberHourReconcileBannerMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    AppTypography::setRole(m_message, TextRole::caption, TextTone::sub);
    column->addWidget(m_message);
    m_comparison = new MemberHourReconciliationComparison(QString(), QString(), TextRole::captionStrong,
                                                          TextTone::primary, this);
    column->addWidget(m_comparison);

    m_button = new QPushButton(texts->memberHourReconcileCurrent(), this);
    m_button->setObjectName(QStringLiteral("memberHourReconcileCurrent"));
    m_button->setMinimumHeight(36);
    // Fixed while the button still has its text: refresh() empties the text during a correction,
    // and the button would otherwise shrink around the spinner.
    m_button->setMinimumWidth(m_button->sizeHint().width() + 24);
    m_button->setCursor(Qt::PointingHandCursor);
    AppTheme::setLook(m_button, Look::primaryButton);
    m_button->setStyleSheet(QStringLiteral("QPushButton:disabled { background: %1; color: %2; }")
                                .arg(SheetParts::css(SheetParts::withAlpha(colors.primary, 0.5)),
                                     SheetParts::css(AppTheme::onPrimary(AppTheme::isDark()))));
    m_spinner = new Spinner(18, 2, m_button);
    m_spinner->setColor(AppTheme::onPrimary(AppTheme::isDark()));
    m_spinner->hide();
    // A layout inside the button keeps the spinner centred at whatever size the button takes.
    auto *inside = new QHBoxLayout(m_button);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addWidget(m_spinner, 0, Qt::AlignCenter);
    connect(m_button, &QPushButton::clicked, this, [this] { reconcileCurrentMemberHours(); });
    column->addWidget(m_button, 0, Qt::AlignRight);
    row->addLayout(column, 1);
    // Has to come last, as it touches the message, comparison, button and spinner created above.
    refresh();
}

// Compares the record's pair of figures with the detail's pair. The loading and presence checks
// come first because the optionals are dereferenced below.
bool MemberHourReconciliationBanner::hasMismatch(const MemberDetailPage &page)
{
    if (page.isLoading() || !page.detailTotal() || !page.detailUsed())
        return false;
    const Member &member = page.member();
    return hasMemberHourSummaryMismatch(member.total, member.process, *page.detailTotal(), *page.detailUsed());
}

void MemberHourReconciliationBanner::refresh()
{
    const bool shown = hasMismatch(*m_page);
    setVisible(shown);
    if (shown) {
        const Member &member = m_page->member();
        const QString listHours = HourNumber::formatNumber(HourNumber::remaining(member.total, member.process));
        const QString recordHours =
            HourNumber::formatNumber(HourNumber::remaining(*m_page->detailTotal(), *m_page->detailUsed()));
        // Compared as written text, as the user sees it. 20 bought and 5 used against 25 bought
        // and 10 used leave 15 on both sides, so a sentence contrasting two numbers would make no
        // sense; the comparison label then shows its unchanged form.
        m_message->setVisible(listHours != recordHours);
        m_message->setText(L()->memberHourReconcileDetailMessage(listHours, recordHours));
        m_comparison->setFigures(listHours, recordHours);
    }
    m_button->setEnabled(!m_reconciling);
    m_button->setText(m_reconciling ? QString() : L()->memberHourReconcileCurrent());
    m_spinner->setVisible(m_reconciling);
}

QCoro::Task<void> MemberHourReconciliationBanner::reconcileCurrentMemberHours()
{
    // The second condition turns away a repeated call while a correction is running.
    if (!m_page->member().id || m_reconciling)
        co_return;
    // Banner and page are guarded separately, since the code after the awaits uses each of them by
    // itself.
    const QPointer<MemberHourReconciliationBanner> self(this);
    const QPointer<MemberDetailPage> page(m_page);
    QString memberId = *m_page->member().id;
    const auto texts = L();
    // Set before the first await, so the button is disabled and a second call returns before the
    // request has even been answered.
    m_reconciling = true;
    refresh();
    try {
        // This copy is moved into the request; memberId itself is needed again to find the reply's
        // item and to fill the event.
        QString sentId = memberId;
        const MemberHourReconciliationResult reply =
            co_await MemberHourReconciliationApi::reconcileMember(std::move(sentId));
        const std::optional<MemberHourReconciliationItem> item = reply.itemFor(memberId);
        if (memberBannerPageShown(page)) {
            if (!item) {
                // The server corrected nothing it could name: take its figures from the detail.
                const bool reloaded = co_await page->loadDetail(/*syncStudentCache=*/true);
                // Thrown only to reach the catch below, so that a failed reload and a failed
                // request end in the same message.
                if (!reloaded)
                    throw ApiException(-1, QStringLiteral("Failed to reload reconciled lesson hours"));
            } else {
                // Writes into the record and the detail's figures alike, after which the two agree
                // and the final refresh() hides the banner.
                page->applyHours(item->afterTotal, item->afterProcess);
            }
        }
        // Checked once more because loadDetail may have awaited in between.
        if (memberBannerPageShown(page)) {
            const Member &member = page->member();
            // Read from the record rather than the reply, because only the record holds the new
            // figures on both paths.
            const QList<MemberHourUpdate> updates{{memberId, member.total, member.process}};
            EventBus::bus().emit(Events::lessonMemberHoursUpdated, QVariant::fromValue(updates));
            if (LoadingOverlay *overlay = LoadingOverlay::find())
                overlay->showSuccess(texts->memberHourReconcileCurrentSuccess());
        }
    } catch (...) {
        if (memberBannerPageShown(page)) {
            if (LoadingOverlay *overlay = LoadingOverlay::find())
                overlay->showError(texts->memberHourReconcileFailed());
        }
    }
    // Placed after the try so that success and failure both release the button. self is tested
    // first, as the banner may have been deleted during an await.
    if (self && memberBannerPageShown(page)) {
        m_reconciling = false;
        refresh();
    }
}
#include "moc_member_hour_reconciliation_banner.cpp"

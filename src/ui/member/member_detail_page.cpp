/*
 * Builds and runs a student's page: a hero card with badges, a billing card with lesson hours, and
 * contact rows. Hours live in two places, the shared Member record and the page's own m_total and
 * m_used, which loadDetail fills from the service. The refresh methods only repaint from these
 * fields, so whoever changes a field calls them afterwards. Bus listeners bring in changes made
 * elsewhere, and the page sends its own deleteStudent event once a student is found to be gone.
 * Longer actions are coroutines that hold a QPointer, because the page may be destroyed while they
 * wait.
 */
#include "ui/member/member_detail_page.h"

#include "core/app/flavor.h"
#include "core/app/link_opener.h"
#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/bean/member/member_hour_update.h"
#include "core/bean/member/refresh_member.h"
#include "core/bean/member/student_event.h"
#include "core/eventbus/event_names.h"
#include "core/http/direct_client.h"
#include "core/http/unsettled_writes.h"
#include "core/http/write_records.h"
#include "core/http/page_request.h"
#include "core/http/request_client.h"
#include "core/util/tel_url.h"
#include "core/l10n/app_localizations.h"
#include "core/service/loading_overlay.h"
#include "core/util/hour_number.h"
#include "core/util/member_tag_utils.h"
#include "ui/dialog/app_dialog.h"
#include "ui/member/add_member_page.h"
#include "ui/member/member_hour_reconciliation_banner.h"
#include "ui/member/member_invite_button.h"
#include "ui/member/member_billing_switch.h"
#include "ui/member/member_detail_row.h"
#include "ui/member/member_glyphs.h"
#include "ui/routers/desktop_side_panel.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/theme/color_contrast.h"
#include "ui/theme/student_colors.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/avatar_view.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/sheet_parts.h"

#include <QBoxLayout>
#include <QFrame>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QUrl>

// The used share of the bought hours.
class MemberDetailHoursBar : public QWidget {
public:
    explicit MemberDetailHoursBar(QWidget *parent)
        : QWidget(parent)
    {
        setFixedHeight(6);
        setObjectName(QStringLiteral("memberDetailHoursBar"));
    }
    void setShare(double share)
    {
        // Overdrawn hours would give more than a full bar: 12 used of 10 is 1.2 and is held at
        // 1.0.
        m_share = std::clamp(share, 0.0, 1.0);
        update();
    }
    double share() const { return m_share; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &colors = AppThemeColors::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.surface2);
        painter.drawRoundedRect(rect(), 3, 3);
        // Without this a share of 0 would still go on to fill a rectangle of no width; only the
        // track is wanted.
        if (m_share <= 0)
            return;
        // A full bar means that nothing is left, so exactly 10 of 10 already turns to the danger
        // colour.
        painter.setBrush(m_share >= 1 ? colors.danger : colors.primary);
        painter.drawRoundedRect(QRectF(0, 0, width() * m_share, height()), 3, 3);
    }

private:
    double m_share = 0;
};

namespace {
// Whether the service still lists the student; none when the list could not be read.
QCoro::Task<std::optional<bool>> memberDetailIsListed(QString id)
{
    QString path = QStringLiteral("member/getMembersV2");
    const DirectClient::Reply reply = co_await DirectClient::post(std::move(path));
    // An unreadable list must not look like an empty one: callers take false as proof that the
    // student was deleted.
    if (!reply.ok() || !reply.data().isArray())
        co_return std::nullopt;
    for (const QJsonValue &entry : reply.data().toArray()) {
        const QJsonValue held = entry.toObject().value(u"id");
        // The id may arrive as text or as a number, so both are compared as text: 42 and "42" each
        // match the id "42".
        if ((held.isString() ? held.toString() : QString::number(held.toInteger())) == id)
            co_return true;
    }
    // A list that was read but is empty ends here too, and counts as not listed.
    co_return false;
}

// Mixes each channel as color * alpha + under * (1 - alpha) and returns an opaque colour. With
// alpha 0.16, a red of 1.0 over a red of 0.5 gives 0.16 + 0.42 = 0.58.
QColor memberDetailBlend(const QColor &color, double alpha, const QColor &under)
{
    return QColor::fromRgbF(float(color.redF() * alpha + under.redF() * (1 - alpha)),
                            float(color.greenF() * alpha + under.greenF() * (1 - alpha)),
                            float(color.blueF() * alpha + under.blueF() * (1 - alpha)));
}

// A state badge's colours: the state colour on a pale ground of it.
InkOnGround memberDetailStateColors(const QColor &ink)
{
    // In the light theme the ground stays translucent and the ink is used as it is.
    if (!AppTheme::isDark())
        return {SheetParts::withAlpha(ink, 0.16), ink};
    // Contrast can only be measured against the colour really seen, so the tint is first flattened
    // onto the surface colour and the ink is then fitted to that ground.
    const QColor ground = memberDetailBlend(ink, 0.16, AppThemeColors::current().surface);
    return {ground, ColorContrast::readable(ink, ground, StudentColors::minimumContrast)};
}

QLabel *memberDetailBadge(const QString &text, const InkOnGround &colors, QWidget *parent)
{
    auto *badge = new QLabel(text, parent);
    badge->setObjectName(QStringLiteral("memberDetailBadge"));
    // Tag labels come through here, and a label holding markup characters must show them as typed.
    badge->setTextFormat(Qt::PlainText);
    AppTypography::setRole(badge, TextRole::caption);
    badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 2px 8px;")
                             .arg(SheetParts::css(colors.ground), SheetParts::css(colors.ink)));
    return badge;
}

QWidget *memberDetailCard(QWidget *parent)
{
    auto *card = new QWidget(parent);
    AppTheme::setLook(card, Look::card);
    card->setAttribute(Qt::WA_StyledBackground);
    return card;
}

// Puts a number above its caption in the caller's layout. Only the number label is returned,
// because the caption stays fixed while refreshHours rewrites the number.
QLabel *memberDetailFigure(const QString &objectName, const QString &caption, QVBoxLayout *into, QWidget *parent)
{
    auto *figure = new QLabel(parent);
    figure->setObjectName(objectName);
    figure->setAlignment(Qt::AlignCenter);
    AppTypography::setRole(figure, TextRole::figureHeavy);
    auto *label = new QLabel(caption, parent);
    label->setAlignment(Qt::AlignCenter);
    AppTypography::setRole(label, TextRole::caption, TextTone::sub);
    into->addWidget(figure);
    into->addWidget(label);
    return figure;
}

// The task itself returns nothing, so the reply is handed back through the shared slot. The slot
// stays empty on failure, which is how loadDetail tells the two cases apart. The parameters are
// taken by value so that they live in the coroutine while it is suspended.
QCoro::Task<void> memberDetailFetch(QString memberId, std::shared_ptr<std::optional<QJsonObject>> into)
{
    RequestClient::PostOptions options;
    options.data = QJsonObject{{QStringLiteral("memberId"), memberId}};
    std::optional<QJsonObject> reply =
        co_await RequestClient::instance().post<QJsonObject>(QStringLiteral("member/getDetail"), std::move(options));
    // A reply without the student's detail cannot be read: no figures or binding from it.
    if (!reply)
        throw ApiException(-1, ApiException::unknownException());
    *into = std::move(reply);
}
} // namespace

// A null member is replaced by an empty record, so the rest of the page can use m_member without a
// null test. Such a record has no id, and the methods that talk to the service check for that.
MemberDetailPage::MemberDetailPage(SharedMember member, const Clock &clock, QWidget *parent)
    : Page(parent)
    , m_member(member ? std::move(member) : std::make_shared<Member>())
    , m_clock(clock)
{
    setObjectName(QStringLiteral("memberDetailPage"));
    AppTheme::setLook(this, Look::page);
    // A QWidget subclass draws no style sheet background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground);
    // Lets the page itself hold the keyboard focus, which open() gives it so that the keys for
    // going back reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    const auto texts = L();
    const AppThemeColors &colors = AppThemeColors::current();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new AppBar(texts->memberDetailTitle(), this);
    connect(bar, &AppBar::backRequested, this, &MemberDetailPage::leave);
    auto *edit = new QPushButton(texts->actionEdit(), bar);
    edit->setObjectName(QStringLiteral("memberDetailEdit"));
    edit->setToolTip(texts->actionEdit());
    AppTheme::setLook(edit, Look::textButton);
    // The task returned by the coroutine is dropped here. QCoro starts it at once and it runs on
    // without an owner, which is why these methods guard their own access to the page.
    connect(edit, &QPushButton::clicked, this, [this] { editMember(); });
    bar->addAction(edit);
    auto *remove = new QPushButton(texts->actionDelete(), bar);
    remove->setObjectName(QStringLiteral("memberDetailDelete"));
    remove->setToolTip(texts->actionDelete());
    AppTheme::setLook(remove, Look::dangerTextButton);
    connect(remove, &QPushButton::clicked, this, [this] { deleteMember(); });
    bar->addAction(remove);
    layout->addWidget(bar);

    QScrollArea *scroll = ScrollColumn::area(this);
    auto *host = new QWidget;
    QVBoxLayout *content = ScrollColumn::column(host, 720, QMargins(16, 14, 16, 24), 12);
    QWidget *column = content->parentWidget();

    QWidget *hero = memberDetailCard(column);
    hero->setObjectName(QStringLiteral("memberDetailHero"));
    auto *heroRow = new QHBoxLayout(hero);
    heroRow->setContentsMargins(16, 16, 16, 16);
    heroRow->setSpacing(14);
    m_avatar = new AvatarView(56, hero);
    m_avatar->setObjectName(QStringLiteral("memberDetailAvatar"));
    heroRow->addWidget(m_avatar, 0, Qt::AlignTop);
    auto *heroColumn = new QVBoxLayout;
    heroColumn->setSpacing(8);
    // Elided, so a long name leaves room for the invitation at the card's end.
    m_name = new ElidedLabel(QString(), hero);
    m_name->setObjectName(QStringLiteral("memberDetailName"));
    m_name->setTextFormat(Qt::PlainText);
    AppTypography::setRole(m_name, TextRole::nameTitle);
    heroColumn->addWidget(m_name);
    // The badges get a host of their own, so refreshHero can empty and refill them without
    // touching the name or the confirming line beside them.
    m_badgeHost = new QWidget(hero);
    m_badges = new FlowLayout(m_badgeHost, 6, 6);
    m_badges->setContentsMargins(0, 0, 0, 0);
    heroColumn->addWidget(m_badgeHost);
    // A change of this student whose answer was lost is still being found out about.
    m_confirming = new QLabel(L()->writeConfirming(), hero);
    m_confirming->setObjectName(QStringLiteral("memberDetailConfirming"));
    AppTypography::setRole(m_confirming, TextRole::caption, TextTone::warn);
    heroColumn->addWidget(m_confirming);
    // The id is read again on every run, and a record without one never shows the line.
    const auto showConfirming = [this] {
        m_confirming->setVisible(m_member->id
                                 && UnsettledWrites::instance().touches(QStringLiteral("member:") + *m_member->id));
    };
    // The signal only tells of later changes, so a write that was already unsettled when the page
    // opened needs this first run.
    showConfirming();
    connect(&UnsettledWrites::instance(), &UnsettledWrites::changed, m_confirming, showConfirming);
    heroRow->addLayout(heroColumn, 1);
    // Other flavors get no button, which is why loadDetail tests m_invite before using it.
    if (Flavor::isChina()) {
        m_invite = new MemberInviteButton(m_member, this, hero);
        // Shown once the binding is known: before, "邀请绑定" could be untrue.
        m_invite->hide();
        heroRow->addWidget(m_invite, 0, Qt::AlignTop);
    }
    content->addWidget(hero);

    m_hourBanner = new MemberHourReconciliationBanner(this, column);
    content->addWidget(m_hourBanner);

    QWidget *billing = memberDetailCard(column);
    billing->setObjectName(QStringLiteral("memberDetailBilling"));
    m_billingColumn = new QVBoxLayout(billing);
    m_billingColumn->setContentsMargins(16, 14, 16, 16);
    m_billingColumn->setSpacing(12);
    auto *billingTitle = new QLabel(texts->memberBillingMethod(), billing);
    AppTypography::setRole(billingTitle, TextRole::bodyBold);
    m_billingColumn->addWidget(billingTitle);
    m_switch = new MemberBillingSwitch(billing);
    connect(m_switch, &MemberBillingSwitch::chosen, this, &MemberDetailPage::chooseSegment);
    m_billingColumn->addWidget(m_switch);
    m_hoursHalf = new QWidget(billing);
    m_hoursHalf->setObjectName(QStringLiteral("memberDetailHoursHalf"));
    auto *billingColumn = new QVBoxLayout(m_hoursHalf);
    billingColumn->setContentsMargins(0, 4, 0, 0);
    billingColumn->setSpacing(12);
    auto *figures = new QHBoxLayout;
    // The order matters: the labels are read back by index below as total, used and remaining.
    const QList<std::pair<QString, QString>> figureNames{
        {QStringLiteral("memberDetailTotal"), texts->lessonTotalHoursLabel()},
        {QStringLiteral("memberDetailUsed"), texts->memberUsedHoursLabel()},
        {QStringLiteral("memberDetailRemaining"), texts->memberRemainingHoursLabel()}};
    QList<QLabel *> made;
    for (qsizetype i = 0; i < figureNames.size(); ++i) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(2);
        // billing is only the first parent. When the row joins the layout of m_hoursHalf, Qt moves
        // these labels under that widget.
        made.append(memberDetailFigure(figureNames[i].first, figureNames[i].second, cell, billing));
        figures->addLayout(cell, 1);
        // Dividers go between cells only, so three figures get two of them.
        if (i + 1 < figureNames.size()) {
            auto *divider = new QWidget(billing);
            divider->setFixedWidth(1);
            divider->setAttribute(Qt::WA_StyledBackground);
            divider->setStyleSheet(QStringLiteral("background: %1;").arg(SheetParts::css(colors.border)));
            figures->addWidget(divider);
        }
    }
    m_totalFigure = made[0];
    m_usedFigure = made[1];
    m_remainingFigure = made[2];
    billingColumn->addLayout(figures);
    m_bar = new MemberDetailHoursBar(billing);
    billingColumn->addWidget(m_bar);
    m_status = new QLabel(billing);
    m_status->setObjectName(QStringLiteral("memberDetailHoursStatus"));
    m_status->setWordWrap(true);
    AppTypography::setRole(m_status, TextRole::caption, TextTone::sub);
    billingColumn->addWidget(m_status);
    m_retry = new QPushButton(texts->commonRetry(), billing);
    m_retry->setObjectName(QStringLiteral("memberDetailRetry"));
    AppTheme::setLook(m_retry, Look::textButton);
    // refreshHours shows it when m_loadFailed is set.
    m_retry->hide();
    connect(m_retry, &QPushButton::clicked, this, [this] { loadDetail(); });
    billingColumn->addWidget(m_retry, 0, Qt::AlignLeft);
    m_renew = new QPushButton(texts->memberRenewRefund(), billing);
    m_renew->setObjectName(QStringLiteral("memberDetailRenew"));
    m_renew->setMinimumHeight(44);
    AppTheme::setLook(m_renew, Look::primaryButton);
    AppTypography::setRole(m_renew, TextRole::bodyStrong, TextTone::onPrimary);
    connect(m_renew, &QPushButton::clicked, this, [this] { openRenew(); });
    billingColumn->addWidget(m_renew);
    m_billingColumn->addWidget(m_hoursHalf);
    content->addWidget(billing);

    m_contactCard = memberDetailCard(column);
    m_contactCard->setObjectName(QStringLiteral("memberDetailContact"));
    m_contactRows = new QVBoxLayout(m_contactCard);
    m_contactRows->setContentsMargins(4, 4, 4, 4);
    m_contactRows->setSpacing(0);
    content->addWidget(m_contactCard);
    content->addStretch(1);
    // The scroll area takes ownership of host, which was made without a parent.
    scroll->setWidget(host);
    scroll->setWidgetResizable(true);
    layout->addWidget(scroll, 1);

    // The listeners hold this guard instead of the bare page, so a call without a living page does
    // nothing.
    const QPointer<MemberDetailPage> self(this);
    m_refreshListener = EventBus::bus().on(QStringLiteral("refreshMember"), [self](const QVariant &payload) {
        if (!self || !payload.canConvert<RefreshMember>())
            return;
        *self->m_member = payload.value<RefreshMember>().member;
        // The record was overwritten in place, so others holding the same pointer see the new
        // values too. The page shows them at once, while the hour figures wait for the service's
        // answer.
        self->refresh();
        self->loadDetail();
    });
    // One event may carry several students, and the same student more than once. The loop runs to
    // the end so that the last entry for this student wins.
    m_hoursListener = EventBus::bus().on(QStringLiteral("lesson_member_hours_updated"), [self](const QVariant &payload) {
        if (!self)
            return;
        const auto updates = payload.value<QList<MemberHourUpdate>>();
        std::optional<MemberHourUpdate> last;
        for (const MemberHourUpdate &update : updates) {
            if (self->m_member->id && update.memberId == *self->m_member->id)
                last = update;
        }
        if (!last)
            return;
        // The record and the page's own figures are set together so that they agree. m_loading is
        // left alone: a page still waiting for its first detail goes on showing "--" until that
        // arrives.
        self->m_member->total = last->total;
        self->m_member->process = last->process;
        self->m_total = last->total;
        self->m_used = last->process;
        self->refresh();
    });
    // A change of this student whose answer was lost, settled by the app: show what the service
    // holds now (a delete that landed closes the page).
    m_settledListener = EventBus::bus().on(Events::writeSettled, [self](const QVariant &payload) {
        if (!self || !self->m_member->id || self->isClosed()
            || !WriteRecords::settledTouches(payload, QStringLiteral("member:") + *self->m_member->id))
            return;
        // Only a settled delete can mean that the student is gone, so it asks the list; other
        // settled writes just need the figures read again.
        if (payload.toMap().value(QStringLiteral("path")).toString() == u"member/deleteMemberById")
            self->checkStillListed();
        else
            self->reloadAfterSettlement();
    });
    // Paints what the record already holds before anything is asked of the service, so the name
    // and contact rows need not wait for a reply.
    refresh();
    refreshBilling();
    loadDetail();
    loadSubscription();
}

MemberDetailPage::~MemberDetailPage()
{
    // The bus outlives the page, so each listener is taken off by the handle kept when it was
    // added.
    EventBus::bus().off(QStringLiteral("refreshMember"), m_refreshListener);
    EventBus::bus().off(QStringLiteral("lesson_member_hours_updated"), m_hoursListener);
    EventBus::bus().off(Events::writeSettled, m_settledListener);
}

// Works on a copy: changes made on the page do not reach the caller's object, only the result that
// leave() returns.
MemberDetailPage *MemberDetailPage::open(const Member &member)
{
    return open(std::make_shared<Member>(member));
}

// For a record whose total and process are not real figures. The constructor has already painted
// and started the load, so the flags are set afterwards and the two affected parts painted again.
// Without this the hero would judge the student by the record's empty hours and could show a low
// hours badge.
MemberDetailPage *MemberDetailPage::openWithoutHours(const Member &member)
{
    MemberDetailPage *page = open(member);
    if (page) {
        page->m_recordHasHours = false;
        // If the detail has already arrived, m_loading is false and the figures are known after
        // all.
        page->m_hoursUnknown = page->m_loading;
        page->refreshHero();
        page->refreshHours();
    }
    return page;
}

MemberDetailPage *MemberDetailPage::open(SharedMember member, const Clock &clock)
{
    // Without a window to sit in no page is made, so callers must be ready for null.
    QWidget *window = AppDialog::hostWindow();
    if (!window)
        return nullptr;
    auto *page = new MemberDetailPage(std::move(member), clock);
    // A side panel of its own, so that it also shows over the lesson detail's panel.
    new DesktopSidePanel(page, window);
    page->setFocus();
    return page;
}

// Picks the source of the remaining hours: none while they are unknown, the record's own hours
// until the first detail arrives, and the service's figures after that, where a missing one counts
// as 0. refreshHero relies on none to leave the hours badge out.
std::optional<double> MemberDetailPage::remaining() const
{
    if (m_hoursUnknown)
        return std::nullopt;
    if (m_loading)
        return HourNumber::remaining(m_member->total, m_member->process);
    return HourNumber::remaining(m_total.value_or(0), m_used.value_or(0));
}

void MemberDetailPage::leave()
{
    // The record goes back as the page's result so that the opener can take over the changes. The
    // test keeps a second request to leave from closing the page twice.
    if (!isClosed())
        close(QVariant::fromValue(*m_member));
}

void MemberDetailPage::keyPressEvent(QKeyEvent *event)
{
    // The modifiers are compared for equality, so Alt+Left leaves the page but Ctrl+Alt+Left goes
    // on to Page.
    if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier)
        || event->key() == Qt::Key_Back) {
        leave();
        return;
    }
    Page::keyPressEvent(event);
}

void MemberDetailPage::mouseReleaseEvent(QMouseEvent *event)
{
    // The back button at the side of a mouse acts like the one in the app bar.
    if (event->button() == Qt::BackButton) {
        leave();
        return;
    }
    Page::mouseReleaseEvent(event);
}

// Repaints everything from the fields already held; it asks the service for nothing.
void MemberDetailPage::refresh()
{
    refreshHero();
    refreshHours();
    refreshContact();
}

void MemberDetailPage::refreshHero()
{
    const Member &member = *m_member;
    const AppThemeColors &colors = AppThemeColors::current();
    const bool dark = AppTheme::isDark();
    const InkOnGround avatar = StudentColors::avatar(member.color, dark);
    AvatarView::Look look;
    look.fill = avatar.ground;
    look.ink = avatar.ink;
    look.shadow = false;
    m_avatar->setLook(look);
    m_avatar->setSource(QString(), AvatarView::initialOf(member.name));
    m_name->setFullText(member.name);
    // takeAt hands over the item but leaves its widget a child of the host, so both are deleted.
    // Otherwise the old badges would stay on screen under the new ones.
    while (QLayoutItem *item = m_badges->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto texts = L();
    m_badges->addWidget(memberDetailBadge(texts->roleStudent(), avatar, m_badgeHost));
    // Below 0 gives the low badge, from 0 up to but not including 1 the almost done badge. So -0.5
    // is low, 0 and 0.5 are almost done, and 1 or an unknown value gets no badge.
    const std::optional<double> left = remaining();
    if (left && *left < 0)
        m_badges->addWidget(memberDetailBadge(texts->memberHoursLow(), memberDetailStateColors(colors.danger), m_badgeHost));
    else if (left && *left < 1)
        m_badges->addWidget(memberDetailBadge(texts->memberHoursAlmostDone(), memberDetailStateColors(colors.warn), m_badgeHost));
    for (const MemberTag &tag : MemberTagUtils::resolve(member.tagIds))
        m_badges->addWidget(memberDetailBadge(tag.label, StudentColors::tagChip(MemberTag::memberTagColorOf(tag.colorKey), dark),
                                              m_badgeHost));
    // New badges may wrap onto a different number of rows, so the layout around the host is told
    // to measure it again.
    m_badgeHost->updateGeometry();
}

// Draws the billing card from m_total and m_used, not from the record. A missing figure counts as
// 0 in the sums, and "--" stands in for all three numbers until a detail has been loaded.
void MemberDetailPage::refreshHours()
{
    const auto texts = L();
    const AppThemeColors &colors = AppThemeColors::current();
    const double total = m_total.value_or(0);
    const double used = m_used.value_or(0);
    const double left = HourNumber::remaining(total, used);
    const auto paint = [](QLabel *label, const QString &text, const QColor &color) {
        label->setText(text);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(SheetParts::css(color)));
    };
    // The limits are those of the hero's badges, so the number and the badge agree: below 0
    // danger, below 1 warning.
    const QColor leftColor = left < 0 ? colors.danger : left < 1 ? colors.warn : colors.primary;
    const QString none = QStringLiteral("--");
    paint(m_totalFigure, m_loading ? none : HourNumber::formatNumber(total), colors.primary);
    paint(m_usedFigure, m_loading ? none : HourNumber::formatNumber(used), colors.success);
    paint(m_remainingFigure, m_loading ? none : HourNumber::formatNumber(left), leftColor);
    // The test on total avoids a division by zero: 3 used of 0 bought leaves the bar empty, while
    // 8 of 10 fills 0.8 of it.
    m_bar->setShare(!m_loading && total > 0 ? used / total : 0);
    m_retry->setVisible(m_loadFailed);
    // Renewing from figures nobody knows would start from made-up ones.
    m_renew->setVisible(!m_hoursUnknown);
    // The order of these cases matters. A failed first load leaves m_loading set, so failure is
    // tested before loading. No bought hours comes before overdrawn, so 0 bought and 3 used reads
    // as none. With 10 bought, 12 used is overdrawn by 2, 9 used is still fine, and 9.5 used falls
    // to the last case.
    if (m_loadFailed)
        m_status->setText(texts->commonLoadFailed());
    else if (m_loading)
        m_status->setText(texts->memberHoursLoading());
    else if (total <= 0)
        m_status->setText(texts->memberHoursNone());
    else if (left < 0)
        m_status->setText(texts->memberHoursOverdrawn(HourNumber::formatNumber(-left)));
    else if (left >= 1)
        m_status->setText(texts->memberHoursOk(HourNumber::formatNumber(left)));
    else
        m_status->setText(texts->memberHoursCritical());
    // The banner and the switch follow the hours from here, so code that changes the figures needs
    // no extra calls for them.
    m_hourBanner->refresh();
    refreshBillingSwitch();
}

// Writes the same hours to the record and to the page's own figures, then repaints the two parts
// that show them. The contact rows do not depend on hours and are left alone.
void MemberDetailPage::applyHours(double total, double used)
{
    m_member->total = total;
    m_member->process = used;
    m_total = total;
    m_used = used;
    refreshHero();
    refreshHours();
}

void MemberDetailPage::refreshContact()
{
    // The rows are built anew each time, because the phone and address rows come and go with the
    // record. The layout must be empty before addRow runs, since addRow takes a count of 0 to mean
    // the first row.
    while (QLayoutItem *item = m_contactRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto texts = L();
    const Member &member = *m_member;
    const auto addRow = [this](const QString &objectName, LineGlyph::Painter icon, const QString &label,
                               const QString &value, std::function<void()> action) {
        // Each row but the first brings its own divider, so none is left over at the top or bottom
        // whichever rows are present.
        if (m_contactRows->count() > 0) {
            auto *divider = new QFrame(m_contactCard);
            AppTheme::setLook(divider, Look::divider);
            m_contactRows->addWidget(divider);
        }
        // Whether there is an action is read here, before the action is moved into the connection
        // below. A row without one, such as the address, gets false and no click handler.
        auto *row = new MemberDetailRow(std::move(icon), label, value, bool(action), m_contactCard);
        row->setObjectName(objectName);
        if (action)
            connect(row, &QAbstractButton::clicked, this, std::move(action));
        m_contactRows->addWidget(row);
    };
    addRow(QStringLiteral("memberDetailUpcoming"), MemberGlyphs::calendar, texts->memberUpcomingTitle(), {},
           [this] { openRoute(QStringLiteral("/MemberUpcomingLessonPage")); });
    addRow(QStringLiteral("memberDetailRecords"), MemberGlyphs::history, texts->scheduleDeleteRecords(), {},
           [this] { openRoute(QStringLiteral("/MemberLessonRecordPage")); });
    // An absent number and an empty one are treated alike: no row at all.
    if (member.mobile && !member.mobile->isEmpty())
        addRow(QStringLiteral("memberDetailPhone"), MemberGlyphs::phone, texts->memberContactLabel(), *member.mobile,
               [this] { call(); });
    if (member.address && !member.address->isEmpty())
        addRow(QStringLiteral("memberDetailAddress"), MemberGlyphs::location, texts->memberAddressLabel(),
               *member.address, {});
}

void MemberDetailPage::openRoute(const QString &route)
{
    // The pages behind these routes are given the student by id, so a record without one opens
    // nothing.
    if (!m_member->id)
        return;
    if (auto *navigator = locate<RouteNavigator>())
        navigator->push(route, {{QStringLiteral("memberId"), *m_member->id},
                                {QStringLiteral("memberName"), m_member->name}});
}

void MemberDetailPage::call()
{
    // A missing number becomes an empty string. An invalid or empty address, a system that cannot
    // open it and a failed attempt all end in the same message below.
    const QUrl url = TelUrl::fromNumber(m_member->mobile.value_or(QString()));
    if (url.isValid() && !url.isEmpty() && LinkOpener::canOpen(url) && LinkOpener::open(url))
        return;
    if (LoadingOverlay *overlay = LoadingOverlay::find())
        overlay->showToast(L()->memberCannotCall());
}

// Asks the service for the student's hours and binding and repaints. Returns true only when a
// reply was taken over; a record without an id, a failed request or a page gone meanwhile gives
// false. With syncStudentCache the hours are also written into the shared record.
QCoro::Task<bool> MemberDetailPage::loadDetail(bool syncStudentCache)
{
    if (!m_member->id)
        co_return false;
    const QPointer<MemberDetailPage> self(this);
    // Shared between this coroutine and the action, so the slot stays valid for whichever of them
    // finishes last.
    auto reply = std::make_shared<std::optional<QJsonObject>>();
    const QString memberId = *m_member->id;
    PageRequest::Action action = [memberId, reply] { return memberDetailFetch(memberId, reply); };
    // A page closed meanwhile (deleted, say) has nothing left to report a late failure on; a
    // reload for a reconciliation leaves the report to it, apart from an ended session.
    PageRequest::Options options;
    // The billing card has its own loading line, so no overlay is needed.
    options.showLoading = false;
    options.onError = [self, syncStudentCache](const ApiException &error) {
        return !self || self->isClosed() || (syncStudentCache && !error.isAuthenticationFailure());
    };
    // On a retry the failure is cleared first, so the card goes back to its loading line and hides
    // the retry button while the request runs.
    if (m_loadFailed) {
        m_loadFailed = false;
        refreshHours();
    }
    co_await PageRequest::request(std::move(action), std::move(options));
    if (!self)
        co_return false;
    // m_loading is cleared by the first success, so a later reload that fails leaves the figures
    // already shown in place.
    if (!*reply) {
        // The figures are unknown, not 0: shown as such, with 重试, until a load succeeds.
        if (m_loading) {
            m_loadFailed = true;
            m_hoursUnknown = true;
            refreshHero();
            refreshHours();
        }
        co_return false;
    }
    const QJsonObject detail = **reply;
    const QJsonValue total = detail.value(u"total");
    const QJsonValue used = detail.value(u"process");
    // A figure that is missing or not a JSON number becomes none rather than 0, so that
    // reloadAfterSettlement does not write a made-up 0 into the record.
    m_total = total.isDouble() ? std::optional<double>(total.toDouble()) : std::nullopt;
    m_used = used.isDouble() ? std::optional<double>(used.toDouble()) : std::nullopt;
    // Only a JSON true counts as bound; a missing field, a 1 or a text does not. The global flavor
    // is never bound.
    m_bound = !Flavor::isGlobal() && detail.value(u"bound") == QJsonValue(true);
    if (m_invite) {
        m_invite->setBound(m_bound);
        m_invite->show();
    }
    // A plain load leaves the record's own hours alone, so a difference from the service stays
    // there to be reconciled. A record that came without hours has nothing to compare and simply
    // takes the service's.
    if (syncStudentCache || !m_recordHasHours) {
        m_member->total = m_total.value_or(0);
        m_member->process = m_used.value_or(0);
        // True only when both figures came; otherwise the next load fills the record again.
        m_recordHasHours = m_total && m_used;
    }
    // Both flags are cleared before the repaint, because remaining() and refreshHours read them to
    // choose what to show.
    m_loading = false;
    m_hoursUnknown = false;
    refreshHero();
    refreshHours();
    co_return true;
}

QCoro::Task<void> MemberDetailPage::reloadAfterSettlement()
{
    const QPointer<MemberDetailPage> self(this);
    const bool loaded = co_await loadDetail();
    // The list read this student's figures again with the settlement: the record takes the
    // service's too, so a settled change leaves no sync card behind.
    if (self && loaded && m_total && m_used)
        applyHours(*m_total, *m_used);
}

QCoro::Task<void> MemberDetailPage::openRenew()
{
    Navigator *navigator = Navigator::instance();
    if (!navigator)
        co_return;
    const QPointer<MemberDetailPage> self(this);
    QString route = QStringLiteral("/editLessonHourPage");
    // The shared pointer itself is passed, not a copy, so the hours page can work on this very
    // record.
    QVariant argument = QVariant::fromValue(m_member);
    const QVariant result = co_await navigator->pushWith(std::move(route), std::move(argument));
    if (!self)
        co_return;
    if (result.canConvert<SharedMember>()) {
        // A different record is copied into the existing one instead of replacing the pointer,
        // because the invite button was given the same pointer. When the page returns the same
        // pointer there is nothing to copy.
        if (const SharedMember changed = result.value<SharedMember>(); changed && changed != m_member)
            *m_member = *changed;
    }
    // Runs even without a usable result, since the record may have been changed in place. The
    // service is then asked for the hours it holds now.
    refresh();
    co_await loadDetail();
}

QCoro::Task<void> MemberDetailPage::editMember()
{
    Navigator *navigator = Navigator::instance();
    if (!navigator)
        co_return;
    const QPointer<MemberDetailPage> self(this);
    // The form writes the saved fields into the shared record itself.
    const QVariant result = co_await navigator->pushPageForResult(new AddMemberPage(m_member));
    // A form left without saving returns no Member, and then nothing is repainted.
    if (self && result.canConvert<Member>())
        refresh();
}

// Asks for confirmation, sends the delete and then acts on the kind of answer. Where the answer
// alone does not settle whether the student is gone, the service's list is read to find out.
QCoro::Task<void> MemberDetailPage::deleteMember()
{
    const auto texts = L();
    AppDialogRequest request;
    request.type = AppDialogType::danger;
    request.title = texts->memberDeleteTitle();
    request.content = texts->memberDeleteMessage();
    request.cancelText = texts->actionCancel();
    request.confirmText = texts->actionDelete();
    request.barrierDismissible = false;
    const QPointer<MemberDetailPage> self(this);
    const std::optional<bool> answer = co_await AppDialog::show(std::move(request));
    // A dialog closed without an answer gives none, which is not true either, so only a clear yes
    // goes on.
    if (!self || answer != true || !m_member->id)
        co_return;
    // A copy, because the page may be destroyed during the waits below while the event still has
    // to carry the student.
    const Member member = *m_member;
    LoadingScope loading(texts->commonPleaseWait());
    // The student is gone from the service: the list and this page follow. Found so by a
    // read-back, the lost delete is settled with it: nothing more is said of it later.
    auto gone = [self, member, action = m_deleteAction.state()](const QString &text) {
        UnsettledWrites::instance().foundApplied(action);
        LoadingOverlay::notifySuccess(text);
        EventBus::bus().emit(QStringLiteral("deleteStudent"), QVariant::fromValue(StudentEvent{member}));
        // Closes without a result, unlike leave(), as there is no longer a record to hand back.
        if (self && !self->isClosed())
            self->close();
    };
    QString path = QStringLiteral("member/deleteMemberById");
    QJsonObject body{{QStringLiteral("memberId"), *member.id}};
    // Sent through m_deleteAction so that its state stands for this write in UnsettledWrites,
    // where the lost answer case looks it up.
    auto sending = m_deleteAction.run([&] { return DirectClient::post(std::move(path), std::move(body)); });
    const DirectClient::Reply reply = co_await std::move(sending);
    switch (reply.outcome) {
    case DirectClient::Reply::Outcome::success:
        gone(texts->commonDeleteSuccess());
        co_return;
    case DirectClient::Reply::Outcome::refused: {
        // Refused as unknown, it was deleted already (an earlier try whose answer was lost).
        auto ask = memberDetailIsListed(*member.id);
        const std::optional<bool> listed = co_await std::move(ask);
        // Only a definite false counts as deleted. If the student is listed, or the list cannot be
        // read, the refusal is shown with the service's message.
        if (listed == false) {
            gone(texts->errorOutcomeAlreadyDone());
            co_return;
        }
        LoadingOverlay::notifyError(texts->memberDeleteFailed(reply.message().value_or(QString())));
        co_return;
    }
    case DirectClient::Reply::Outcome::status:
        LoadingOverlay::notifyError(texts->commonNetworkError());
        co_return;
    case DirectClient::Reply::Outcome::failed: {
        // Only a lost answer leaves the outcome open; other failures are reported without reading
        // the list.
        if (!reply.answerLost) {
            LoadingOverlay::notifyError(texts->commonNetworkError());
            co_return;
        }
        // It may have been deleted: the service's list decides; deleting again is the same request.
        loading.setText(texts->errorOutcomeChecking());
        const std::shared_ptr<WriteAction::State> action = m_deleteAction.state();
        // Noted before the wait, so that a write held now and no longer held afterwards shows that
        // it was settled in between.
        const bool unsettled = UnsettledWrites::instance().holds(action);
        auto ask = memberDetailIsListed(*member.id);
        const std::optional<bool> listed = co_await std::move(ask);
        // Settled by the app while it was read: that decides, and this page follows it.
        if (unsettled && !UnsettledWrites::instance().holds(action))
            co_return;
        if (listed == false) {
            gone(texts->commonDeleteSuccess());
            co_return;
        }
        // This tests whether the list could be read, not what it said: false has already returned
        // above, so a value here means still listed, and none means that nothing could be
        // confirmed.
        if (LoadingOverlay *overlay = LoadingOverlay::find())
            overlay->showToast(listed ? texts->errorOutcomeNotFoundYet() : texts->errorOutcomeUnconfirmed());
        co_return;
    }
    }
}

// Runs after a lost delete was settled, which may also mean that it never took effect, so the list
// decides. The caller has already made sure that the record has an id.
QCoro::Task<void> MemberDetailPage::checkStillListed()
{
    const QPointer<MemberDetailPage> self(this);
    const Member member = *m_member;
    auto ask = memberDetailIsListed(*member.id);
    const std::optional<bool> listed = co_await std::move(ask);
    // An empty optional also differs from false, so a student still listed and a list that could
    // not be read both keep the page open.
    if (listed != false)
        co_return;
    // Sent even if the page has gone meanwhile, because other views still have to drop the
    // student.
    EventBus::bus().emit(QStringLiteral("deleteStudent"), QVariant::fromValue(StudentEvent{member}));
    if (self && !self->isClosed())
        self->close();
}

#include "moc_member_detail_page.cpp"

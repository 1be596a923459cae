/*
 * Shows the signed-in user's profile and starts the changes to it. The page keeps no profile data
 * of its own: refresh() pulls the values from the shared MineLogic, and the registration date from
 * storage, once after construction and again when the logic announces a profile change. Clicks go
 * the other way, into calls on that logic or to another route, some after a dialog. The page
 * depends on the logic's life and closes itself when the logic is destroyed.
 */
#include "ui/mine/user_info_page.h"

#include "core/app/flavor.h"
#include "core/app/frame_prefs.h"
#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "core/service/storage_service.h"
#include "ui/dialog/app_dialog.h"
#include "ui/mine/mine_logic.h"
#include "ui/mine/nickname_dialog.h"
#include "ui/mine/user_info_row.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/avatar_view.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/svg_icon.h"
#include "ui/widgets/tap_area.h"

#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int userInfoBadgeSize = 24;

// A camera on a white disc, over the avatar's lower right edge.
class UserInfoCameraBadge : public QWidget {
public:
    // Lets the mouse through, so a click on the badge reaches the avatar button below it.
    explicit UserInfoCameraBadge(QWidget *parent)
        : QWidget(parent)
    {
        setFixedSize(userInfoBadgeSize, userInfoBadgeSize);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // White in either theme, so the badge reads the same over any picture.
        const AppThemeColors &ink = AppThemeColors::light();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ink.border, 1));
        painter.setBrush(QColor(Qt::white));
        // Half a pixel in on each side, so the one-pixel outline is not cut off at the widget's
        // edge.
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        const int icon = 14;
        painter.drawPixmap(QPointF((width() - icon) / 2.0, (height() - icon) / 2.0),
                           SvgIcon::pixmap(QStringLiteral(":/mine/images/camera.svg"), QSize(icon, icon),
                                           devicePixelRatioF(), ink.textSub));
    }
};

// The avatar with its camera badge, one button for both.
class UserInfoAvatarButton : public TapArea {
public:
    // Takes over the avatar as a child and fixes its own size to the avatar's size hint. That must
    // come before circleRect() is used, which measures from the current width.
    UserInfoAvatarButton(AvatarView *avatar, QWidget *parent)
        : TapArea(parent)
        , m_badge(new UserInfoCameraBadge(this))
    {
        setObjectName(QStringLiteral("userInfoAvatar"));
        setCursor(Qt::PointingHandCursor);
        avatar->setParent(this);
        // The avatar covers the whole button and would otherwise take the clicks meant for it.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        avatar->resize(avatar->sizeHint());
        setFixedSize(avatar->sizeHint());
        const QRectF circle = circleRect();
        // 0.7071 is the sine and cosine of 45 degrees, so this is the point on the circle's rim at
        // the lower right. For a circle 80 wide it lies 28.3 right of and below the centre, and
        // the badge is then centred on it.
        const QPointF centre = circle.center() + QPointF(circle.width() / 2 * 0.7071, circle.height() / 2 * 0.7071);
        m_badge->move(int(centre.x() - userInfoBadgeSize / 2.0), int(centre.y() - userInfoBadgeSize / 2.0));
        // The badge was created before the avatar became a child, so without this the avatar would
        // be stacked above it.
        m_badge->raise();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A ring 3 pixels outside the picture, with half its width as corner radius, which makes
        // it a circle. Children are painted after their parent, so it lies under the avatar and
        // the badge.
        const QRectF ring = circleRect().adjusted(-3, -3, 3, 3);
        paintInteraction(painter, ring, ring.width() / 2, AppThemeColors::of(this).textPrimary);
    }

private:
    // The picture's circle inside the button, which can be larger than the picture. A button 92
    // wide with a diameter of 80 gives an inset of 6 on each side.
    QRectF circleRect() const
    {
        const qreal inset = (width() - UserInfoPage::avatarDiameter) / 2.0;
        return QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    }
    UserInfoCameraBadge *m_badge;
};

QFrame *userInfoDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    AppTheme::setLook(line, Look::divider);
    line->setFixedHeight(1);
    return line;
}
} // namespace

// The logic is borrowed and must not be null: it is connected to and read during construction.
// Both cards are built before the connections because those use the rows and buttons the cards
// create.
UserInfoPage::UserInfoPage(MineLogic *logic, QWidget *parent)
    : Page(parent)
    , m_logic(logic)
{
    setObjectName(QStringLiteral("userInfoPage"));
    AppTheme::setLook(this, Look::page);
    const auto texts = L();

    auto *bar = new AppBar(texts->mineUserInfoTitle(), this);
    connect(bar, &AppBar::backRequested, this, [this] { close(); });

    QVBoxLayout *column = ScrollColumn::underBar(this, bar, contentMaxWidth, {16, 20, 16, 24}, 0);
    QWidget *inner = column->parentWidget();
    column->addWidget(buildAvatarCard(inner));
    column->addSpacing(16);
    column->addWidget(buildInfoCard(inner));
    column->addSpacing(32);
    m_logout = new QPushButton(texts->mineLogout(), inner);
    m_logout->setObjectName(QStringLiteral("userInfoLogout"));
    m_logout->setCursor(Qt::PointingHandCursor);
    m_logout->setMinimumHeight(48);
    AppTheme::setLook(m_logout, Look::dangerButton);
    AppTypography::setRole(m_logout, TextRole::sheetTitle);
    column->addWidget(m_logout);
    column->addStretch(1);

    connect(m_avatarButton, &TapArea::clicked, m_logic, [this] { m_logic->pickAndUploadAvatar(); });
    connect(m_nicknameRow, &TapArea::clicked, this, [this] { editNickname(); });
    // The mobile row and the WeChat chip exist only outside the global flavor, so their pointers
    // are tested here and in refresh().
    if (m_mobileRow)
        connect(m_mobileRow, &TapArea::clicked, this, [] {
            if (auto *navigator = locate<RouteNavigator>())
                navigator->push(QStringLiteral("/changeMobilePage"));
        });
    if (m_wechatChip)
        connect(m_wechatChip, &QPushButton::clicked, this, [this] {
            // Decided at the time of the click, so one connection serves both states: an unbound
            // account starts binding, a bound one is asked before it is unbound.
            if (m_logic->wechatUnbound())
                m_logic->handleMenuClick(QStringLiteral("bindWechat"));
            else
                confirmUnbind();
        });
    connect(m_logout, &QPushButton::clicked, this, [this] { signOut(); });
    // The signal carries the id of what changed; ids other than the profile's are ignored.
    connect(m_logic, &MineLogic::refreshRequested, this, [this](const QString &id) {
        if (id == MineLogic::profileId)
            refresh();
    });
    // The page shows the tab's controller: without the tab there is nothing left to show.
    connect(m_logic, &QObject::destroyed, this, [this] { close(); });
    setClosesOnEscape(true);
    // The rows and labels are built without values, so this first call fills them.
    refresh();
}

// Creates the avatar, its button and the name label, which refresh() fills later.
QWidget *UserInfoPage::buildAvatarCard(QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("userInfoAvatarCard"));
    AppTheme::setLook(card, Look::card);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 24, 16, 20);
    layout->setSpacing(10);
    // Made without a parent because the button's constructor, just below, adopts it.
    m_avatar = new AvatarView(avatarDiameter);
    AvatarView::Look look;
    look.initialPixelSize = 32;
    m_avatar->setLook(look);
    m_avatarButton = new UserInfoAvatarButton(m_avatar, card);
    layout->addWidget(m_avatarButton, 0, Qt::AlignHCenter);
    m_name = new QLabel(card);
    m_name->setObjectName(QStringLiteral("userInfoName"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setWordWrap(true);
    AppTypography::setRole(m_name, TextRole::alertTitle);
    layout->addWidget(m_name);
    return card;
}

// Builds the rows in display order. Each row but the last is followed by a divider; the
// registration row is in every flavor and closes the card, so the lines come out right with or
// without the rows between.
QWidget *UserInfoPage::buildInfoCard(QWidget *parent)
{
    const auto texts = L();
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("userInfoCard"));
    AppTheme::setLook(card, Look::card);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    // The line sits in a layout of its own because the card's layout has no side margins, and the
    // line is to stop 16 short of either edge.
    auto addDivider = [card, layout] {
        auto *inset = new QVBoxLayout;
        inset->setContentsMargins(16, 0, 16, 0);
        inset->addWidget(userInfoDivider(card));
        layout->addLayout(inset);
    };

    m_nicknameRow = new UserInfoRow(QStringLiteral("userInfoNickname"), QStringLiteral(":/mine/images/person.svg"),
                                    texts->mineNickname(), true, card);
    layout->addWidget(m_nicknameRow);
    addDivider();
    // In the global flavor this block is skipped, leaving the nickname and the registration date.
    if (!Flavor::isGlobal()) {
        m_mobileRow = new UserInfoRow(QStringLiteral("userInfoMobile"), QStringLiteral(":/mine/images/phone.svg"),
                                      texts->mineMobile(), true, card);
        layout->addWidget(m_mobileRow);
        addDivider();
        m_wechatRow = new UserInfoRow(QStringLiteral("userInfoWechat"), QStringLiteral(":/mine/images/message.svg"),
                                      texts->mineWechat(), false, card);
        m_wechatChip = new QPushButton;
        m_wechatChip->setObjectName(QStringLiteral("userInfoWechatChip"));
        m_wechatChip->setCursor(Qt::PointingHandCursor);
        AppTypography::setRole(m_wechatChip, TextRole::labelStrong);
        m_wechatRow->setTrailing(m_wechatChip);
        layout->addWidget(m_wechatRow);
        addDivider();
    }
    m_registerRow = new UserInfoRow(QStringLiteral("userInfoRegisterTime"), QStringLiteral(":/mine/images/calendar.svg"),
                                    texts->mineRegisterTime(), false, card);
    layout->addWidget(m_registerRow);
    return card;
}

// Hides the middle four of eleven characters: "12345678901" becomes "123****8901". A number of
// another length, such as one with a country prefix, comes back unmasked.
QString UserInfoPage::maskPhone(const QString &mobile)
{
    if (mobile.size() != 11)
        return mobile;
    return mobile.left(3) + QStringLiteral("****") + mobile.mid(7);
}

// Takes milliseconds since the epoch and gives the day in the local time zone: 86400000 is
// 1970-01-02 in UTC. Zero and negative values count as no date and give an empty text.
QString UserInfoPage::formatCreateDate(qint64 milliseconds)
{
    if (milliseconds < 1)
        return QString();
    return QDateTime::fromMSecsSinceEpoch(milliseconds).toString(QStringLiteral("yyyy-MM-dd"));
}

QString UserInfoPage::initialOf(const QString &name)
{
    return AvatarView::initialOf(name).toUpper();
}

// Rewrites every shown value from the current state, so it can be called at any time after the
// cards are built and needs no knowledge of what changed.
void UserInfoPage::refresh()
{
    const auto texts = L();
    const QString nickname = m_logic->nickname();
    m_avatar->setSource(m_logic->avatarUrl(), initialOf(nickname));
    m_avatarButton->setAccessibleName(texts->mineUserInfoTitle());
    m_name->setText(nickname);
    // An empty label would still take up a line in the card, so it is hidden.
    m_name->setVisible(!nickname.isEmpty());
    m_nicknameRow->setValue(nickname);
    if (m_mobileRow) {
        const QString mobile = m_logic->mobileNumber();
        // The empty case is tested before masking, so an account without a number shows the "not
        // bound" text.
        m_mobileRow->setValue(mobile.isEmpty() ? texts->mineNotBound() : maskPhone(mobile));
    }
    if (m_wechatChip) {
        m_wechatChip->setText(m_logic->wechatUnbound() ? texts->mineGoBind() : texts->mineUnbind());
        // The colours depend on the binding as the text does, so both are renewed together.
        styleChip();
    }
    const StorageService *storage = locate<StorageService>();
    // Without storage the date is 0, which formatCreateDate() turns into an empty value.
    m_registerRow->setValue(formatCreateDate(storage ? storage->getInt(FramePrefs::createDate) : 0));
    m_logout->setVisible(m_logic->loggedIn());
}

// Writes the chip's style sheet for the current theme and binding: primary colours when it offers
// to bind, danger colours when it offers to unbind. Has to run again whenever either changes.
void UserInfoPage::styleChip()
{
    if (!m_wechatChip)
        return;
    const AppThemeColors &c = AppThemeColors::of(this);
    const QColor ink = m_logic->wechatUnbound() ? c.primaryInk : c.danger;
    QColor ground = m_logic->wechatUnbound() ? c.primary : c.danger;
    ground.setAlphaF(AppTheme::isDark() ? 0.22f : 0.1f);
    QColor hover = ground;
    // Hovering strengthens the ground by 1.8: from 0.1 to 0.18 in the light theme and from 0.22 to
    // about 0.4 in the dark one. A base above 0.55 would push the result past 1.
    hover.setAlphaF(ground.alphaF() * 1.8f);
    // The ring's border is always there, clear until the keyboard brings the focus: the chip
    // keeps its size either way.
    m_wechatChip->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border: 2px solid transparent;"
                       " border-radius: 14px; padding: 0 12px; min-height: 24px; }"
                       " QPushButton:hover { background: %3; }"
                       " QPushButton[focusVisible=\"true\"]:focus { border-color: %4; }")
            .arg(AppTheme::cssColor(ink), AppTheme::cssColor(ground), AppTheme::cssColor(hover),
                 AppTheme::cssColor(AppTheme::focusRing(AppTheme::isDark()))));
}

// The chip's colours are fixed text in its style sheet and do not follow the palette, so a theme
// change has to write them anew. The event can come before the chip exists, or where there is
// none; styleChip() then returns at once.
void UserInfoPage::changeEvent(QEvent *event)
{
    Page::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        styleChip();
}

// Opens the dialog with the current nickname and passes a confirmed name to the logic. The page is
// tested after the wait because m_logic is reached through it.
QCoro::Task<void> UserInfoPage::editNickname()
{
    QPointer<UserInfoPage> self(this);
    QString current = m_logic->nickname();
    const std::optional<QString> name = co_await NicknameDialog::show(this, std::move(current));
    if (!self || !name)
        co_return;
    m_logic->updateUsername(*name);
}

// Unbinds only on an explicit yes; a no, an empty answer or a page gone during the question leaves
// the binding as it is.
QCoro::Task<void> UserInfoPage::confirmUnbind()
{
    QPointer<UserInfoPage> self(this);
    const auto texts = L();
    AppDialogRequest question;
    question.content = texts->mineUnbindWechatMessage();
    question.title = texts->mineUnbindWechatTitle();
    question.type = AppDialogType::danger;
    question.cancelText = texts->actionCancel();
    question.confirmText = texts->mineUnbindConfirm();
    const std::optional<bool> answer = co_await AppDialog::show(std::move(question));
    if (!self || !answer || !*answer)
        co_return;
    m_logic->unbindWeChat();
}

// Closes the page only if the logic reports being signed out afterwards, so a logout that did not
// take effect leaves it open.
QCoro::Task<void> UserInfoPage::signOut()
{
    QPointer<UserInfoPage> self(this);
    // Guarded separately from the page: either can go during the logout, and m_logic itself cannot
    // be read once the page is gone.
    QPointer<MineLogic> logic(m_logic);
    co_await m_logic->logout();
    if (self && logic && !logic->loggedIn())
        close();
}
#include "moc_user_info_page.cpp"

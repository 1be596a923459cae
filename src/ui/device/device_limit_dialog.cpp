/*
 * Lets the user pick one session to give up and turns the pick into an awaitable result. install()
 * registers a Prompt with the ServiceLocator; when asked, it finds a host window and calls
 * choose(), which puts the dialog in a ModalSheet and waits. A click on a row emits chosen and the
 * button emits declined, and the sheet turns these into a session id or nothing. The dialog signs
 * no device out itself; that is left to whoever awaits the answer.
 */
#include "ui/device/device_limit_dialog.h"

#include "core/app/service_locator.h"
#include "core/service/device_limit_prompt.h"
#include "ui/device/device_glyph.h"
#include "ui/device/device_platform.h"
#include "ui/dialog/app_dialog.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int contentWidth = 420;
constexpr int deviceLimitDialogListMaxHeight = 320;
constexpr int deviceLimitDialogPadding = 24;

// One session; a click anywhere on it chooses it.
class SessionRow : public QWidget {
public:
    // Takes a plain callback instead of offering a signal, so this local class needs no Q_OBJECT.
    SessionRow(const DeviceSessionInfo &session, std::function<void()> onClick, QWidget *parent)
        : QWidget(parent), m_onClick(std::move(onClick))
    {
        const AppThemeColors &c = AppThemeColors::current();
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 12, 0, 12);
        row->setSpacing(12);
        row->addWidget(new DeviceGlyph(DeviceGlyph::forPlatform(session.platform), c.primary, this));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = new QLabel(session.deviceName, this);
        name->setObjectName(QStringLiteral("deviceName"));
        // The device name is shown literally; QLabel would otherwise interpret a name that looks
        // like rich text.
        name->setTextFormat(Qt::PlainText);
        AppTypography::setRole(name, TextRole::bodyMedium);
        texts->addWidget(name);
        auto *subtitle = new QLabel(DeviceLimitDialog::subtitle(session), this);
        subtitle->setObjectName(QStringLiteral("deviceSubtitle"));
        subtitle->setTextFormat(Qt::PlainText);
        AppTypography::setRole(subtitle, TextRole::caption, TextTone::sub);
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        row->addWidget(new DeviceGlyph(DeviceGlyph::Shape::signOut, c.textSub, this));
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release counts when it is the left button and still inside the row, so a press can
        // be called off by dragging away before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
    }

private:
    std::function<void()> m_onClick;
};

class Prompt : public DeviceLimitPrompt {
public:
    // Not a coroutine itself: it hands on the task of whichever path it takes.
    QCoro::Task<std::optional<QString>> chooseSessionToReplace(DeviceLoginLimit limit) override
    {
        QWidget *window = AppDialog::hostWindow();
        // With no window to open over, the answer is the same as for a declined prompt. The
        // ready-made task comes from a lambda run on the spot; it captures nothing, so nothing
        // dangles once the lambda object is gone.
        if (!window)
            return []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }();
        return DeviceLimitDialog::choose(window, std::move(limit));
    }
};
} // namespace

DeviceLimitDialog::DeviceLimitDialog(const DeviceLoginLimit &limit, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("deviceLimitDialog"));
    AppTheme::setLook(this, Look::dialogCard);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(deviceLimitDialogPadding, deviceLimitDialogPadding, deviceLimitDialogPadding, 12);
    layout->setSpacing(12);

    auto *title = new QLabel(QStringLiteral("登录设备已达上限"), this);
    title->setObjectName(QStringLiteral("deviceLimitTitle"));
    AppTypography::setRole(title, TextRole::dialogTitle);
    layout->addWidget(title);

    auto *hint = new QLabel(QStringLiteral("用户最多同时登录 %1 台设备，请选择一台退出：")
                                .arg(limit.maxDevices),
                            this);
    hint->setObjectName(QStringLiteral("deviceLimitHint"));
    hint->setWordWrap(true);
    AppTypography::setRole(hint, TextRole::bodySmall, TextTone::sub);
    // The height of a wrapped label depends on its width, so the width is fixed for the layout to
    // reserve the right number of lines.
    hint->setFixedWidth(contentWidth);
    layout->addWidget(hint);

    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("deviceLimitList"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (int index = 0; index < limit.sessions.size(); ++index) {
        // Dividers go between rows, not around them: three sessions get two.
        if (index > 0) {
            auto *divider = new QFrame(list);
            AppTheme::setLook(divider, Look::divider);
            rows->addWidget(divider);
        }
        // Copied because limit is a reference that need not outlive the constructor, while the
        // click on the row comes later.
        const QString sessionId = limit.sessions.at(index).sessionId;
        auto *row = new SessionRow(limit.sessions.at(index),
                                   [this, sessionId] { Q_EMIT chosen(sessionId); }, list);
        row->setObjectName(QStringLiteral("deviceLimitRow%1").arg(index));
        rows->addWidget(row);
    }
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("deviceLimitScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setWidget(list);
    // Viewport and list leave their background unpainted so that the card shows through. This has
    // to follow setWidget(), which switches the list's automatic background on.
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    scroll->setFixedWidth(contentWidth);
    // Measured after the rows are in. The area is as tall as its list up to the maximum: a list of
    // 180 fits without scrolling, while one of 500 is held to 320 and scrolls.
    scroll->setFixedHeight(qMin(deviceLimitDialogListMaxHeight, list->sizeHint().height()));
    layout->addWidget(scroll);

    auto *decline = new QPushButton(QStringLiteral("暂不登录"), this);
    decline->setObjectName(QStringLiteral("deviceLimitDecline"));
    AppTheme::setLook(decline, Look::textButton);
    AppTypography::setRole(decline, TextRole::body);
    connect(decline, &QPushButton::clicked, this, &DeviceLimitDialog::declined);
    layout->addWidget(decline, 0, Qt::AlignRight);
}

QCoro::Task<std::optional<QString>> DeviceLimitDialog::choose(QWidget *context, DeviceLoginLimit limit)
{
    auto *dialog = new DeviceLimitDialog(limit);
    auto *sheet = new ModalSheet(context, dialog, false);
    // The id travels through the sheet as a QVariant and is turned back into a string below. With
    // the sheet as context object, the connection ends if the sheet is destroyed.
    connect(dialog, &DeviceLimitDialog::chosen, sheet, [sheet](const QString &id) { sheet->finish(id); });
    connect(dialog, &DeviceLimitDialog::declined, sheet, &ModalSheet::dismiss);
    const std::optional<QVariant> value = co_await sheet->result();
    // No value means that the sheet closed without an id, as after a decline, which callers must
    // tell apart from a chosen session.
    if (!value)
        co_return std::nullopt;
    co_return value->toString();
}

void DeviceLimitDialog::install()
{
    // Registered under the interface, so code that asks for a DeviceLimitPrompt does not depend on
    // this dialog. The window is looked up at each prompt, so none has to exist yet when this
    // runs.
    ServiceLocator::instance().put<DeviceLimitPrompt>(std::make_shared<Prompt>());
}

QString DeviceLimitDialog::subtitle(const DeviceSessionInfo &session)
{
    QString text = DevicePlatform::label(session.platform);
    // Without a time the platform label stands alone. The time counts milliseconds since the
    // epoch; 3 July, 09:05 local time reads 7月3日 9:05, with no year and no leading zero in month,
    // day or hour.
    if (session.lastActiveTime) {
        const QDateTime local = QDateTime::fromMSecsSinceEpoch(*session.lastActiveTime).toLocalTime();
        text += QStringLiteral(" · 最近使用 ") + local.toString(QStringLiteral("M月d日 H:mm"));
    }
    return text;
}
#include "moc_device_limit_dialog.cpp"

#include "ui/dialog/app_dialog.h"

#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "core/service/app_dialog_presenter.h"
#include "core/util/async_event.h"
#include "ui/dialog/dialog_badge.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QApplication>
#include <QDebug>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int cardMaxWidth = 308;
constexpr int appDialogSideMargin = 36;

QPushButton *makeButton(const QString &text, AppDialogBtn look, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    switch (look) {
    case AppDialogBtn::primary: AppTheme::setLook(button, Look::alertPrimaryButton); break;
    case AppDialogBtn::warn: AppTheme::setLook(button, Look::alertWarnButton); break;
    case AppDialogBtn::danger: AppTheme::setLook(button, Look::alertDangerButton); break;
    case AppDialogBtn::plain: AppTheme::setLook(button, Look::alertPlainButton); break;
    }
    AppTypography::setRole(button, TextRole::bodyStrong);
    if (look == AppDialogBtn::primary || look == AppDialogBtn::warn) {
        auto *shadow = new QGraphicsDropShadowEffect(button);
        // The light theme's primary and warn at a quarter strength, in both themes.
        shadow->setColor(QColor::fromRgba(look == AppDialogBtn::primary ? 0x402563EB : 0x40C77B22));
        shadow->setOffset(0, 6);
        shadow->setBlurRadius(16);
        button->setGraphicsEffect(shadow);
    }
    button->setProperty("look", int(look));
    return button;
}

// The card: badge, title, message, then the buttons.
class Card : public QWidget {
public:
    explicit Card(const AppDialogRequest &request)
    {
        setObjectName(QStringLiteral("appDialog"));
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);

        auto *upper = new QVBoxLayout;
        upper->setContentsMargins(22, 24, 22, 16);
        upper->setSpacing(0);
        upper->addWidget(new DialogBadge(request.type, this), 0, Qt::AlignLeft);
        upper->addSpacing(16);
        auto *title = new QLabel(request.title, this);
        title->setObjectName(QStringLiteral("appDialogTitle"));
        title->setTextFormat(Qt::PlainText);
        title->setWordWrap(true);
        AppTypography::setRole(title, TextRole::alertTitle);
        upper->addWidget(title);
        upper->addSpacing(8);
        auto *content = new QLabel(request.content, this);
        content->setObjectName(QStringLiteral("appDialogContent"));
        content->setTextFormat(Qt::PlainText);
        content->setWordWrap(true);
        AppTypography::setRole(content, TextRole::caption, TextTone::sub);
        upper->addWidget(content);
        outer->addLayout(upper);

        auto *buttons = new QHBoxLayout;
        buttons->setContentsMargins(16, 0, 16, 20);
        buttons->setSpacing(10);
        if (request.cancelText) {
            cancel = makeButton(*request.cancelText, AppDialog::cancelStyle(request.type), this);
            cancel->setObjectName(QStringLiteral("appDialogCancel"));
            buttons->addWidget(cancel, 1);
        }
        confirm = makeButton(request.confirmText.value_or(AppDialog::defaultConfirmText()),
                             request.confirmStyle.value_or(AppDialog::defaultConfirmStyle(request.type)),
                             this);
        confirm->setObjectName(QStringLiteral("appDialogConfirm"));
        // Enter never deletes or signs out by itself: a question that warns starts on the safe choice.
        (request.type != AppDialogType::info && cancel ? cancel : confirm)->setDefault(true);
        buttons->addWidget(confirm, 1);
        outer->addLayout(buttons);
    }

    QSize sizeHint() const override
    {
        int width = cardMaxWidth;
        if (parentWidget())
            width = qBound(1, parentWidget()->width() - 2 * appDialogSideMargin, cardMaxWidth);
        return QSize(width, layout()->heightForWidth(width));
    }

    QPushButton *cancel = nullptr;
    QPushButton *confirm = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 20, 20);
        painter.fillPath(path, AppThemeColors::current().surface);
    }
};

// Also completes, with no value, when the sheet goes away unclosed (its window closed).
QCoro::Task<std::optional<bool>> appDialogAnswerOf(ModalSheet *sheet)
{
    auto answer = std::make_shared<AsyncResult<std::optional<bool>>>();
    QObject::connect(sheet, &ModalSheet::closed, [answer](bool hasValue, const QVariant &value) {
        answer->set(hasValue ? std::optional<bool>(value.toBool()) : std::nullopt);
    });
    QObject::connect(sheet, &QObject::destroyed, [answer] { answer->set(std::nullopt); });
    co_return co_await answer->wait();
}

class Presenter : public AppDialogPresenter {
public:
    QCoro::Task<std::optional<bool>> show(AppDialogRequest request) override
    {
        return AppDialog::show(std::move(request));
    }
};
} // namespace

QCoro::Task<std::optional<bool>> AppDialog::show(AppDialogRequest request)
{
    if (seam().hasAnswer())
        co_return seam().take(request);
    QWidget *window = hostWindow();
    if (!window) {
        qWarning().noquote() << "AppDialog: no window to open over";
        co_return std::nullopt;
    }
    auto *card = new Card(request);
    auto *sheet = new ModalSheet(window, card, request.barrierDismissible);
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setColor(QColor::fromRgba(0x47000000));
    shadow->setOffset(0, 24);
    shadow->setBlurRadius(60);
    card->setGraphicsEffect(shadow);
    if (card->cancel)
        QObject::connect(card->cancel, &QPushButton::clicked, sheet, [sheet] { sheet->finish(false); });
    QObject::connect(card->confirm, &QPushButton::clicked, sheet, [sheet] { sheet->finish(true); });
    co_return co_await appDialogAnswerOf(sheet);
}

void AppDialog::install()
{
    ServiceLocator::instance().put<AppDialogPresenter>(std::make_shared<Presenter>());
}

QWidget *AppDialog::hostWindow()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    QWidget *fallback = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || widget->windowType() == Qt::Popup
            || widget->windowType() == Qt::ToolTip)
            continue;
        if (qobject_cast<QMainWindow *>(widget))
            return widget;
        if (!fallback)
            fallback = widget;
    }
    return fallback;
}

QString AppDialog::defaultConfirmText()
{
    return L()->commonGotIt();
}

AppDialogBtn AppDialog::defaultConfirmStyle(AppDialogType type)
{
    switch (type) {
    case AppDialogType::info: return AppDialogBtn::primary;
    case AppDialogType::confirm: return AppDialogBtn::warn;
    case AppDialogType::danger: return AppDialogBtn::danger;
    }
    return AppDialogBtn::primary;
}

AppDialogBtn AppDialog::cancelStyle(AppDialogType type)
{
    return type == AppDialogType::danger ? AppDialogBtn::primary : AppDialogBtn::plain;
}

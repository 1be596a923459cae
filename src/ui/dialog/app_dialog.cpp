#include "ui/dialog/app_dialog.h"

#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "core/service/app_dialog_presenter.h"
#include "core/util/async_event.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/theme/app_theme_colors.h"

#include <QApplication>
#include <QDebug>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QQueue>
#include <QVBoxLayout>

namespace {
constexpr int cardMaxWidth = 308;
constexpr int sideMargin = 36;
constexpr int badgeSize = 48;

struct TestSeam {
    QQueue<std::optional<bool>> answers;
    QList<AppDialogRequest> shown;
};

TestSeam &seam()
{
    static TestSeam instance;
    return instance;
}

QColor withAlpha(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

QString css(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

// The round badge naming the dialog's kind.
class Badge : public QWidget {
public:
    Badge(AppDialogType type, QWidget *parent) : QWidget(parent), m_type(type)
    {
        setObjectName(QStringLiteral("appDialogBadge"));
        setFixedSize(badgeSize, badgeSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::current();
        const QColor ink = m_type == AppDialogType::info      ? c.primary
                           : m_type == AppDialogType::confirm ? c.warn
                                                              : c.danger;
        const QColor fill = m_type == AppDialogType::info ? c.primarySoft : withAlpha(ink, 0.16);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawEllipse(rect());
        // A 24-unit icon in the middle.
        p.translate(width() / 2.0 - 12, height() / 2.0 - 12);
        QPen pen(ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        switch (m_type) {
        case AppDialogType::info:
            p.drawEllipse(QRectF(3, 3, 18, 18));
            p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
            p.drawPoint(QPointF(12, 7.8));
            break;
        case AppDialogType::confirm: {
            QPainterPath triangle;
            triangle.moveTo(12, 3.5);
            triangle.lineTo(21.5, 20);
            triangle.lineTo(2.5, 20);
            triangle.closeSubpath();
            p.drawPath(triangle);
            p.drawLine(QPointF(12, 9.5), QPointF(12, 14));
            p.drawPoint(QPointF(12, 17));
            break;
        }
        case AppDialogType::danger:
            p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
            p.drawLine(QPointF(9.5, 6.5), QPointF(10, 4));
            p.drawLine(QPointF(10, 4), QPointF(14, 4));
            p.drawLine(QPointF(14, 4), QPointF(14.5, 6.5));
            p.drawRoundedRect(QRectF(6, 6.5, 12, 14), 2, 2);
            p.drawLine(QPointF(10, 10.5), QPointF(10, 16.5));
            p.drawLine(QPointF(14, 10.5), QPointF(14, 16.5));
            break;
        }
    }

private:
    AppDialogType m_type;
};

QPushButton *makeButton(const QString &text, AppDialogBtn look, QWidget *parent)
{
    const AppThemeColors &c = AppThemeColors::current();
    auto *button = new QPushButton(text, parent);
    button->setCursor(Qt::PointingHandCursor);
    QString fill, ink, outline = QStringLiteral("none");
    switch (look) {
    case AppDialogBtn::primary: fill = css(c.primary); ink = QStringLiteral("#FFFFFF"); break;
    case AppDialogBtn::warn: fill = css(c.warn); ink = QStringLiteral("#FFFFFF"); break;
    case AppDialogBtn::danger:
        fill = css(c.surface2);
        ink = css(c.danger);
        outline = QStringLiteral("1px solid ") + css(c.border);
        break;
    case AppDialogBtn::plain:
        fill = css(c.surface2);
        ink = css(c.textSub);
        outline = QStringLiteral("1px solid ") + css(c.border);
        break;
    }
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: %3;"
                                         " border-radius: 12px; padding: 13px 8px;"
                                         " font-size: 15px; font-weight: 600; }")
                              .arg(fill, ink, outline));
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
        upper->addWidget(new Badge(request.type, this), 0, Qt::AlignLeft);
        upper->addSpacing(16);
        auto *title = new QLabel(request.title, this);
        title->setObjectName(QStringLiteral("appDialogTitle"));
        title->setTextFormat(Qt::PlainText);
        title->setWordWrap(true);
        title->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 700;")
                                 .arg(css(AppThemeColors::current().textPrimary)));
        upper->addWidget(title);
        upper->addSpacing(8);
        auto *content = new QLabel(request.content, this);
        content->setObjectName(QStringLiteral("appDialogContent"));
        content->setTextFormat(Qt::PlainText);
        content->setWordWrap(true);
        content->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;")
                                   .arg(css(AppThemeColors::current().textSub)));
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
        buttons->addWidget(confirm, 1);
        outer->addLayout(buttons);
    }

    QSize sizeHint() const override
    {
        int width = cardMaxWidth;
        if (parentWidget())
            width = qBound(1, parentWidget()->width() - 2 * sideMargin, cardMaxWidth);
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
QCoro::Task<std::optional<bool>> answerOf(ModalSheet *sheet)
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
    if (!seam().answers.isEmpty()) {
        seam().shown.append(request);
        co_return seam().answers.dequeue();
    }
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
    co_return co_await answerOf(sheet);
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

void AppDialog::setNextAnswerForTesting(std::optional<bool> answer)
{
    seam().answers.enqueue(answer);
}

QList<AppDialogRequest> AppDialog::shownForTesting()
{
    return seam().shown;
}

void AppDialog::resetForTesting()
{
    seam() = TestSeam{};
}

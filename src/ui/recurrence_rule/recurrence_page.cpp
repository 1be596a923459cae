/*
 * Provides the common frame of the repeat editors and the summary box they end with. The
 * constructor lays an app bar over a scroll area whose centred column derived pages fill through
 * column(). Done calls beforeDone() and closes with the shared properties wrapped in a QVariant,
 * while the back arrow and Escape close with no value. open() pushes a page, awaits that result
 * and unwraps it with resultProperties().
 */
#include "ui/recurrence_rule/recurrence_page.h"

#include "core/l10n/app_localizations.h"
#include "ui/routers/navigator.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/line_glyph.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace {
constexpr int recurrencePageColumnWidth = 560;
constexpr int recurrencePageIconSize = 20;
} // namespace

RecurrencePage::RecurrencePage(const QString &name, const QString &title,
                               std::shared_ptr<RecurrenceProperties> properties, QWidget *parent)
    : Page(parent)
    , m_properties(std::move(properties))
{
    setObjectName(name);
    AppTheme::setLook(this, Look::page);

    auto *bar = new AppBar(title, this);
    auto *done = new QPushButton(L()->commonDone(), bar);
    done->setObjectName(QStringLiteral("recurrenceDone"));
    done->setProperty("role", QStringLiteral("textStrong"));
    done->setCursor(Qt::PointingHandCursor);
    bar->addAction(done);
    connect(bar, &AppBar::backRequested, this, [this] { close(); });
    // beforeDone() comes first so that an editor's last writes are in the properties when the page
    // closes with them. The virtual call is made on a click, long after construction, so the
    // derived override is the one that runs.
    connect(done, &QPushButton::clicked, this, [this] {
        beforeDone();
        close(QVariant::fromValue(m_properties));
    });

    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    auto *content = new QWidget;
    content->setObjectName(name + QStringLiteral("Content"));
    // The selector names this one widget, so the style does not spread to the children. The page
    // name therefore has to be usable as a style sheet identifier.
    content->setStyleSheet(QStringLiteral("#%1Content { background: transparent; }").arg(name));
    auto *centre = new QHBoxLayout(content);
    centre->setContentsMargins(0, 0, 0, 0);
    auto *columnWidget = new QWidget(content);
    columnWidget->setMaximumWidth(recurrencePageColumnWidth);
    m_column = new QVBoxLayout(columnWidget);
    m_column->setContentsMargins(20, 16, 20, 24);
    m_column->setSpacing(0);
    // The 1 : 100 : 1 stretches give the column nearly the full width on a narrow page, about 400
    // of 408 pixels. On a wide one it stops at 560 and the rest is split evenly, so a width of
    // 1000 leaves 220 on either side.
    centre->addStretch(1);
    centre->addWidget(columnWidget, 100);
    centre->addStretch(1);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(name + QStringLiteral("Scroll"));
    scroll->setWidget(content);
    // Makes the content follow the viewport's width. Without it the content would keep its own
    // size and the centring above would have no effect.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // The viewport is a widget with a background of its own, so it has to be switched off as well
    // for the page's look to show through.
    scroll->viewport()->setAutoFillBackground(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll, 1);
}

void RecurrencePage::keyPressEvent(QKeyEvent *event)
{
    // Escape goes back, as the arrow does; a sheet open over the page takes it first.
    if (event->key() == Qt::Key_Escape) {
        // Closing without a value makes open() complete with null, although edits already made to
        // the shared properties remain.
        close();
        return;
    }
    Page::keyPressEvent(event);
}

QCoro::Task<std::shared_ptr<RecurrenceProperties>> RecurrencePage::open(Navigator *navigator,
                                                                        RecurrencePage *page)
{
    const QVariant result = co_await navigator->pushPageForResult(page);
    co_return resultProperties(result);
}

std::shared_ptr<RecurrenceProperties> RecurrencePage::resultProperties(const QVariant &result)
{
    // value() returns a default-constructed pointer, which is null, when the variant is empty or
    // holds another type, so no separate check is needed.
    return result.value<std::shared_ptr<RecurrenceProperties>>();
}

QLabel *RecurrencePage::sectionLabel(const QString &text, const QString &name, QWidget *parent)
{
    // Without a parent given, the label belongs to the page, which is why this helper is not
    // static as card() is.
    auto *label = new QLabel(text, parent ? parent : this);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    AppTypography::setRole(label, TextRole::section, TextTone::sub);
    label->setIndent(4);
    return label;
}

// The gaps are added by hand because the columns that use this set their own spacing to 0.
void RecurrencePage::addSection(QBoxLayout *layout, QWidget *header)
{
    layout->addSpacing(14);
    layout->addWidget(header);
    layout->addSpacing(8);
}

QFrame *RecurrencePage::card(const QString &name, QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    // The name in the selector keeps the background off child widgets; a bare QFrame rule would
    // also match labels, since QLabel derives from QFrame. QColor::name() gives #rrggbb, so any
    // transparency in the colour is not carried over. The colour is fixed when the card is made.
    frame->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 14px; }")
                             .arg(name, AppThemeColors::current().surface.name()));
    return frame;
}

RecurrenceSummaryBox::RecurrenceSummaryBox(const QString &name, QWidget *parent)
    : QFrame(parent)
    , m_text(new QLabel(this))
{
    const AppThemeColors &c = AppThemeColors::current();
    setObjectName(name);
    setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 12px; }")
                      .arg(name, c.primarySoft.name()));
    auto *icon = new QLabel(this);
    QPixmap picture(QSize(recurrencePageIconSize, recurrencePageIconSize) * 2);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the picture is handed to the icon label, as a
        // pixmap should not be copied while it is still being painted on.
        QPainter painter(&picture);
        LineGlyph::paint(painter, LineGlyph::Shape::repeat, QRectF(0, 0, recurrencePageIconSize, recurrencePageIconSize), c.primary);
    }
    icon->setPixmap(picture);
    m_text->setObjectName(name + QStringLiteral("Text"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    AppTypography::setRole(m_text, TextRole::label, TextTone::accent);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(10);
    // Aligned to the top so that the mark stays beside the first line when the summary wraps.
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
}

void RecurrenceSummaryBox::setText(const QString &text)
{
    m_text->setText(text);
}

QString RecurrenceSummaryBox::text() const
{
    return m_text->text();
}
#include "moc_recurrence_page.cpp"

/*
 * A form row is built from widgets held in a layout plus a little painting: the icon tile, texts,
 * value and chevron are child widgets, while press feedback and the hairline are drawn in
 * paintEvent. Construction fixes the row's parts from its Config, and the setters later change
 * only texts, the trailing widget or the hairline. Rows that are not tappable bypass TapArea's
 * press and key handling. LessonFormCard stacks finished rows in a column without gaps, so each
 * row's own hairline acts as the divider.
 */
#include "ui/lesson/add_lesson/lesson_form_row.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/svg_icon.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int lessonFormRowEdge = 14;
constexpr int lessonFormRowTile = 30;
constexpr int lessonFormRowIconSize = 17;
constexpr int lessonFormRowChevronSize = 16;

// The icon tile and the chevron, drawn in the theme's colours of the moment.
class RowIcon : public QWidget {
public:
    RowIcon(QString path, bool isTile, QWidget *parent)
        : QWidget(parent)
        , m_path(std::move(path))
        , m_tile(isTile)
    {
        // Clicks fall through to the row underneath, so pressing the icon or chevron counts as
        // pressing the row.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(m_tile ? QSize(lessonFormRowTile, lessonFormRowTile) : QSize(lessonFormRowChevronSize, lessonFormRowChevronSize));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!m_tile) {
            painter.drawPixmap(0, 0, SvgIcon::pixmap(m_path, size(), devicePixelRatioF(), c.textMute));
            return;
        }
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(shape, c.primarySoft);
        // Integer division gives (30 - 17) / 2 = 6, so the icon sits half a pixel up and left of
        // the exact centre.
        const int offset = (lessonFormRowTile - lessonFormRowIconSize) / 2;
        painter.drawPixmap(offset, offset, SvgIcon::pixmap(m_path, QSize(lessonFormRowIconSize, lessonFormRowIconSize),
                                                           devicePixelRatioF(), c.primaryInk));
    }

private:
    QString m_path;
    bool m_tile;
};
} // namespace

// The config is moved into m_config, which is declared before the labels and so is ready when
// m_label reads it; from there on only m_config may be read. The labels start without a parent and
// get this row as theirs once they join its layout.
LessonFormRow::LessonFormRow(Config config, QWidget *parent)
    : TapArea(parent)
    , m_config(std::move(config))
    , m_label(new QLabel(m_config.label))
    , m_subtitle(new QLabel)
    , m_value(new ElidedLabel)
    , m_row(new QHBoxLayout(this))
{
    setObjectName(m_config.objectName);
    setAccessibleName(m_config.label);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(56);
    // Takes back the pointing cursor and keyboard focus a tappable row has, so a static row does
    // not look or act like a button.
    if (!m_config.tappable) {
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    m_row->setContentsMargins(lessonFormRowEdge, 10, lessonFormRowEdge, 10);
    m_row->setSpacing(12);
    m_row->addWidget(new RowIcon(iconPath(m_config.icon), true, this));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_label->setObjectName(m_config.objectName + QStringLiteral("Label"));
    m_label->setTextFormat(Qt::PlainText);
    AppTypography::setRole(m_label, TextRole::body, TextTone::primary);
    m_subtitle->setObjectName(m_config.objectName + QStringLiteral("Subtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    AppTypography::setRole(m_subtitle, TextRole::caption, TextTone::mute);
    // Hidden until setSubtitle gets some text, so a row without one takes no height for it.
    m_subtitle->hide();
    texts->addWidget(m_label);
    texts->addWidget(m_subtitle);
    m_row->addLayout(texts);
    // The stretch keeps a trailing widget at the right edge when the value, which has a stretch of
    // its own, is hidden.
    m_row->addStretch(1);

    m_value->setObjectName(m_config.objectName + QStringLiteral("Value"));
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AppTypography::setRole(m_value, TextRole::body, TextTone::sub);
    m_row->addWidget(m_value, 2);
    if (m_config.chevron)
        m_row->addWidget(new RowIcon(iconPath(QStringLiteral("chevron")), false, this));
}

QString LessonFormRow::iconPath(const QString &name)
{
    return QStringLiteral(":/add_lesson/images/%1.svg").arg(name);
}

void LessonFormRow::setValue(const QString &value)
{
    m_value->setFullText(value);
}

QString LessonFormRow::value() const
{
    return m_value->fullText();
}

void LessonFormRow::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void LessonFormRow::setLast(bool last)
{
    // The flag only affects painting, so a repaint is enough and no new layout is needed.
    m_config.last = last;
    update();
}

void LessonFormRow::setLabel(const QString &label)
{
    m_label->setText(label);
    setAccessibleName(label);
}

// The row disposes of the widget it showed before, so callers must not keep using a replaced one.
// The value label is hidden but stays in the layout, which keeps its index usable as the insertion
// point, ahead of the chevron.
void LessonFormRow::setTrailing(QWidget *trailing)
{
    if (m_trailing) {
        m_row->removeWidget(m_trailing);
        m_trailing->deleteLater();
    }
    m_trailing = trailing;
    m_value->setVisible(!trailing);
    if (trailing)
        m_row->insertWidget(m_row->indexOf(m_value), trailing, 0, Qt::AlignRight | Qt::AlignVCenter);
}

// QWidget's own handler ignores the press, so on a row that is not tappable it travels on to the
// parent.
void LessonFormRow::mousePressEvent(QMouseEvent *event)
{
    if (m_config.tappable)
        TapArea::mousePressEvent(event);
    else
        QWidget::mousePressEvent(event);
}

void LessonFormRow::keyPressEvent(QKeyEvent *event)
{
    if (m_config.tappable)
        TapArea::keyPressEvent(event);
    else
        QWidget::keyPressEvent(event);
}

void LessonFormRow::paintEvent(QPaintEvent *)
{
    const AppThemeColors &c = AppThemeColors::of(this);
    QPainter painter(this);
    if (m_config.tappable)
        paintInteraction(painter, QRectF(rect()).adjusted(4, 3, -4, -3), 10, c.textPrimary);
    if (!m_config.last) {
        painter.setPen(QPen(c.borderSoft, 1));
        // 14 + 30 + 12 = 56, the x where the label starts: edge, tile and the layout's spacing.
        // Changing the spacing in the constructor means changing this 12 too.
        const int left = lessonFormRowEdge + lessonFormRowTile + 12;
        painter.drawLine(left, height() - 1, width() - lessonFormRowEdge, height() - 1);
    }
}

LessonFormCard::LessonFormCard(const QList<QWidget *> &rows, const QString &objectName,
                               QWidget *parent)
    : QFrame(parent)
{
    setObjectName(objectName);
    AppTheme::setLook(this, Look::card);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    // Adding a row to the layout makes the card its parent, so the rows are deleted with the card.
    for (QWidget *row : rows)
        column->addWidget(row);
}
#include "moc_lesson_form_row.cpp"

/*
 * Shows a colour as its name and a small painted square, both set together through setColor(). The
 * whole widget lets the mouse pass, so clicks reach the widget it lies on. The colour itself is
 * stored in the swatch, and color() reads it back from there.
 */
#include "ui/lesson/add_lesson/lesson_color_value.h"

#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {
// The 16-pixel swatch of the lesson colour.
class lessonColorValueSwatch : public QWidget {
public:
    explicit lessonColorValueSwatch(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("lessonColorSwatch"));
        setFixedSize(16, 16);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppThemeColors::of(this).border, 1));
        painter.setBrush(m_color);
        // The half-pixel inset makes the 16-pixel square run from 0.5 to 15.5, so the one-pixel
        // border centred on that edge stays inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }

private:
    QColor m_color;
};
} // namespace

LessonColorValue::LessonColorValue(QWidget *parent)
    : QWidget(parent)
    , m_name(new QLabel(this))
    , m_swatch(new lessonColorValueSwatch(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_name->setObjectName(QStringLiteral("lessonColorName"));
    m_name->setTextFormat(Qt::PlainText);
    AppTypography::setRole(m_name, TextRole::body, TextTone::sub);
    row->addWidget(m_name);
    row->addWidget(m_swatch);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LessonColorValue::setColor(const QColor &color, const QString &name)
{
    m_name->setText(name);
    // The cast holds because the constructor puts nothing but this class in m_swatch; the header
    // only knows it as a QWidget.
    static_cast<lessonColorValueSwatch *>(m_swatch)->setColor(color);
}

QColor LessonColorValue::color() const
{
    return static_cast<lessonColorValueSwatch *>(m_swatch)->color();
}
#include "moc_lesson_color_value.cpp"

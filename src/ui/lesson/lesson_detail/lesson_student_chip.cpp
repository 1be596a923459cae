#include "ui/lesson/lesson_detail/lesson_student_chip.h"

#include "ui/lesson/lesson_detail/lesson_detail_glyph.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/elided_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <algorithm>

namespace {
constexpr int chipHeight = 32;
constexpr int nameMaxWidth = 140;
} // namespace

QColor LessonStudentChip::darken(const QColor &color)
{
    float h = 0, s = 0, l = 0, a = 0;
    color.toHsl().getHslF(&h, &s, &l, &a);
    return QColor::fromHslF(h, s, std::clamp(l * 0.6f, 0.0f, 1.0f), a).toRgb();
}

QColor LessonStudentChip::ink(const QColor &color, bool dark)
{
    if (!dark)
        return darken(color);
    float h = 0, s = 0, l = 0, a = 0;
    color.toHsl().getHslF(&h, &s, &l, &a);
    return QColor::fromHslF(h, s, std::clamp(l + (1.0f - l) * 0.4f, 0.0f, 1.0f), a).toRgb();
}

LessonStudentChip::LessonStudentChip(const QString &name, const QColor &color, Mark mark,
                                     QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_color(color)
    , m_ink(ink(color, AppTheme::isDark()))
    , m_mark(mark)
{
    setObjectName(QStringLiteral("lessonStudentChip"));
    setFixedHeight(chipHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);

    auto *label = new ElidedLabel(name, this);
    label->setObjectName(QStringLiteral("studentName"));
    label->setMaximumWidth(nameMaxWidth);
    QFont f = label->font();
    f.setPixelSize(14);
    f.setWeight(QFont::Medium);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(m_ink.name()));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, mark == Mark::remove ? 4 : 10, 0);
    row->setSpacing(4);
    row->addWidget(label);
    if (mark == Mark::remove) {
        auto *remove = new QToolButton(this);
        remove->setObjectName(QStringLiteral("studentRemove"));
        remove->setIcon(LessonDetailGlyph::icon(LessonDetailGlyph::Shape::closeMark, m_ink, 16));
        remove->setIconSize(QSize(16, 16));
        remove->setFixedSize(24, 24);
        remove->setCursor(Qt::PointingHandCursor);
        remove->setAutoRaise(true);
        remove->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 12px; }"
                                             " QToolButton:hover { background: %1; }")
                                  .arg(QColor(m_color.red(), m_color.green(), m_color.blue(), 46)
                                           .name(QColor::HexArgb)));
        connect(remove, &QToolButton::clicked, this, &LessonStudentChip::removeRequested);
        row->addWidget(remove);
    } else {
        auto *status = new LessonDetailGlyph::View(mark == Mark::signedIn
                                                       ? LessonDetailGlyph::Shape::checkCircle
                                                       : LessonDetailGlyph::Shape::crossCircle,
                                                   m_ink, 16, this);
        status->setObjectName(mark == Mark::signedIn ? QStringLiteral("studentSignedIn")
                                                     : QStringLiteral("studentNotSignedIn"));
        row->addWidget(status);
    }
}

bool LessonStudentChip::event(QEvent *event)
{
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave
        || event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
        update();
    return QWidget::event(event);
}

void LessonStudentChip::paintEvent(QPaintEvent *)
{
    QColor fill = m_color;
    fill.setAlphaF(underMouse() ? 0.2f : 0.12f);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(hasFocus() ? QPen(m_ink, 1.5) : Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), height() / 2.0,
                            height() / 2.0);
}

void LessonStudentChip::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    QWidget::mouseReleaseEvent(event);
}

void LessonStudentChip::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
        || event->key() == Qt::Key_Space) {
        Q_EMIT tapped();
        return;
    }
    QWidget::keyPressEvent(event);
}

/*
 * A tinted, rounded banner that lays out an info mark, a wrapping hint, an optional bind button
 * and a close mark in one row. It keeps no state of its own: clicks leave as bindRequested or
 * closeRequested, and the owner has to act on them, since the tip doesn't hide itself. Without
 * students the bind button is never built, so bindRequested can't fire.
 */
#include "ui/lesson/lesson_note/note_bind_tip.h"

#include "core/l10n/app_localizations.h"
#include "ui/lesson/lesson_detail/lesson_detail_glyph.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/line_glyph.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {
class InfoMark : public QWidget {
public:
    explicit InfoMark(QWidget *parent) : QWidget(parent) { setFixedSize(16, 16); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        LineGlyph::paint(p, LineGlyph::Shape::info, QRectF(rect()), AppThemeColors::of(this).success, 1.6);
    }
};
} // namespace

NoteBindTip::NoteBindTip(bool hasStudents, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("noteBindTip"));
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();
    auto *row = new QHBoxLayout(this);
    // The right margin is smaller because the 28 wide close button brings its own space: (28 - 14)
    // / 2 = 7 beside the icon, which with 6 comes close to the 12 on the left.
    row->setContentsMargins(12, 10, 6, 10);
    row->setSpacing(8);
    row->addWidget(new InfoMark(this), 0, Qt::AlignTop);
    auto *hint = new QLabel(texts->noteBindWechatHint(), this);
    hint->setObjectName(QStringLiteral("noteBindHint"));
    hint->setWordWrap(true);
    AppTypography::setRole(hint, TextRole::small, TextTone::success);
    row->addWidget(hint, 1);
    if (hasStudents) {
        auto *bind = new QPushButton(texts->noteBindWechatBtn(), this);
        bind->setObjectName(QStringLiteral("noteBindButton"));
        AppTheme::setLook(bind, Look::successButton);
        AppTypography::setRole(bind, TextRole::smallStrong);
        bind->setCursor(Qt::PointingHandCursor);
        connect(bind, &QPushButton::clicked, this, &NoteBindTip::bindRequested);
        row->addWidget(bind, 0, Qt::AlignVCenter);
    }
    auto *close = new QPushButton(this);
    close->setObjectName(QStringLiteral("noteBindClose"));
    AppTheme::setLook(close, Look::textButton);
    // The icon is coloured once, from the palette current at construction; the info mark and the
    // tint look theirs up at each paint.
    close->setIcon(LessonDetailGlyph::icon(LessonDetailGlyph::Shape::close, c.success, 14));
    close->setIconSize(QSize(14, 14));
    close->setFixedSize(28, 28);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, &NoteBindTip::closeRequested);
    row->addWidget(close, 0, Qt::AlignTop);
}

void NoteBindTip::paintEvent(QPaintEvent *)
{
    QColor tint = AppThemeColors::of(this).success;
    // Only this local copy of the colour is made translucent, so whatever lies behind the tip
    // shows through.
    tint.setAlphaF(0.16f);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 12, 12);
    p.fillPath(path, tint);
}
#include "moc_note_bind_tip.cpp"

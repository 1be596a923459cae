/*
 * Builds the form for a lesson that has a title row but no student or hours row, under a banner
 * with an explanatory text. The class does not override refresh(), so the constructor's last call
 * runs the inherited one, after all the rows are in place.
 */
#include "ui/lesson/add_lesson/add_temp_lesson_page.h"

#include "core/l10n/app_localizations.h"
#include "ui/lesson/add_lesson/lesson_form_row.h"
#include "ui/lesson/add_lesson/lesson_title_row.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/svg_icon.h"

#include <QBoxLayout>
#include <QLabel>

namespace {
// The banner is returned without a parent; the caller has to add it to a layout, which gives it
// one.
QWidget *infoBanner()
{
    auto *banner = new QFrame;
    banner->setObjectName(QStringLiteral("tempLessonInfo"));
    AppTheme::setLook(banner, Look::tintedCard);
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    auto *icon = new QLabel(banner);
    icon->setPixmap(SvgIcon::pixmap(LessonFormRow::iconPath(QStringLiteral("info")), QSize(18, 18),
                                    banner->devicePixelRatioF(), AppThemeColors::current().primaryInk));
    auto *text = new QLabel(L()->tempLessonInfo(), banner);
    text->setObjectName(QStringLiteral("tempLessonInfoText"));
    text->setWordWrap(true);
    AppTypography::setRole(text, TextRole::caption, TextTone::accentInk);
    row->addWidget(icon, 0, Qt::AlignTop);
    // The stretch gives the text all the width the icon leaves, and the text wraps within it while
    // the icon stays level with its top.
    row->addWidget(text, 1);
    return banner;
}
} // namespace

// state() can be used in the initializer list because the base, which is given tabState, is
// constructed first.
AddTempLessonPage::AddTempLessonPage(AddTempLessonPageState *tabState, QWidget *parent)
    : BaseAddLessonPage(tabState, QStringLiteral("addTempLessonTab"), parent)
    , m_title(new LessonTitleRow(state(), nullptr))
{
    column()->addWidget(infoBanner());
    column()->addWidget(buildCard({m_title, dateRow(), timeRow(), durationRow()},
                                  QStringLiteral("lessonTimeCard")));
    column()->addWidget(buildCard({colorRow(true)}, QStringLiteral("lessonColorCard")));
    column()->addWidget(repeatCard());
    column()->addWidget(reminderCard());
    column()->addStretch(1);
    refresh();
}

void AddTempLessonPage::unfocusTitle()
{
    // No null check is needed, since the title row is made in the initializer list.
    m_title->unfocus();
}
#include "moc_add_temp_lesson_page.cpp"

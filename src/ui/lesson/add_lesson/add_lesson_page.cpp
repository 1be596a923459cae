#include "ui/lesson/add_lesson/add_lesson_page.h"

#include "core/l10n/app_localizations.h"
#include "ui/lesson/add_lesson/add_lesson_logic.h"
#include "ui/lesson/add_lesson/add_multiple_lesson_page.h"
#include "ui/lesson/add_lesson/add_single_lesson_page.h"
#include "ui/lesson/add_lesson/add_temp_lesson_page.h"
#include "ui/lesson/add_lesson/lesson_form_row.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/lesson_guide.h"
#include "ui/lesson/lesson_detail/lesson_detail_glyph.h"
#include "ui/routers/navigator.h"
#include "ui/routers/typed_input.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"
#include "ui/widgets/bar_surface.h"
#include "ui/widgets/svg_icon.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

namespace {
// One tab label; the chosen one is drawn in the primary colour and underlined.
class TabButton : public QPushButton {
public:
    TabButton(const QString &text, QWidget *parent)
        : QPushButton(text, parent)
    {
        setCheckable(true);
        setAutoExclusive(true);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppThemeColors &c = AppThemeColors::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse() && !isChecked())
            painter.fillRect(rect().adjusted(4, 4, -4, -4), c.surface2);
        painter.setFont(AppTypography::font(isChecked() ? TextRole::labelStrong : TextRole::label, font()));
        painter.setPen(isChecked() ? c.primaryInk : c.textSub);
        painter.drawText(rect().adjusted(0, 0, 0, -4), Qt::AlignCenter, text());
        if (isChecked()) {
            const int width = painter.fontMetrics().horizontalAdvance(text()) + 8;
            painter.setPen(Qt::NoPen);
            painter.setBrush(c.primary);
            painter.drawRoundedRect(QRectF((this->width() - width) / 2.0, height() - 4, width, 3), 1.5, 1.5);
        }
        if (FocusRing::shown(this)) {
            painter.setPen(QPen(AppTheme::focusRing(AppTheme::isDark()), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
        }
    }
};
} // namespace

AddLessonPage::AddLessonPage(const QDateTime &selectedDateTime, bool showGuide,
                             const std::optional<QString> &scheduleId, QWidget *parent)
    : Page(parent)
    , m_logic(new AddLessonLogic(selectedDateTime, scheduleId, this))
    , m_stack(new QStackedWidget(this))
    , m_save(new QPushButton(this))
    , m_showGuide(showGuide)
{
    const auto t = L();
    setObjectName(QStringLiteral("addLessonPage"));
    AppTheme::setLook(this, Look::page);
    m_logic->setHost(this);

    auto *bar = new AppBar(t->lessonAddPageTitle(), this);
    const QColor ink = AppThemeColors::current().textPrimary;
    bar->backButton()->setIcon(LessonDetailGlyph::icon(LessonDetailGlyph::Shape::close, ink, 20));
    bar->backButton()->setAccessibleName(t->actionCancel());
    connect(bar, &AppBar::backRequested, this, [this] { requestClose(); });

    auto *tabBar = new QWidget(this);
    tabBar->setObjectName(QStringLiteral("addLessonTabBar"));
    tabBar->setFixedWidth(640);
    auto *tabRow = new QHBoxLayout(tabBar);
    tabRow->setContentsMargins(16, 0, 16, 0);
    tabRow->setSpacing(0);
    // Every form gets its defaults now, so that the save and the leave question see all three;
    // a tab's widgets only when it first shows, since most lessons are added on the first tab.
    m_tabs = {{t->addLessonSingleTab(), new AddSingleLessonPageState(m_logic->form(LessonForm::single), this)},
              {t->addLessonMultipleTab(), new AddMultipleLessonPageState(m_logic->form(LessonForm::multiple), this)},
              {t->addLessonTempTab(), new AddTempLessonPageState(m_logic->form(LessonForm::temporary), this)}};
    for (int index = 0; index < m_tabs.size(); ++index) {
        auto *button = new TabButton(m_tabs.at(index).label, tabBar);
        button->setObjectName(QStringLiteral("addLessonTab%1").arg(index));
        connect(button, &QPushButton::clicked, this, [this, index] { setCurrentTab(index); });
        tabRow->addWidget(button);
        m_tabButtons << button;
    }
    // A bar of its own, edged above: the form visibly scrolls under it rather than being cut
    // off in the open.
    auto *saveBar = new BarSurface(this);
    saveBar->setHairlineAbove(true);
    saveBar->setObjectName(QStringLiteral("addLessonSaveBar"));
    auto *saveColumn = new QVBoxLayout(saveBar);
    saveColumn->setContentsMargins(16, 10, 16, 14);
    saveColumn->setSpacing(6);
    // A save whose answer was lost is still being found out about.
    auto *confirming = new QLabel(t->writeConfirming(), saveBar);
    confirming->setObjectName(QStringLiteral("addLessonConfirming"));
    AppTypography::setRole(confirming, TextRole::caption, TextTone::warn);
    confirming->setVisible(false);
    saveColumn->addWidget(confirming, 0, Qt::AlignHCenter);
    auto *saveRow = new QHBoxLayout;
    saveRow->setContentsMargins(0, 0, 0, 0);
    saveColumn->addLayout(saveRow);
    m_save->setObjectName(QStringLiteral("addLessonSave"));
    m_save->setText(t->lessonSaveBtn());
    m_save->setIcon(QIcon(SvgIcon::pixmap(LessonFormRow::iconPath(QStringLiteral("check")), QSize(18, 18),
                                          devicePixelRatioF(), AppTheme::onPrimary(AppTheme::isDark()))));
    m_save->setIconSize(QSize(18, 18));
    m_save->setFixedHeight(48);
    m_save->setMaximumWidth(640);
    m_save->setCursor(Qt::PointingHandCursor);
    AppTheme::setLook(m_save, Look::pillButton);
    AppTypography::setRole(m_save, TextRole::sheetTitle);
    saveRow->addWidget(m_save);
    connect(m_save, &QPushButton::clicked, m_logic, [this] { m_logic->onSave(); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(tabBar, 0, Qt::AlignHCenter);
    column->addWidget(m_stack, 1);
    column->addWidget(saveBar);

    connect(m_logic, &AddLessonLogic::closeRequested, this, [this] {
        if (!isClosed())
            close();
    });
    connect(m_logic, &AddLessonLogic::confirmingChanged, confirming, &QLabel::setVisible);
    setCurrentTab(0);
    guardTypedInput();
    m_logic->keepChoices();
    followWrite(m_logic->formWrite());
}

AddLessonPage *AddLessonPage::open(const QDateTime &selectedDateTime, bool showGuide,
                                   const std::optional<QString> &scheduleId)
{
    Navigator *navigator = Navigator::instance();
    if (!navigator)
        return nullptr;
    auto *page = new AddLessonPage(selectedDateTime, showGuide, scheduleId);
    navigator->pushPage(page);
    return page;
}

BaseAddLessonPage *AddLessonPage::tab(int index)
{
    if (index < 0 || index >= m_tabs.size())
        return nullptr;
    TabInfo &info = m_tabs[index];
    if (info.page)
        return info.page;
    // While the page has no parent yet (it is being made), a tab is made inside the stack and the
    // page's move into its window styles it with the rest; made apart and moved in, each of its
    // widgets had the style sheet worked out twice. Later a tab is made apart and moved in, which
    // styles it and sizes its scroll area: made inside a stack already on screen, the scroll area
    // kept its form's sizes from before it was styled. A tab once made stays, keeping what was
    // typed while another is shown.
    QWidget *home = parentWidget() ? nullptr : m_stack;
    switch (index) {
    case LessonForm::single:
        info.page = new AddSingleLessonPage(static_cast<AddSingleLessonPageState *>(info.state), home);
        break;
    case LessonForm::multiple:
        info.page = new AddMultipleLessonPage(static_cast<AddMultipleLessonPageState *>(info.state), home);
        break;
    default:
        info.page = new AddTempLessonPage(static_cast<AddTempLessonPageState *>(info.state), home);
        break;
    }
    m_stack->addWidget(info.page);
    return info.page;
}

void AddLessonPage::setCurrentTab(int index)
{
    m_logic->setCurrentTab(index);
    m_stack->setCurrentWidget(tab(index));
    m_tabButtons.at(index)->setChecked(true);
}

bool AddLessonPage::mayClose()
{
    if (!Page::mayClose())
        return false;
    if (!m_logic->hasChoices())
        return true;
    [](QPointer<AddLessonPage> self) -> QCoro::Task<void> {
        const bool discard = co_await TypedInput::askToDiscard();
        if (self && discard)
            self->close();
    }(this);
    return false;
}

void AddLessonPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        requestClose();
        return;
    }
    Page::keyPressEvent(event);
}

void AddLessonPage::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    if (m_showGuide && !m_guideStarted) {
        m_guideStarted = true;
        QTimer::singleShot(200, this, &AddLessonPage::startGuide);
    }
}

void AddLessonPage::startGuide()
{
    const auto t = L();
    auto *single = static_cast<AddSingleLessonPage *>(tab(LessonForm::single));
    LessonGuide::start(this, {{single->studentRow(), t->lessonShowcaseSelectStudent()},
                             {m_save, t->lessonAddGuideDesc()}});
}
#include "moc_add_lesson_page.cpp"

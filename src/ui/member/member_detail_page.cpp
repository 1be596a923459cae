#include "ui/member/member_detail_page.h"

#include "core/app/route_navigator.h"
#include "core/app/service_locator.h"
#include "core/l10n/app_localizations.h"
#include "ui/dialog/app_dialog.h"
#include "ui/routers/desktop_side_panel.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QVariantMap memberDetailPageDescribe(const Member &member)
{
    QVariantMap map{{QStringLiteral("name"), member.name}};
    if (member.id)
        map.insert(QStringLiteral("id"), *member.id);
    return map;
}
} // namespace

MemberDetailPage::MemberDetailPage(Member member, QWidget *parent)
    : PlaceholderPage(L()->memberDetailTitle(), memberDetailPageDescribe(member), parent)
    , m_member(std::move(member))
{
    setObjectName(QStringLiteral("memberDetailPage"));
    // Until the detail arrives, its two ways to the student's lessons stand here.
    if (auto *column = qobject_cast<QVBoxLayout *>(layout()); column && m_member.id) {
        const auto texts = L();
        auto *row = new QHBoxLayout;
        row->setContentsMargins(24, 0, 24, 32);
        row->setSpacing(12);
        row->addStretch();
        const QVariantMap arguments{{QStringLiteral("memberId"), *m_member.id},
                                    {QStringLiteral("memberName"), m_member.name}};
        const QList<QPair<QString, QString>> entries{
            {QStringLiteral("/MemberLessonRecordPage"), texts->excelSheetName()},
            {QStringLiteral("/MemberUpcomingLessonPage"), texts->memberUpcomingTitle()}};
        for (const auto &[route, title] : entries) {
            auto *button = new QPushButton(title, this);
            button->setObjectName(route == entries.first().first ? QStringLiteral("memberDetailRecords")
                                                                 : QStringLiteral("memberDetailUpcoming"));
            AppTheme::setLook(button, Look::chip);
            button->setCursor(Qt::PointingHandCursor);
            connect(button, &QPushButton::clicked, this, [route, arguments] {
                if (auto *navigator = locate<RouteNavigator>())
                    navigator->push(route, arguments);
            });
            row->addWidget(button);
        }
        row->addStretch();
        column->addLayout(row);
    }
    // Back gives the student to whoever opened the page.
    if (auto *bar = findChild<AppBar *>()) {
        disconnect(bar, &AppBar::backRequested, this, nullptr);
        connect(bar, &AppBar::backRequested, this, [this] { close(QVariant::fromValue(m_member)); });
    }
}

MemberDetailPage *MemberDetailPage::open(const Member &member)
{
    QWidget *window = AppDialog::hostWindow();
    if (!window)
        return nullptr;
    auto *page = new MemberDetailPage(member);
    // A side panel of its own, so that it also shows over the lesson detail's panel.
    new DesktopSidePanel(page, window);
    return page;
}

void MemberDetailPage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close(QVariant::fromValue(m_member));
        return;
    }
    PlaceholderPage::keyPressEvent(event);
}
#include "moc_member_detail_page.cpp"

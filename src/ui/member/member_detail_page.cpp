#include "ui/member/member_detail_page.h"

#include "core/l10n/app_localizations.h"
#include "ui/dialog/app_dialog.h"
#include "ui/routers/desktop_side_panel.h"
#include "ui/widgets/app_bar.h"

#include <QKeyEvent>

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

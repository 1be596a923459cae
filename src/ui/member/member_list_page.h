#pragma once

#include "core/bean/member/member.h"
#include "ui/member/member_list_logic.h"
#include "ui/routers/page.h"

#include <QCoro/QCoroTask>
#include <optional>

class AppBar;
class LoadStateLayout;
class MemberIndexBar;
class MemberListHeader;
class MemberListView;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;

// The student list in its four modes (see MemberListLogic::Mode). Mode 0 closes with the
// tapped Member, mode 1 with the ticked QList<Member> (the given ones included) from its done
// button; leaving closes with nothing.
class MemberListPage : public Page {
    Q_OBJECT
public:
    MemberListPage(MemberListLogic::Mode mode, QList<Member> selectedMembers = {},
                   std::optional<QString> tagId = std::nullopt, QWidget *parent = nullptr);

    MemberListLogic *logic() const { return m_logic; }
    MemberListView *listView() const { return m_list; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildSignedIn();
    QWidget *buildSignedOut();
    QToolButton *buildReconcileMenu();
    QWidget *buildEmpty();
    QWidget *buildNoMatch();
    void refresh();
    // The colours kept in icons and style sheets, again after a switch of look.
    void restyle();
    void placeFloating();
    void showHeader(bool visible);
    QCoro::Task<void> showSortSheet();
    QCoro::Task<void> openDetail(SharedMember member);
    QCoro::Task<void> openRenew(SharedMember member);
    QCoro::Task<void> signIn();
    void addStudent();
    void onCardTapped(const SharedMember &member);

    MemberListLogic *m_logic;
    QStackedWidget *m_root = nullptr;
    AppBar *m_bar = nullptr;
    QPushButton *m_sortButton = nullptr;
    QToolButton *m_reconcile = nullptr;
    MemberListHeader *m_header = nullptr;
    LoadStateLayout *m_body = nullptr;
    QStackedWidget *m_results = nullptr;
    MemberListView *m_list = nullptr;
    QWidget *m_listBox = nullptr;
    MemberIndexBar *m_indexBar = nullptr;
    QLabel *m_indexHint = nullptr;
    QLabel *m_noMatchText = nullptr;
    QPushButton *m_floating = nullptr;
    QWidget *m_signedIn = nullptr;
    QVariantAnimation *m_headerFade = nullptr;
};

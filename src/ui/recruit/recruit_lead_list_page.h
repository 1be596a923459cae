#pragma once

#include "core/bean/recruit/recruit_lead.h"
#include "ui/routers/page.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <optional>

class AppBar;
class FormWrite;
class LazyRowColumn;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class RecruitLeadListLogic;

// The recruiting leads of one activity, or of all: status chips with counts, a card per lead
// with its phone, follow-up records and conversion into a student, the lead editor for adding
// and editing. Cards are made as they come near the view and dropped far from it.
class RecruitLeadListPage : public Page {
    Q_OBJECT
public:
    explicit RecruitLeadListPage(const QString &activityId = {}, const QString &title = {}, QWidget *parent = nullptr);
    ~RecruitLeadListPage() override;

    RecruitLeadListLogic *logic() const { return m_logic; }
    bool isWideLayout() const { return m_wide; }
    // Loads the leads again (the refresh button and F5 too).
    void reload();

    QCoro::Task<void> showLeadEditor(std::optional<RecruitLead> lead = std::nullopt);
    QCoro::Task<void> showFollowHistory(RecruitLead lead);
    QCoro::Task<void> convertToMember(RecruitLead lead);
    // Dials where a program takes "tel:" links, else copies the number.
    void callLead(const RecruitLead &lead);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void rebuildChips();
    void rebuildList();
    // A line of cards (two side by side in the wide layout), made as it comes near the view.
    QWidget *makeLine(int line, int perRow);
    QString lineKey(int line, int perRow) const;
    void placeAddButton();
    void updateTitle();
    // The conversion of the lead, one action per content (FormWrite): retried after a lost
    // answer it goes with its first key, and while it is unconfirmed the card says 确认中… and
    // no other student is converted for the lead.
    FormWrite *convertWrite(const QString &leadId);
    bool convertConfirming(const QString &leadId) const;
    QWidget *buildStateView(const QString &name, const QString &icon, const QString &text, const QString &detail,
                            QWidget *action);

    RecruitLeadListLogic *m_logic;
    AppBar *m_bar;
    QScrollArea *m_chipScroll;
    QStackedWidget *m_body;
    QScrollArea *m_scroll;
    QPushButton *m_add;
    QPointer<QWidget> m_content;
    QVBoxLayout *m_column = nullptr;
    // The error or empty view shown in the column instead of the lines.
    QPointer<QWidget> m_state;
    QPointer<LazyRowColumn> m_lines;
    QList<RecruitLead> m_shown;
    QSet<QString> m_converting;
    QHash<QString, FormWrite *> m_convertWrites;
    bool m_wide = false;
    bool m_contentWide = false;
};

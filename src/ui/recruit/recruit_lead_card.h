#pragma once

#include "core/bean/recruit/recruit_lead.h"
#include "ui/widgets/tap_area.h"

#include <QStringList>

// One lead of the list: name and status, its tags, preferred time, remark and next follow date,
// and the actions phone, follow-up records and (not for an enrolled lead) conversion. A click
// anywhere outside the actions asks for the editor. confirming: a conversion of the lead whose
// answer was lost is still being found out about.
class RecruitLeadCard : public TapArea {
    Q_OBJECT
public:
    explicit RecruitLeadCard(const RecruitLead &lead, bool confirming = false, QWidget *parent = nullptr);

    const RecruitLead &lead() const { return m_lead; }
    // The small grey tags, in the order they show.
    static QStringList tagsOf(const RecruitLead &lead);
    // The cards' looks as one sheet for the widget that holds them: a sheet of each card's own
    // was styled anew for every card made, two thirds of the cost of making it.
    static QString listStyleSheet();

Q_SIGNALS:
    void phoneRequested();
    void followRequested();
    void convertRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildActions();

    RecruitLead m_lead;
    bool m_confirming;
};

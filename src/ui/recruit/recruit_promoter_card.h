#pragma once

#include "core/bean/recruit/recruit_promoter.h"

#include <QStringList>
#include <QWidget>

class QMenu;
class QPushButton;

// One promoter of an activity: its avatar, name, state and contact, its four figures, the
// funnel tags, the two rates and the button of its own code. The actions menu is there only
// when something can be done (managing, or disabling an active promoter).
class RecruitPromoterCard : public QWidget {
    Q_OBJECT
public:
    RecruitPromoterCard(const RecruitPromoterSummary &summary, bool canManage, QWidget *parent = nullptr);

    QMenu *actionsMenu() const { return m_menu; }
    QPushButton *codeButton() const { return m_code; }

    // The avatar's character: the name's first one, or "推" for no name.
    static QString avatarText(const QString &name);
    // "有效 3", ... ; "流失" only above 0.
    static QStringList funnelTagTexts(const QJsonObject &stats);
    // "留资率 12.3% · 报名转化率 40%".
    static QString ratesText(const QJsonObject &stats);

Q_SIGNALS:
    void editRequested();
    void statusRequested();
    void codeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildHeader(const RecruitPromoter &promoter, bool canManage);
    QWidget *buildFigures(const QJsonObject &stats);

    QMenu *m_menu = nullptr;
    QPushButton *m_code = nullptr;
};

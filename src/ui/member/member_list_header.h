#pragma once

#include "core/bean/member/member_tag.h"
#include "ui/member/member_list_logic.h"

#include <QAbstractButton>
#include <QWidget>

class QHBoxLayout;
class QLineEdit;

// One filter chip: a label and, for the status chips, a count behind it.
class MemberFilterChip : public QAbstractButton {
    Q_OBJECT
public:
    MemberFilterChip(const QString &label, QWidget *parent = nullptr);

    void setCount(std::optional<int> count);
    // A tag chip takes the tag's colours while active.
    void setTagColours(const MemberTagColor &colours);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_label;
    std::optional<int> m_count;
    std::optional<MemberTagColor> m_tagColours;
    bool m_active = false;
    bool m_hovered = false;
};

// The search field over the row of chips: three status chips with their counts, then the
// tags. It shows the controller's state and hands the taps to it.
class MemberListHeader : public QWidget {
    Q_OBJECT
public:
    MemberListHeader(MemberListLogic *logic, QWidget *parent = nullptr);

    void refresh();
    QLineEdit *searchField() const { return m_search; }

private:
    MemberListLogic *m_logic;
    QLineEdit *m_search;
    QWidget *m_chips;
    QHBoxLayout *m_chipRow;
    QList<MemberFilterChip *> m_statusChips;
    QList<MemberFilterChip *> m_tagChips;
    QList<MemberTag> m_shownTags;
};

#pragma once

#include "core/bean/member/member.h"
#include "core/bean/member/member_tag.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>

class QCheckBox;

// The rows of the student list: a letter heading before each letter's first student (in the
// name order), then one card per student.
class MemberListModel : public QAbstractListModel {
    Q_OBJECT
public:
    struct Row {
        QString letter; // a heading row when member is null
        SharedMember member;
    };
    // How a card looks beside its student.
    struct CardState {
        bool pickSeveral = false; // a tick box instead of the renew button
        std::function<bool(const Member &)> ticked;
        std::function<bool(const Member &)> locked;
        QList<MemberTag> tags; // the library, for the chips
    };

    using QAbstractListModel::QAbstractListModel;

    void setRows(const QList<SharedMember> &members, bool withHeadings, CardState state);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    const Row &row(int at) const { return m_rows.at(at); }
    const CardState &cardState() const { return m_state; }
    // The heading row of a letter, or -1.
    int headingRow(const QString &letter) const;
    // The card row of a student id, or -1.
    int cardRow(const QString &id) const;

private:
    QList<Row> m_rows;
    CardState m_state;
};

// Paints a heading or a card: tick box or renew button, avatar, name with up to two tag chips
// and a count chip, and the hours line by status.
class MemberCardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit MemberCardDelegate(QListView *view);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QRect cardRect(const QRect &row);
    static QRect tickRect(const QRect &row);
    static QRect renewRect(const QRect &row);
    static QRect avatarRect(const QRect &row, bool withTick);

    enum class Status { ok, low, overdue };
    static Status statusOf(const Member &member);
    // The hours line of a card.
    static QString statusText(const Member &member);

private:
    void paintCard(QPainter *painter, const QStyleOptionViewItem &option,
                   const MemberListModel &model, const MemberListModel::Row &row) const;

    QListView *m_view;
    QCheckBox *m_box; // never shown: the style sheet's checkbox rules apply to the drawing
};

// The list itself: a click on a card, its tick box or its renew button, and Enter or Space
// on the current card, each become a signal; scrolling reports its step.
class MemberListView : public QListView {
    Q_OBJECT
public:
    explicit MemberListView(QWidget *parent = nullptr);

    MemberListModel *memberModel() const { return m_model; }
    // Scrolls the letter's heading to the top; false when the letter has none.
    bool jumpTo(const QString &letter);

Q_SIGNALS:
    void cardTapped(const SharedMember &member);
    void renewTapped(const SharedMember &member);
    void tickToggled(const SharedMember &member, bool ticked);
    void scrolled(int offset, int delta);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void initViewItemOption(QStyleOptionViewItem *option) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void actOn(int row, const QPoint &at);

    MemberListModel *m_model;
    int m_lastOffset = 0;
    bool m_keyboardDriven = false;
};

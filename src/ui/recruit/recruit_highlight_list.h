#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// An activity's highlights as up to five numbered one-line items, with an add button. Holds
// the joined text the record gets: as loaded until the first edit or removal, then the items
// trimmed, blank ones left out, one a line.
class RecruitHighlightList : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxItems = 5;

    explicit RecruitHighlightList(const QString &highlights, QWidget *parent = nullptr);

    QString joined() const { return m_joined; }
    int count() const { return int(m_rows.size()); }
    QLineEdit *field(int index) const;

    // Focuses the first blank item, else appends one while there are fewer than five.
    void addHighlight();
    // Enter in an item: on to the next item, or add after the last.
    void submitHighlight(int index);
    void removeHighlight(int index);

private:
    struct Row {
        QWidget *box;
        QLabel *badge;
        QLineEdit *field;
        QPushButton *remove;
    };
    void appendItem(const QString &text);
    void requestFocus(int index);
    void sync();
    // Names, numbers and delete buttons follow the items' places.
    void renumber();
    int indexOf(const QObject *part) const;

    QVBoxLayout *m_column;
    QList<Row> m_rows;
    QPushButton *m_add;
    QString m_joined;
};

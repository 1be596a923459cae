#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The pieces the lead editor and the follow-up sheet share.
namespace RecruitLeadParts {
// A label in small grey text over the input.
QWidget *field(const QString &label, QWidget *input);
// A filled one-line field holding at most maxLength characters.
QLineEdit *lineEdit(const QString &objectName, const QString &text, const QString &hint, int maxLength);
// A filled field of minLines to maxLines lines holding at most maxLength characters.
QPlainTextEdit *textArea(const QString &objectName, const QString &text, const QString &hint, int maxLength,
                         int minLines, int maxLines);
// Asks for a day between a year ago and ten years ahead; the current choice (else today) shows
// first, moved into that span when it lies outside. The day picked, at its start.
QCoro::Task<std::optional<QDateTime>> pickNextFollowDate(QWidget *context, std::optional<QDateTime> current);
} // namespace RecruitLeadParts

// One chip per lead status in display order; a click chooses its status. Toned chips show the
// chosen one in its status's colours, plain ones in blue.
class RecruitLeadStatusChips : public QWidget {
    Q_OBJECT
public:
    RecruitLeadStatusChips(qint64 chosen, bool toned, QWidget *parent = nullptr);
    qint64 chosen() const { return m_chosen; }
    void setChosen(qint64 status);

Q_SIGNALS:
    void chosenChanged(qint64 status);

private:
    void restyle();

    QList<QPushButton *> m_chips;
    qint64 m_chosen;
    bool m_toned;
};

// "下次跟进：…" with "设置日期" and, while a date is chosen, "清除".
class RecruitLeadFollowDateRow : public QWidget {
    Q_OBJECT
public:
    explicit RecruitLeadFollowDateRow(std::optional<QDateTime> date, QWidget *parent = nullptr);
    const std::optional<QDateTime> &date() const { return m_date; }
    void setDate(std::optional<QDateTime> date);
    QCoro::Task<void> pick();

private:
    std::optional<QDateTime> m_date;
    QLabel *m_text;
    QPushButton *m_clear;
};

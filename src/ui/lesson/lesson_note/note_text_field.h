#pragma once

#include <QPlainTextEdit>

class QLabel;

// A note's text: at least three lines and growing with its text, typing stopped at the limit,
// and its length in UTF-16 units over the limit in the bottom-right corner, in the danger
// colour from nine tenths of the limit.
class NoteTextField : public QPlainTextEdit {
    Q_OBJECT
public:
    NoteTextField(const QString &hint, int limit, QWidget *parent = nullptr);

    // Sets the text without counting it as the tutor's edit.
    void setTextQuietly(const QString &text);
    int limit() const { return m_limit; }
    QString counterText() const;
    bool counterWarns() const;
    static bool warns(qsizetype length, int limit) { return length * 10 >= qsizetype(limit) * 9; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void edited(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onChanged();
    void updateCounter();
    int contentHeight() const;

    int m_limit;
    QLabel *m_counter;
    QString m_last;
    bool m_quiet = false;
};

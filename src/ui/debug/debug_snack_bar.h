#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

// A title and a message at the bottom of its parent for two seconds.
class DebugSnackBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int durationMs = 2000;

    explicit DebugSnackBar(QWidget *parent);

    void showMessage(const QString &title, const QString &message);
    QString title() const;
    QString message() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    QLabel *m_title;
    QLabel *m_message;
    QTimer m_timer;
};

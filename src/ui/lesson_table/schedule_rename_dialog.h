#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;

// Renames a schedule: a field holding the current name; confirm sends the trimmed name and
// closes once it was accepted. An empty name, a schedule that cannot be renamed or a refused
// rename leave the dialog open with what was typed.
class ScheduleRenameDialog : public QWidget {
    Q_OBJECT
public:
    // Answers whether the new name was taken.
    using Submit = std::function<QCoro::Task<bool>(QString name)>;

    ScheduleRenameDialog(const QString &currentName, Submit submit, QWidget *parent = nullptr);
    QSize sizeHint() const override;

    // Completes when the dialog has closed. Without submit, confirm does nothing.
    static QCoro::Task<void> run(QWidget *context, QString currentName, Submit submit);

Q_SIGNALS:
    void done();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> confirm();

    Submit m_submit;
    QLineEdit *m_field;
    QPushButton *m_confirm;
    bool m_submitting = false;
};

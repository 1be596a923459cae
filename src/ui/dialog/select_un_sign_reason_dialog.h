#pragma once

#include "ui/dialog/dialog_card.h"
#include "ui/dialog/next_answer_seam.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class ChoiceRow;
class QLabel;
class QLineEdit;

// Asks why a student missed a lesson: leave, absent, or other in the tutor's own words.
// Reasons are stored as the fixed texts "请假", "旷课", "其他" in every language, or as the
// typed text; the result is never "其他" itself. Its test seam records the starting reason.
class SelectUnSignReasonDialog : public DialogCard,
                                 public WithNextAnswerSeam<SelectUnSignReasonDialog, QString, QString> {
    Q_OBJECT
public:
    static constexpr int maxReasonLength = 20;

    explicit SelectUnSignReasonDialog(const QString &reason, QWidget *parent = nullptr);

    // The fixed texts, in order; the first is the reason of a student marked absent.
    static QList<QString> unSignReasons();
    // The label of a stored text in the current language; a typed reason unchanged.
    static QString unSignReasonLabel(const QString &reason);

    // Completes with the chosen reason, or nothing on cancel or a click beside it.
    static QCoro::Task<std::optional<QString>> show(QWidget *context, QString reason);


Q_SIGNALS:
    void confirmed(const QString &reason);
    void cancelled();

private:
    void select(const QString &reason);
    void confirm();
    void refreshOther();

    QString m_selection;
    bool m_error = false;
    QList<ChoiceRow *> m_rows;
    QLineEdit *m_otherText;
    QLabel *m_errorLabel;
};

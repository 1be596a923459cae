#pragma once

#include "core/bean/recruit/recruit_promoter.h"
#include "ui/dialog/dialog_card.h"

#include <QCoro/QCoroTask>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

// What the promoter editor gives: each text trimmed.
struct RecruitPromoterForm {
    QString name;
    QString phone;
    QString remark;
};

// The add/edit dialog of a promoter: name (required), phone and remark. "保存" with a blank name
// says so and keeps the dialog; Escape, "取消" or a click beside it give nothing.
class RecruitPromoterEditor : public DialogCard {
    Q_OBJECT
public:
    static constexpr int nameLimit = 32;
    static constexpr int phoneLimit = 32;
    static constexpr int remarkLimit = 128;

    // Filled from typed when given (a retry after a failed save), else from the promoter.
    RecruitPromoterEditor(const std::optional<RecruitPromoter> &promoter, const std::optional<RecruitPromoterForm> &typed,
                          QWidget *parent = nullptr);

    static QCoro::Task<std::optional<RecruitPromoterForm>> show(QWidget *context, std::optional<RecruitPromoter> promoter,
                                                                std::optional<RecruitPromoterForm> typed);

    QLineEdit *nameField() const { return m_name; }

Q_SIGNALS:
    void submitted(const RecruitPromoterForm &form);
    void cancelled();

private:
    void submit();

    QLineEdit *m_name;
    QLineEdit *m_phone;
    QPlainTextEdit *m_remark;
};

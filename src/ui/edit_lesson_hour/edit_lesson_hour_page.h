#pragma once

#include "ui/routers/page.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <memory>

class AvatarView;
class EditLessonHourLogic;
class ElidedLabel;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The screen of "/editLessonHourPage" ("课时管理"): the student with the hours bought and left,
// the renew and refund tabs, the hours (typed, stepped or a quick choice), the amount with its
// unit price, a remark and the confirmation. It draws its controller and forwards each action.
class EditLessonHourPage : public Page {
    Q_OBJECT
public:
    // The argument is the student, a SharedMember (or nothing).
    explicit EditLessonHourPage(const QVariant &argument, QWidget *parent = nullptr);
    ~EditLessonHourPage() override;

    EditLessonHourLogic *logic() const { return m_logic.get(); }
    // The unit-price line for a price: "单价 200 元/课时".
    static QString unitPriceText(double price);
    static QString currencySymbol();

    QCoro::Task<void> showConfirmDialog();
    QCoro::Task<void> openRecords();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildTabs();
    QWidget *buildStudentCard();
    QWidget *buildHoursSection();
    QWidget *buildAmountSection();
    QWidget *buildRemarkSection();
    void refresh();
    void release();

    std::shared_ptr<EditLessonHourLogic> m_logic;
    QList<QPushButton *> m_tabs;
    AvatarView *m_avatar = nullptr;
    ElidedLabel *m_name = nullptr;
    QLabel *m_figures = nullptr;
    QLabel *m_remaining = nullptr;
    QLineEdit *m_hours = nullptr;
    QList<QPushButton *> m_quick;
    QLabel *m_amountLabel = nullptr;
    QLineEdit *m_amount = nullptr;
    ElidedLabel *m_unitPrice = nullptr;
    QPlainTextEdit *m_remark = nullptr;
    QLabel *m_confirming = nullptr;
    QPushButton *m_confirm = nullptr;
    QMetaObject::Connection m_onClosed;
};

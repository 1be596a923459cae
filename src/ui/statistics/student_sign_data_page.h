#pragma once

#include "ui/routers/page.h"

#include <memory>

class LazyRowColumn;
class LoadStateLayout;
class QPushButton;
class StudentSignDataLogic;
class MemberSignItemEntity;

// "/StudentSignDataPage": the student-in-lesson rows of one attendance counter, a card each
// opening the lesson, with the workbook export in the bar.
class StudentSignDataPage : public Page {
    Q_OBJECT
public:
    explicit StudentSignDataPage(const QVariant &arguments, QWidget *parent = nullptr);

    StudentSignDataLogic *logic() const { return m_logic.get(); }
    LoadStateLayout *body() const { return m_body; }
    QPushButton *exportButton() const { return m_export; }

    // The card's texts: local start "yyyy-MM-dd HH:mm" or "--"; "走订阅卡" or the hours with one decimal.
    static QString formatStartTime(const MemberSignItemEntity &record);
    static QString formatBillingText(const MemberSignItemEntity &record);

private:
    void rebuild();

    std::shared_ptr<StudentSignDataLogic> m_logic;
    LoadStateLayout *m_body = nullptr;
    LazyRowColumn *m_list = nullptr;
    QPushButton *m_export = nullptr;
};

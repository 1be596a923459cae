#pragma once

#include "core/bean/lesson/lesson_member_state_entity.h"

#include <QFrame>

class QVBoxLayout;

// One student on the finish page: a header (initial, name, hours, status, and in edit mode
// the sign-in box) over the billing and hours of a signed-in student or the absence reason
// of an absent one. It shows one record and forwards every tap.
class FinishStudentCard : public QFrame {
    Q_OBJECT
public:
    FinishStudentCard(const LessonMemberStateEntity &student, bool editMode, QWidget *parent = nullptr);

Q_SIGNALS:
    void signedChanged(bool signedIn);
    void billingChosen(int type);
    void minusTapped();
    void plusTapped();
    void hoursTapped();
    void reasonTapped();
    void rechargeTapped();

private:
    QWidget *buildHeader();
    void buildSignedBody(QVBoxLayout *body);
    void buildHourBlock(QVBoxLayout *body);
    void buildUnsignedBody(QVBoxLayout *body);

    LessonMemberStateEntity m_student;
    bool m_edit;
};

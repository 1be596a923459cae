#pragma once

#include "ui/routers/page.h"

#include <QVariantMap>
#include <memory>

class AppBar;
class LoadStateLayout;
class MemberLessonRecordLogic;
class QLabel;
class RefreshList;

// The screen of "/MemberLessonRecordPage": a student's past lessons with a summary of signed
// and unsigned ones; each card opens its lesson, the bar's action opens the export.
class MemberLessonRecordPage : public Page {
    Q_OBJECT
public:
    explicit MemberLessonRecordPage(const QVariantMap &arguments, QWidget *parent = nullptr);
    ~MemberLessonRecordPage() override;

    MemberLessonRecordLogic *logic() const { return m_logic.get(); }
    RefreshList *list() const { return m_list; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void release();

    std::shared_ptr<MemberLessonRecordLogic> m_logic;
    AppBar *m_bar = nullptr;
    RefreshList *m_list = nullptr;
    LoadStateLayout *m_body = nullptr;
    QLabel *m_all = nullptr;
    QLabel *m_signed = nullptr;
    QLabel *m_unsigned = nullptr;
    QMetaObject::Connection m_onClosed;
    bool m_refreshAsked = false;
};

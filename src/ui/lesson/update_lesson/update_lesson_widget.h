#pragma once

#include "ui/routers/page.h"

#include <QCoro/QCoroTask>
#include <QVariantMap>
#include <memory>

class LessonColorValue;
class LessonFormFields;
class LessonFormRow;
class LessonScopeChips;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class ToggleSwitch;
class UpdateLessonLogic;

// The lesson edit page: title, date, time, length, colour and, for a series, the repeat rule,
// with the scope of the change at the bottom for a repeating lesson. It saves through the
// open lesson detail and closes with true after a save.
class UpdateLessonWidget : public Page {
    Q_OBJECT
public:
    explicit UpdateLessonWidget(const QVariantMap &arguments, QWidget *parent = nullptr);
    ~UpdateLessonWidget() override;

    UpdateLessonLogic *logic() const { return m_logic.get(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void textFieldUnFocus();
    QWidget *section(const QString &heading, const QString &name, const QList<QWidget *> &rows);
    using Picker = QCoro::Task<void> (*)(QWidget *, LessonFormFields *);
    void openPicker(Picker picker);
    void release();

    std::shared_ptr<UpdateLessonLogic> m_logic;
    QLineEdit *m_title;
    LessonFormRow *m_date;
    LessonFormRow *m_time;
    LessonFormRow *m_duration;
    LessonFormRow *m_color;
    LessonColorValue *m_colorValue;
    QWidget *m_repeatSection;
    LessonFormRow *m_repeat;
    ToggleSwitch *m_repeatSwitch;
    LessonFormRow *m_rule;
    LessonFormRow *m_end;
    LessonScopeChips *m_scopeChips = nullptr;
};

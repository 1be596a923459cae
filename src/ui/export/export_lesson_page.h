/*
 * Declares a page that works on one shared logic object and keeps pointers to the widgets it
 * built, so later refreshes can change them in place. The two dialogs and the share sheet are
 * coroutines, which means they can suspend while the page stays responsive.
 */
#pragma once

#include "ui/routers/page.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QVariantMap>
#include <memory>

class AppBar;
class DebugSnackBar;
class ExportLessonLogic;
class ModalSheet;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;
class ToggleSwitch;

// The screen of "/ExportLessonPage": which of a student's records to take, their counts and
// cards, and the picture and workbook exports.
class ExportLessonPage : public Page {
    Q_OBJECT
public:
    explicit ExportLessonPage(const QVariantMap &arguments, QWidget *parent = nullptr);
    ~ExportLessonPage() override;

    // Borrowed: the pointer does not keep the logic alive as a copy of the shared pointer would.
    ExportLessonLogic *logic() const { return m_logic.get(); }
    DebugSnackBar *snackBar() const { return m_snack; }

    QCoro::Task<void> showDateRangePicker();
    QCoro::Task<void> showCustomCountDialog();
    // The picture is taken by value, so the coroutine holds its own bytes across every suspension.
    QCoro::Task<void> showShareOptions(QByteArray png);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void refreshRecords();
    void release();

    std::shared_ptr<ExportLessonLogic> m_logic;
    AppBar *m_bar = nullptr;
    QWidget *m_rangeRow = nullptr;
    QWidget *m_countRow = nullptr;
    QLabel *m_rangeSubtitle = nullptr;
    QLabel *m_rangeChevron = nullptr;
    QLabel *m_countSubtitle = nullptr;
    QWidget *m_chips = nullptr;
    QList<QPushButton *> m_presetChips;
    QPushButton *m_customChip = nullptr;
    ToggleSwitch *m_include = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_signed = nullptr;
    QLabel *m_unsigned = nullptr;
    QWidget *m_unsignedBlock = nullptr;
    QWidget *m_recordsHeader = nullptr;
    QLabel *m_recordsCount = nullptr;
    QVBoxLayout *m_recordCards = nullptr;
    QPushButton *m_excel = nullptr;
    QPushButton *m_image = nullptr;
    DebugSnackBar *m_snack = nullptr;
    // Turns null by itself once the sheet is destroyed, unlike the plain pointers above.
    QPointer<ModalSheet> m_shareSheet;
    QMetaObject::Connection m_onClosed;
};

/*
 * Declares the widget that holds an activity's typed text, while the logic holds the other
 * choices: price type, class mode, cover and deadline. Requests leave as signals; the page answers
 * them with pickers, saving or publishing. Results come back through the two setters, or through
 * the logic, whose change signal makes the page call refresh().
 */
#pragma once

#include "ui/recruit/recruit_activity_editor_logic.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RecruitClampedLabel;
class RecruitHighlightList;
class TapArea;

// The activity editor's form: the cover, information, price and class sections and the two
// actions. It shows the logic's working record and reports what the user asks for.
class RecruitActivityEditorForm : public QWidget {
    Q_OBJECT
public:
    explicit RecruitActivityEditorForm(RecruitActivityEditorLogic *logic, QWidget *parent = nullptr);

    // A snapshot of the typed fields, which the page hands to the logic for the preview, for
    // saving and for publishing.
    RecruitActivityForm values() const;
    void setCategory(const QString &category);
    void setAudience(const QString &audience);
    // Follows the working record: chips, shown fields, deadline, cover and buttons.
    void refresh();

    RecruitHighlightList *highlights() const { return m_highlights; }

Q_SIGNALS:
    // Any text of the form changed.
    void edited();
    // The page answers this and the next signal with an option picker, then calls setCategory() or
    // setAudience(), unless the picker gave nothing.
    void categoryRequested();
    void audienceRequested();
    void coverPickRequested();
    void deadlineRequested();
    void saveRequested();
    void publishRequested();

private:
    QWidget *buildCoverSection();
    QWidget *buildBasicSection();
    QWidget *buildPriceSection();
    QWidget *buildClassSection();
    QWidget *buildActions();
    QWidget *field(const QString &label, QWidget *editor);
    QLineEdit *lineEdit(const QString &name, const QString &hint, int maxLength);
    QWidget *choiceRow(const QString &name, const QStringList &labels, std::function<void(qint64)> choose,
                       QList<QPushButton *> &chips);
    TapArea *selectionField(const QString &name, const QString &placeholder, RecruitClampedLabel *&text);
    void showSelection(RecruitClampedLabel *label, const QString &text, const QString &placeholder);

    // The page creates the logic as its own child; the form is only handed the pointer.
    RecruitActivityEditorLogic *m_logic;
    QString m_category;
    QString m_audience;
    QList<TapArea *> m_tiles;
    QPushButton *m_upload = nullptr;
    QLineEdit *m_title = nullptr;
    RecruitClampedLabel *m_categoryText = nullptr;
    RecruitClampedLabel *m_audienceText = nullptr;
    QPlainTextEdit *m_intro = nullptr;
    RecruitHighlightList *m_highlights = nullptr;
    QList<QPushButton *> m_priceChips;
    // The two amounts reach the record only at price type 1.
    QWidget *m_amounts = nullptr;
    QLineEdit *m_activityPrice = nullptr;
    QLineEdit *m_originalPrice = nullptr;
    // The note is dropped from the record at price type 0.
    QWidget *m_priceNoteBox = nullptr;
    QLineEdit *m_priceNote = nullptr;
    QLineEdit *m_quota = nullptr;
    QLabel *m_deadline = nullptr;
    QPushButton *m_deadlineClear = nullptr;
    QList<QPushButton *> m_classChips;
    QLineEdit *m_schedule = nullptr;
    QWidget *m_addressBox = nullptr;
    QLineEdit *m_address = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_publish = nullptr;
};

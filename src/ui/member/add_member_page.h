#pragma once

#include "core/bean/member/member.h"
#include "core/bean/member/member_tag.h"
#include "ui/routers/page.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>

class AddMemberLogic;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class FlowLayout;

// Adds a student or edits one (the save: AddMemberLogic). Closes with the saved Member; back
// closes with nothing.
class AddMemberPage : public Page {
    Q_OBJECT
public:
    static constexpr int maxTags = 5;

    // Adding, with a name and a mobile number to start from.
    explicit AddMemberPage(const QString &name = {}, const QString &mobile = {}, QWidget *parent = nullptr);
    // Editing the shared record.
    explicit AddMemberPage(SharedMember member, QWidget *parent = nullptr);

    bool isEdit() const { return m_member != nullptr; }
    // The chosen tags that are in the library, in library order: what a save sends.
    QStringList orderedSelectedTagIds() const;
    QColor color() const { return m_color; }
    bool isSaving() const;
    AddMemberLogic *logic() const { return m_logic; }

    // Checks every field, marks the faulty ones and says so in a toast.
    bool validateForm();
    QCoro::Task<void> save();
    QCoro::Task<void> openTagManager();

private:
    void build(const QString &name, const QString &mobile, const QString &address);
    QWidget *sectionCard(const QString &title, QWidget *body = nullptr);
    QWidget *field(QWidget *input, QLabel *error, const QString &label, bool required);
    QLineEdit *input(const QString &objectName, const QString &hint);
    void setValid(QLineEdit *input, QLabel *error, bool valid);
    void toggleTag(const MemberTag &tag);
    void rebuildTags();
    void rebuildColors();
    QCoro::Task<void> loadTags();
    void unfocus();
    void showSaveState();

    SharedMember m_member;
    QColor m_color = QColor::fromRgba(Member::defaultColor);
    AddMemberLogic *m_logic = nullptr;
    QList<MemberTag> m_tags;
    QStringList m_selectedTagIds;

    QWidget *m_host = nullptr;
    QPushButton *m_save = nullptr;
    QLabel *m_confirming = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_mobile = nullptr;
    QPlainTextEdit *m_address = nullptr;
    QLineEdit *m_hours = nullptr;
    QLineEdit *m_amount = nullptr;
    QLabel *m_nameError = nullptr;
    QLabel *m_mobileError = nullptr;
    QLabel *m_hoursError = nullptr;
    QLabel *m_amountError = nullptr;
    QWidget *m_tagHost = nullptr;
    FlowLayout *m_tagFlow = nullptr;
    QWidget *m_colorHost = nullptr;
    FlowLayout *m_colorFlow = nullptr;
    QLabel *m_colorLine = nullptr;
};

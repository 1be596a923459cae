/*
 * Shows one note in a text field with a save button below it. The field writes each change into
 * EditNoteLogic, and saving asks the logic, which answers with one of two signals: one closes the
 * page with the text, the other shows a message in the snack bar. Back and Escape both go through
 * requestClose().
 */
#include "ui/edit_note/edit_note_page.h"

#include "core/l10n/app_localizations.h"
#include "ui/debug/debug_snack_bar.h"
#include "ui/edit_note/edit_note_logic.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/app_bar.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

EditNotePage::EditNotePage(const QVariant &argument, QWidget *parent)
    : Page(parent)
    , m_logic(new EditNoteLogic(this))
    , m_field(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("editNotePage"));
    AppTheme::setLook(this, Look::page);
    // Must come before the bar and the field are filled, as both read what it sets.
    m_logic->onInit(argument);

    auto *bar = new AppBar(m_logic->title(), this);
    connect(bar, &AppBar::backRequested, this, [this] { requestClose(); });

    m_field->setObjectName(QStringLiteral("editNoteField"));
    m_field->setPlaceholderText(L()->noteContentHint());
    m_field->setPlainText(m_logic->text());
    AppTypography::setRole(m_field, TextRole::bodyLarge);
    // Connected after the first fill, so only later changes are written back.
    connect(m_field, &QPlainTextEdit::textChanged, m_logic, [this] { m_logic->setText(m_field->toPlainText()); });

    auto *save = new QPushButton(L()->actionSave(), this);
    save->setObjectName(QStringLiteral("editNoteSave"));
    AppTheme::setLook(save, Look::pillButton);
    AppTypography::setRole(save, TextRole::bodyMedium);
    save->setFixedHeight(48);
    save->setCursor(Qt::PointingHandCursor);
    connect(save, &QPushButton::clicked, m_logic, &EditNoteLogic::saveNote);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 16);
    body->setSpacing(12);
    body->addWidget(m_field, 1);
    body->addWidget(save, 0, Qt::AlignRight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addLayout(body, 1);

    // Made outside the layouts, so it takes no room from the field.
    m_snack = new DebugSnackBar(this);
    connect(m_logic, &EditNoteLogic::textRequired, m_snack, &DebugSnackBar::showMessage);
    connect(m_logic, &EditNoteLogic::closeRequested, this, [this](const QString &text) { close(text); });
    guardTypedInput();
}

void EditNotePage::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    // Done at each showing, so typing can start without a click.
    m_field->setFocus();
}

void EditNotePage::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        requestClose();
        return;
    }
    Page::keyPressEvent(event);
}
#include "moc_edit_note_page.cpp"

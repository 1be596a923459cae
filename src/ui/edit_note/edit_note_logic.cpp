/*
 * Keeps the note text while it is edited; onInit() comes first, since it picks the add or edit
 * title, which later typing leaves alone.
 */
#include "ui/edit_note/edit_note_logic.h"

#include "core/l10n/app_localizations.h"

EditNoteLogic::EditNoteLogic(QObject *parent)
    : QObject(parent)
{
}

void EditNoteLogic::onInit(const QVariant &argument)
{
    m_text = argument.toString();
    m_title = m_text.isEmpty() ? L()->noteAddTitle() : L()->noteEditTitle();
}

void EditNoteLogic::saveNote()
{
    if (m_text.isEmpty()) {
        Q_EMIT textRequired(L()->commonNotice(), L()->noteContentHint());
        return;
    }
    Q_EMIT closeRequested(m_text);
}
#include "moc_edit_note_logic.cpp"

/*
 * Shows a dialog for adding or editing a promoter and returns the entered form to a coroutine. The
 * constructor fills the fields, submit() trims and checks them and emits submitted, and show()
 * passes the form through the modal sheet's result as a list of strings and rebuilds it
 * afterwards. Nothing is stored here; saving is up to the caller. The order name, phone, remark is
 * relied on at several places and has to stay the same in all of them.
 */
#include "ui/recruit/recruit_promoter_editor.h"

#include "ui/dialog/modal_sheet.h"
#include "ui/recruit/recruit_text_filter.h"
#include "ui/recruit/recruit_toast.h"
#include "ui/recruit/recruit_ui.h"
#include "ui/theme/app_typography.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int promoterEditorWidth = 420;

// Makes a one-line field that holds at most limit characters. A longer starting text opens cut to
// its beginning: with a limit of 5, seven characters load as the first five.
QLineEdit *promoterEditorLine(const QString &name, const QString &hint, const QString &text, int limit)
{
    auto *field = new QLineEdit;
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    field->setMaxLength(limit);
    field->setText(text.left(limit));
    field->setMinimumHeight(40);
    AppTypography::setRole(field, TextRole::body);
    return field;
}
} // namespace

RecruitPromoterEditor::RecruitPromoterEditor(const std::optional<RecruitPromoter> &promoter,
                                             const std::optional<RecruitPromoterForm> &typed, QWidget *parent)
    : DialogCard(QStringLiteral("recruitPromoterEditor"), promoterEditorWidth, parent)
{
    // What was typed earlier wins over the stored promoter, so a caller can open the dialog again
    // without losing the user's input. With neither, the fields start empty.
    RecruitPromoterForm start;
    if (typed)
        start = *typed;
    else if (promoter)
        start = {promoter->promoterName, promoter->promoterPhone, promoter->promoterRemark};

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 22, 20, 16);
    layout->setSpacing(0);
    // Depends on the promoter alone, so a form reopened with typed values still shows whether it
    // adds or edits.
    auto *title = new QLabel(promoter ? QStringLiteral("编辑推广员") : QStringLiteral("添加推广员"));
    title->setObjectName(QStringLiteral("recruitPromoterEditorTitle"));
    AppTypography::setRole(title, TextRole::dialogTitle);
    layout->addWidget(title);
    layout->addSpacing(16);

    auto *fields = new QWidget;
    auto *column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_name = promoterEditorLine(QStringLiteral("recruitPromoterNameField"), QStringLiteral("例如：小李、公园地推1组"),
                                start.name, nameLimit);
    m_phone = promoterEditorLine(QStringLiteral("recruitPromoterPhoneField"), QStringLiteral("选填，仅老师端可见"),
                                 start.phone, phoneLimit);
    // A hint for input methods such as an on-screen keyboard. It does not check the text, and
    // submit() only trims the number.
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_remark = new QPlainTextEdit;
    m_remark->setObjectName(QStringLiteral("recruitPromoterRemarkField"));
    m_remark->setPlaceholderText(QStringLiteral("例如：负责人民公园周末推广"));
    // Tab moves on to the next control instead of putting a tab character into the remark.
    m_remark->setTabChangesFocus(true);
    m_remark->setPlainText(start.remark.left(remarkLimit));
    AppTypography::setRole(m_remark, TextRole::body);
    const int lineHeight = QFontMetrics(AppTypography::font(TextRole::body)).lineSpacing();
    // Room for two lines plus 20 pixels: a line spacing of 18 gives 56. The height is fixed, so a
    // longer remark scrolls inside the field.
    m_remark->setFixedHeight(lineHeight * 2 + 20);
    // QPlainTextEdit has no maximum length of its own, so the limit that setMaxLength() gives the
    // other two fields comes from this filter.
    RecruitTextFilter::capLength(m_remark, remarkLimit);
    column->addWidget(RecruitUi::label(QStringLiteral("推广员名称 *"), TextRole::captionStrong, TextTone::sub));
    column->addWidget(m_name);
    column->addSpacing(10);
    column->addWidget(RecruitUi::label(QStringLiteral("联系电话"), TextRole::captionStrong, TextTone::sub));
    column->addWidget(m_phone);
    column->addSpacing(10);
    column->addWidget(RecruitUi::label(QStringLiteral("备注"), TextRole::captionStrong, TextTone::sub));
    column->addWidget(m_remark);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(fields);
    // Read after the rows are in place, because the size hint covers what the column holds at this
    // moment.
    scroll->setMinimumHeight(fields->sizeHint().height());
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which turns the automatic background of its widget on.
    fields->setAutoFillBackground(false);
    layout->addWidget(scroll);
    layout->addSpacing(20);

    const CancelOkRow buttons = cancelOkRow(QStringLiteral("recruitPromoterEditor"), 40, this);
    buttons.cancel->setText(QStringLiteral("取消"));
    buttons.ok->setText(QStringLiteral("保存"));
    buttons.ok->setDefault(true);
    layout->addLayout(buttons.layout);
    connect(buttons.ok, &QPushButton::clicked, this, &RecruitPromoterEditor::submit);
    connect(buttons.cancel, &QPushButton::clicked, this, &RecruitPromoterEditor::cancelled);
    // Enter in either one-line field submits like the save button. In the remark it starts a new
    // line.
    connect(m_name, &QLineEdit::returnPressed, this, &RecruitPromoterEditor::submit);
    connect(m_phone, &QLineEdit::returnPressed, this, &RecruitPromoterEditor::submit);
}

void RecruitPromoterEditor::submit()
{
    // The name is the one required field, and blanks alone do not count. On failure nothing is
    // emitted, so the dialog stays open with its contents and the focus goes to the name.
    const QString name = m_name->text().trimmed();
    if (name.isEmpty()) {
        RecruitToast::plain(QStringLiteral("请填写推广员名称"));
        m_name->setFocus(Qt::OtherFocusReason);
        return;
    }
    Q_EMIT submitted({name, m_phone->text().trimmed(), m_remark->toPlainText().trimmed()});
}

QCoro::Task<std::optional<RecruitPromoterForm>> RecruitPromoterEditor::show(QWidget *context,
                                                                            std::optional<RecruitPromoter> promoter,
                                                                            std::optional<RecruitPromoterForm> typed)
{
    auto *dialog = new RecruitPromoterEditor(promoter, typed);
    auto *sheet = new ModalSheet(context, dialog);
    connect(dialog, &RecruitPromoterEditor::submitted, sheet, [sheet](const RecruitPromoterForm &form) {
        // The sheet's result travels as a QVariant, so the form is flattened to strings. An empty
        // phone or remark still takes its place in the list, which keeps the positions fixed for
        // reading back.
        sheet->finish(QStringList{form.name, form.phone, form.remark});
    });
    connect(dialog, &RecruitPromoterEditor::cancelled, sheet, &ModalSheet::dismiss);
    if (!promoter) {
        QLineEdit *name = dialog->nameField();
        // The zero timer runs once control is back in the event loop, after the coroutine has
        // suspended below. With the field as context object the call is dropped if the field is
        // destroyed first. An existing promoter is opened without this focus.
        QTimer::singleShot(0, name, [name] { name->setFocus(Qt::OtherFocusReason); });
    }
    const std::optional<QVariant> answer = co_await sheet->result();
    // No answer means the sheet was dismissed; the caller then gets nothing, not an empty form.
    if (!answer)
        co_return std::nullopt;
    const QStringList values = answer->toStringList();
    // Reads the positions written in the handler above. value() yields an empty string for a
    // missing position, where at() would require it to exist.
    co_return RecruitPromoterForm{values.value(0), values.value(1), values.value(2)};
}
#include "moc_recruit_promoter_editor.cpp"

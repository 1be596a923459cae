/*
 * Lets the user name a tag and pick its colour, with a live preview, and hands the pair back to an
 * awaiting caller. show() puts the editor in a bottom ModalSheet and waits; the save button emits
 * saved, which finishes the sheet. Accepted typing and swatch clicks both end in refresh(), which
 * derives the preview, the save button's state and the checked swatch from the name field and
 * m_colorKey. Nothing is stored here, so saving the tag is up to the caller.
 */
#include "ui/member/member_tag_editor_sheet.h"

#include "core/bean/member/member_tag_color.h"
#include "core/l10n/app_localizations.h"
#include "core/util/grapheme_text.h"
#include "ui/dialog/modal_sheet.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/focus_ring.h"
#include "ui/widgets/line_glyph.h"
#include "ui/widgets/sheet_parts.h"

#include <algorithm>
#include <QAbstractButton>
#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {
// Diameter of the colour disc. The widget is 8 larger, 44 by 44, which leaves 4 pixels on each
// side for the focus ring.
constexpr int memberTagSwatchSide = 36;

// One colour of the palette: chosen, it has a ring and a check mark in its ink.
class MemberTagSwatch : public QAbstractButton {
public:
    MemberTagSwatch(const MemberTagColor &colour, QWidget *parent)
        : QAbstractButton(parent)
        , m_colour(colour)
    {
        setCheckable(true);
        setFixedSize(memberTagSwatchSide + 8, memberTagSwatchSide + 8);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("memberTagSwatch_") + colour.key);
        // refresh() finds the chosen swatch by its accessible name, so this has to stay equal to
        // the colour's key.
        setAccessibleName(colour.key);
        setToolTip(colour.key);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle = QRectF(rect()).adjusted(4, 4, -4, -4);
        painter.setPen(isChecked() ? QPen(m_colour.ink, 2) : QPen(AppThemeColors::current().border, 1));
        painter.setBrush(m_colour.background);
        painter.drawEllipse(circle);
        // The check mark gets the middle 20 pixels, 36 less 8 on each side. An unchosen colour
        // shows its ink as a small dot instead, so both colours of the pair are visible before
        // choosing.
        if (isChecked()) {
            LineGlyph::paint(painter, LineGlyph::Shape::check, circle.adjusted(8, 8, -8, -8), m_colour.ink, 3);
        } else {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_colour.ink);
            painter.drawEllipse(circle.center(), 3, 3);
        }
        // The focus ring has radius 21 around a disc of radius 18, so a swatch can show that it is
        // chosen and focused at once.
        if (FocusRing::shown(this)) {
            painter.setPen(QPen(AppTheme::focusRing(AppTheme::isDark()), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }

private:
    MemberTagColor m_colour;
};
} // namespace

MemberTagEditorSheet::MemberTagEditorSheet(const std::optional<MemberTag> &tag, QWidget *parent)
    : QWidget(parent)
    , m_name(new QLineEdit(this))
    , m_preview(new QLabel(this))
    , m_save(new QPushButton(L()->commonSave(), this))
    , m_colorKey(tag ? tag->colorKey : QStringLiteral("blue"))
{
    setObjectName(QStringLiteral("memberTagEditor"));
    const auto texts = L();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 10, 24, 24);
    column->setSpacing(10);
    column->addWidget(SheetParts::handle(this), 0, Qt::AlignHCenter);

    auto *titleRow = new QHBoxLayout;
    auto *title = new QLabel(tag ? texts->tagEditTitle() : texts->tagCreateTitle(), this);
    title->setObjectName(QStringLiteral("memberTagEditorTitle"));
    AppTypography::setRole(title, TextRole::sheetTitle, TextTone::primary);
    m_preview->setObjectName(QStringLiteral("memberTagPreview"));
    m_preview->setTextFormat(Qt::PlainText);
    AppTypography::setRole(m_preview, TextRole::label);
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    titleRow->addWidget(m_preview);
    column->addLayout(titleRow);
    column->addSpacing(6);

    auto *nameLabel = new QLabel(texts->memberTagNameLabel(), this);
    AppTypography::setRole(nameLabel, TextRole::captionStrong, TextTone::sub);
    column->addWidget(nameLabel);
    m_name->setObjectName(QStringLiteral("memberTagName"));
    m_name->setPlaceholderText(texts->memberTagNameHint());
    m_name->setMinimumHeight(42);
    AppTypography::setRole(m_name, TextRole::body);
    m_name->setText(tag ? tag->label : QString());
    // Taken before textChanged is connected, so the initial text does not pass through onEdited.
    // The first refused edit needs this value to go back to.
    m_lastText = m_name->text();
    connect(m_name, &QLineEdit::textChanged, this, &MemberTagEditorSheet::onEdited);
    column->addWidget(m_name);
    column->addSpacing(6);

    auto *colourLabel = new QLabel(texts->memberTagColorLabel(), this);
    AppTypography::setRole(colourLabel, TextRole::captionStrong, TextTone::sub);
    column->addWidget(colourLabel);
    auto *swatches = new QHBoxLayout;
    swatches->setSpacing(4);
    for (const MemberTagColor &colour : memberTagColors()) {
        auto *swatch = new MemberTagSwatch(colour, this);
        const QString key = colour.key;
        // A click on a checkable button toggles it first, so clicking the chosen colour again
        // would uncheck it. refresh() sets the checks anew from m_colorKey, and the colour stays
        // chosen.
        connect(swatch, &QAbstractButton::clicked, this, [this, key] {
            m_colorKey = key;
            refresh();
        });
        swatches->addWidget(swatch);
        m_swatches << swatch;
    }
    swatches->addStretch(1);
    column->addLayout(swatches);
    column->addSpacing(10);

    m_save->setObjectName(QStringLiteral("memberTagSave"));
    m_save->setMinimumHeight(46);
    AppTheme::setLook(m_save, Look::primaryButton);
    connect(m_save, &QPushButton::clicked, this, [this] {
        const QString label = m_name->text().trimmed();
        if (!label.isEmpty())
            Q_EMIT saved(label, m_colorKey);
    });
    column->addWidget(m_save);
    // Return goes through the button, and click() does nothing while it is disabled, so a blank
    // name cannot be submitted from the keyboard either.
    connect(m_name, &QLineEdit::returnPressed, m_save, &QPushButton::click);
    // The preview, the checks and the save button's state are not set above, so the first pass is
    // made here.
    refresh();
}

QSize MemberTagEditorSheet::sizeHint() const
{
    // The width is fixed at 480, while the height follows the layout.
    return {480, QWidget::sizeHint().height()};
}

void MemberTagEditorSheet::onEdited(const QString &text)
{
    // Past eight characters the typing is refused, the cursor staying where it was.
    if (GraphemeText::count(text) > maxLabelLength) {
        // The cursor already stands behind the refused input, so it moves back by the growth. With
        // "abcdefgh" and the cursor at 3, typing x gives size 9 and cursor 4, and 4 - (9 - 8) is 3
        // again.
        const int cursor = m_name->cursorPosition() - int(text.size() - m_lastText.size());
        // Without the blocker, setText would emit textChanged and enter this method again.
        const QSignalBlocker block(m_name);
        m_name->setText(m_lastText);
        m_name->setCursorPosition(std::max(0, cursor));
        return;
    }
    m_lastText = text;
    refresh();
}

void MemberTagEditorSheet::refresh()
{
    // The same trimming as on saving, so the preview shows the name that will be sent, and a name
    // of spaces counts as empty.
    const QString label = m_name->text().trimmed();
    m_save->setEnabled(!label.isEmpty());
    const MemberTagColor colour = MemberTag::memberTagColorOf(m_colorKey);
    m_preview->setText(label);
    m_preview->setVisible(!label.isEmpty());
    m_preview->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 3px 10px;")
                                 .arg(SheetParts::css(colour.background), SheetParts::css(colour.ink)));
    for (QWidget *swatch : std::as_const(m_swatches)) {
        auto *button = static_cast<QAbstractButton *>(swatch);
        // Compares with the key of the resolved colour rather than m_colorKey, so the checked
        // swatch is the colour the preview shows.
        button->setChecked(button->accessibleName() == colour.key);
        button->update();
    }
}

void MemberTagEditorSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppThemeColors::current().surface);
    painter.drawRoundedRect(QRectF(rect()), 20, 20);
}

QCoro::Task<std::optional<MemberTagEditResult>> MemberTagEditorSheet::show(QWidget *context,
                                                                          std::optional<MemberTag> tag)
{
    auto *editor = new MemberTagEditorSheet(tag);
    auto *sheet = new ModalSheet(context, editor);
    sheet->setPlacement(ModalSheet::Placement::bottom);
    // The name goes first and the key second; the code after the wait reads them back by index.
    connect(editor, &MemberTagEditorSheet::saved, sheet, [sheet](const QString &label, const QString &key) {
        sheet->finish(QVariantList{label, key});
    });
    const std::optional<QVariant> value = co_await sheet->result();
    // No value means the sheet was dismissed, which the caller can tell apart from a saved result.
    if (!value)
        co_return std::nullopt;
    const QVariantList parts = value->toList();
    co_return MemberTagEditResult{parts.value(0).toString(), parts.value(1).toString()};
}
#include "moc_member_tag_editor_sheet.cpp"

/*
 * Builds the whole card once, in the constructor, from a Content value: tags, colour, students and
 * note stacked in one column with thin lines between them. The helper methods make one part each,
 * wire its clicks to the card's signals and hand it back to be placed. Nothing of the content is
 * kept in a field, so changed data needs a new card. The card changes no lesson itself: it only
 * reports taps, and names a student by its position in the list it was built from.
 */
#include "ui/lesson/lesson_detail/lesson_detail_card.h"

#include "core/l10n/app_localizations.h"
#include "ui/lesson/lesson_detail/lesson_section_tile.h"
#include "ui/lesson/lesson_detail/lesson_tag_badge.h"
#include "ui/theme/app_theme_colors.h"
#include "ui/theme/app_typography.h"
#include "ui/widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
using lessonDetailCardShape = LessonDetailGlyph::Shape;

// The object name doubles as the style sheet's selector, so the rule stays on this line. The
// colour is written with its alpha, which the plain name() would drop.
QWidget *lessonDetailCardDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("cardDivider"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("#cardDivider { background: %1; margin: 0 16px; }")
                            .arg(AppThemeColors::current().borderSoft.name(QColor::HexArgb)));
    return line;
}
} // namespace

LessonDetailCard::LessonDetailCard(const Content &content, QWidget *parent)
    : QWidget(parent)
{
    const AppThemeColors &c = AppThemeColors::current();
    setObjectName(QStringLiteral("lessonDetailCard"));
    // A QWidget subclass does not paint a style sheet's background or border by itself; without
    // this attribute the card would have neither.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#lessonDetailCard { background: %1; border: 1px solid %2;"
                                 " border-radius: 16px; }")
                      .arg(c.surface.name(), c.borderSoft.name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    column->addWidget(tagsRow(content.tags));
    column->addWidget(lessonDetailCardDivider(this));
    column->addWidget(colorRow(content.color, content.colorName));
    column->addWidget(lessonDetailCardDivider(this));
    column->addWidget(studentsSection(content.students));
    column->addWidget(lessonDetailCardDivider(this));
    column->addWidget(noteRow());
}

QWidget *LessonDetailCard::tagsRow(const QList<LessonTag> &tags)
{
    const auto texts = L();
    // Stays null without tags, and the tile then gets the hint text as its subtitle instead. The
    // row shows badges or the hint, not both.
    QWidget *badges = nullptr;
    if (!tags.isEmpty()) {
        badges = new QWidget;
        badges->setObjectName(QStringLiteral("lessonTagBadges"));
        // However many tags there are, the badges ask for no more than 240 px of the row's width.
        badges->setMaximumWidth(240);
        auto *flow = new FlowLayout(badges, 6, 6);
        for (const LessonTag &tag : tags)
            flow->addWidget(new LessonTagBadge(tag, badges));
    }
    auto *tile = new LessonSectionTile(lessonDetailCardShape::tag, texts->lessonTagsLabel(),
                                       tags.isEmpty() ? texts->lessonTagTapToSet() : QString(),
                                       badges, this);
    tile->setObjectName(QStringLiteral("lessonTagsRow"));
    connect(tile, &LessonSectionTile::clicked, this, &LessonDetailCard::tagsTapped);
    return tile;
}

QWidget *LessonDetailCard::colorRow(const QColor &color, const std::optional<QString> &name)
{
    const auto texts = L();
    auto *swatch = new QFrame;
    swatch->setObjectName(QStringLiteral("lessonColorSwatch"));
    swatch->setFixedSize(22, 22);
    // The radius is half of the 22 px side, which turns the square into a circle.
    swatch->setStyleSheet(QStringLiteral("#lessonColorSwatch { background: %1; border-radius: 11px; }")
                              .arg(color.name(QColor::HexArgb)));
    auto *tile = new LessonSectionTile(lessonDetailCardShape::palette, texts->lessonColorLabel(),
                                       name ? texts->lessonCurrentColorName(*name) : QString(),
                                       swatch, this);
    tile->setObjectName(QStringLiteral("lessonColorRow"));
    connect(tile, &LessonSectionTile::clicked, this, &LessonDetailCard::colorTapped);
    return tile;
}

// Stacks a header with the count, the chips with the add button last, and a line for each removed
// student. The count is the size of the whole list: with three students of whom one is removed, it
// counts 3, there are three chips and one line follows below.
QWidget *LessonDetailCard::studentsSection(const QList<Student> &students)
{
    const AppThemeColors &c = AppThemeColors::current();
    const auto texts = L();
    auto *section = new QWidget(this);
    section->setObjectName(QStringLiteral("lessonStudents"));

    auto *title = new QLabel(texts->lessonStudentsHeader(), section);
    AppTypography::setRole(title, TextRole::bodyMedium, TextTone::primary);
    auto *count = new QLabel(texts->lessonStudentCountShort(int(students.size())), section);
    count->setObjectName(QStringLiteral("lessonStudentCount"));
    AppTypography::setRole(count, TextRole::caption, TextTone::sub);
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new LessonDetailGlyph::View(lessonDetailCardShape::people, c.textSub, 20, section));
    header->addWidget(title, 1);
    header->addWidget(count);

    // Made without a parent: the section's column takes it over in addLayout below. The chips are
    // children of the section from the start.
    auto *chips = new FlowLayout(nullptr, 8, 8);
    for (qsizetype i = 0; i < students.size(); ++i) {
        const Student &student = students.at(i);
        auto *chip = new LessonStudentChip(student.name, student.color, student.mark, section);
        // Captured by value, because the signals are sent long after the loop has ended. It is the
        // position in the list given, removed students included, so two students of the same name
        // stay distinct.
        const int index = int(i);
        connect(chip, &LessonStudentChip::tapped, this, [this, index] { Q_EMIT studentTapped(index); });
        connect(chip, &LessonStudentChip::removeRequested, this,
                [this, index] { Q_EMIT studentRemoveRequested(index); });
        chips->addWidget(chip);
    }
    // The accent colour at 12 % opacity as the button's resting background. It has to be written
    // with its alpha below, or the button would be fully coloured.
    QColor soft = c.primary;
    soft.setAlphaF(0.12f);
    auto *add = new QPushButton(LessonDetailGlyph::icon(lessonDetailCardShape::plus, c.primary, 16),
                                texts->lessonAddStudent(), section);
    add->setObjectName(QStringLiteral("lessonAddStudent"));
    add->setCursor(Qt::PointingHandCursor);
    add->setFixedHeight(32);
    AppTypography::setRole(add, TextRole::label, TextTone::accent);
    // The 16 px radius is half of the fixed height of 32, which rounds the ends fully; change both
    // together. The focus border shows only while the button has focus and its focusVisible
    // property is true.
    add->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: none;"
                                      " border-radius: 16px; padding: 0 14px 0 10px; }"
                                      " QPushButton:hover { background: %3; }"
                                      " QPushButton[focusVisible=\"true\"]:focus { border: 1.5px solid %2; }")
                           .arg(soft.name(QColor::HexArgb), c.primary.name(),
                                c.primarySoft.name(QColor::HexArgb)));
    connect(add, &QPushButton::clicked, this, &LessonDetailCard::addStudentTapped);
    chips->addWidget(add);

    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(12);
    column->addLayout(header);
    column->addLayout(chips);
    for (const Student &student : students) {
        if (!student.removed)
            continue;
        auto *name = new QLabel(student.name, section);
        AppTypography::setRole(name, TextRole::small, TextTone::primary);
        auto *removed = new QLabel(texts->lessonMemberRemovedFromList(), section);
        removed->setObjectName(QStringLiteral("lessonStudentRemoved"));
        AppTypography::setRole(removed, TextRole::small, TextTone::warn);
        removed->setWordWrap(true);
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        // The message beside it may wrap to several lines; the name then stays level with the
        // first one.
        line->addWidget(name, 0, Qt::AlignTop);
        line->addWidget(removed, 1);
        column->addLayout(line);
    }
    return section;
}

// Content carries no note, so the subtitle is a fixed text and the row looks the same whether or
// not the lesson has one.
QWidget *LessonDetailCard::noteRow()
{
    const auto texts = L();
    auto *tile = new LessonSectionTile(lessonDetailCardShape::note, texts->lessonNoteLabel(),
                                       texts->lessonNoteSubtitle(), nullptr, this);
    tile->setObjectName(QStringLiteral("lessonNoteRow"));
    connect(tile, &LessonSectionTile::clicked, this, &LessonDetailCard::noteTapped);
    return tile;
}
#include "moc_lesson_detail_card.cpp"

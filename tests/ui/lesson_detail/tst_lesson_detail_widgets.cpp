// The display pieces of the lesson detail: header, card rows, tag badges and student chips.
#include "test_registry.h"
#include "core/l10n/app_localizations.h"
#include "ui/lesson/lesson_detail/lesson_detail_card.h"
#include "ui/lesson/lesson_detail/lesson_detail_header.h"
#include "ui/lesson/lesson_detail/lesson_section_tile.h"
#include "ui/lesson/lesson_detail/lesson_student_chip.h"
#include "ui/lesson/lesson_detail/lesson_tag_badge.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
// Leaves all other fields of the tag at their defaults, so a test states just the two that decide
// what the badge shows.
LessonTag tagWith(std::optional<QString> label, std::optional<QString> icon)
{
    LessonTag tag;
    tag.label = std::move(label);
    tag.icon = std::move(icon);
    return tag;
}

// A missing label gives a marker text instead of a null access. A failed comparison then names the
// cause, and a label that is absent can be told from one that is empty.
QString labelText(QWidget *root, const QString &name)
{
    auto *label = root->findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<absent>");
}
} // namespace

// The widgets are built directly from their content structures, without a service or a controller,
// and examined through their children's object names. The texts can be read without showing the
// widget; the one test that clicks shows its card first.
class TestLessonDetailWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The icon wins when its name is known, and the text is then empty. Otherwise the first
    // character of the label is shown. The thumb with its skin tone is two code points in four
    // UTF-16 units, so cutting the label after one unit would break it. With neither a known icon
    // nor a label the badge has no text.
    void badgeShowsTheGlyphOrElseTheFirstCharacter_data()
    {
        QTest::addColumn<std::optional<QString>>("label");
        QTest::addColumn<std::optional<QString>>("icon");
        QTest::addColumn<bool>("glyph");
        QTest::addColumn<QString>("text");
        QTest::newRow("known icon") << std::optional<QString>(u"火"_s) << std::optional<QString>(u"fire"_s) << true << QString();
        QTest::newRow("unknown icon") << std::optional<QString>(u"数学"_s) << std::optional<QString>(u"rocket"_s) << false << u"数"_s;
        QTest::newRow("emoji label") << std::optional<QString>(u"👍🏽好"_s) << std::optional<QString>() << false << u"👍🏽"_s;
        QTest::newRow("nothing") << std::optional<QString>() << std::optional<QString>(u"x"_s) << false << QString();
    }
    void badgeShowsTheGlyphOrElseTheFirstCharacter()
    {
        QFETCH(std::optional<QString>, label);
        QFETCH(std::optional<QString>, icon);
        QFETCH(bool, glyph);
        QFETCH(QString, text);
        LessonTagBadge badge(tagWith(label, icon));
        QCOMPARE(badge.showsGlyph(), glyph);
        QCOMPARE(badge.shownText(), text);
        QCOMPARE(badge.height(), LessonTagBadge::badgeHeight);
        // Drawing never fails, whatever the colour text holds.
        LessonTag broken = tagWith(label, icon);
        broken.color = QStringLiteral("a:b");
        // grab renders the badge into a pixmap, so its painting code runs with the unreadable
        // colour although the badge is never shown.
        QVERIFY(!LessonTagBadge(broken).grab().isNull());
    }

    // Darkening multiplies the HSL lightness by 0.6 and keeps the saturation: 0.5 becomes 0.3, and
    // white goes from 1.0 to 0.6. The values are compared as rounded percentages, so small losses
    // in converting between colour models do not matter.
    void darkenScalesTheLightness()
    {
        const QColor color = QColor::fromHslF(0.5f, 0.8f, 0.5f);
        const QColor dark = LessonStudentChip::darken(color);
        QCOMPARE(qRound(dark.toHsl().lightnessF() * 100), 30);
        QCOMPARE(qRound(dark.toHsl().hslSaturationF() * 100), 80);
        QCOMPARE(LessonStudentChip::darken(Qt::white).toHsl().lightnessF(), 0.6f);
        // On a dark surface the name is lightened instead, the hue kept.
        const QColor onDark = LessonStudentChip::ink(color, /*dark=*/true);
        QCOMPARE(qRound(onDark.toHsl().lightnessF() * 100), 70);
        QCOMPARE(qRound(onDark.toHsl().hslHueF() * 100), 50);
        // On a light surface the ink is the darkened colour itself.
        QCOMPARE(LessonStudentChip::ink(color, false), dark);
    }

    // The status label is present in both states with its own wording, while the labels for the
    // repeat rule and for a pending confirmation are created only when there is something to show.
    void headerShowsTheStatusAndTheRepeatRowOnlyWithASummary()
    {
        LessonDetailHeader open({ QColor(0xFF01A1EF), u"钢琴课"_s, u"2024年5月1日周三 · 下午 03:00 ～ 04:30"_s, {}, false });
        QCOMPARE(labelText(&open, u"lessonTitle"_s), u"钢琴课"_s);
        QCOMPARE(labelText(&open, u"lessonStatusText"_s), u"未完成"_s);
        // An empty summary makes no label at all, and not an empty one that would still take up a
        // row.
        QVERIFY(!open.findChild<QLabel *>(u"lessonRepeat"_s));

        LessonDetailHeader done({ QColor(0xFF01A1EF), u"钢琴课"_s, u"t"_s, u"每周三"_s, true });
        QCOMPARE(labelText(&done, u"lessonStatusText"_s), u"已完成"_s);
        QCOMPARE(labelText(&done, u"lessonRepeat"_s), u"每周三"_s);
        QVERIFY(!done.findChild<QLabel *>(u"lessonConfirmingText"_s));

        // A change still being confirmed: a second badge beside the status, the status kept.
        LessonDetailHeader::Content confirming{QColor(0xFF01A1EF), u"钢琴课"_s, u"t"_s, {}, true};
        // Set by name, because the list above stops before this field; the two headers built
        // earlier leave it at its default.
        confirming.confirming = true;
        LessonDetailHeader pending(confirming);
        QCOMPARE(labelText(&pending, u"lessonStatusText"_s), u"已完成"_s);
        QCOMPARE(labelText(&pending, u"lessonConfirmingText"_s), u"确认中…"_s);
    }

    // The same content is used twice, first nearly empty and then filled. The empty card still has
    // its tag row with a prompt, a count of 0 and the button for adding a student.
    void cardRows()
    {
        LessonDetailCard::Content content;
        content.color = QColor(0xFF123456);
        LessonDetailCard bare(content);
        auto *tags = bare.findChild<LessonSectionTile *>(u"lessonTagsRow"_s);
        QCOMPARE(tags->subtitle(), u"点击设置课程标签"_s);
        QVERIFY(!bare.findChild<LessonTagBadge *>());
        // A colour outside the palette has no name, so no "当前为".
        QVERIFY(!bare.findChild<LessonSectionTile *>(u"lessonColorRow"_s)->hasSubtitle());
        QCOMPARE(labelText(&bare, u"lessonStudentCount"_s), u"共 0 位"_s);
        QVERIFY(!bare.findChild<LessonStudentChip *>());
        QVERIFY(bare.findChild<QPushButton *>(u"lessonAddStudent"_s));

        // One tag has only a label and the other only an icon; each of them gets a badge, and with
        // badges present the prompt text goes away.
        content.tags = { tagWith(u"假"_s, {}), tagWith({}, u"star"_s) };
        content.colorName = u"天蓝"_s;
        content.students = { { u"小明"_s, Qt::red, LessonStudentChip::Mark::remove },
                             { u"小红"_s, Qt::blue, LessonStudentChip::Mark::remove } };
        LessonDetailCard full(content);
        QVERIFY(!full.findChild<LessonSectionTile *>(u"lessonTagsRow"_s)->hasSubtitle());
        QCOMPARE(full.findChildren<LessonTagBadge *>().size(), 2);
        QCOMPARE(full.findChild<LessonSectionTile *>(u"lessonColorRow"_s)->subtitle(), u"当前为天蓝"_s);
        QCOMPARE(labelText(&full, u"lessonStudentCount"_s), u"共 2 位"_s);
    }

    // The card reports a student by position in the list it was given. Removing and tapping are
    // separate signals, so a click on the close mark must not also count as a tap on the chip.
    void studentChipsReportWhichStudent()
    {
        LessonDetailCard::Content content;
        content.students = { { u"小明"_s, Qt::red, LessonStudentChip::Mark::remove },
                             { u"小红"_s, Qt::blue, LessonStudentChip::Mark::remove } };
        LessonDetailCard card(content);
        // The card is given a size and shown so that its chips are laid out before they are
        // clicked.
        card.resize(440, 400);
        card.show();
        QSignalSpy tapped(&card, &LessonDetailCard::studentTapped);
        QSignalSpy removed(&card, &LessonDetailCard::studentRemoveRequested);
        // The chips are found in the order they were created, which is the order of the students:
        // at(1) is the second one.
        const auto chips = card.findChildren<LessonStudentChip *>();
        QCOMPARE(chips.size(), 2);
        QTest::mouseClick(chips.at(1)->findChild<QToolButton *>(u"studentRemove"_s), Qt::LeftButton);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.at(0).at(0).toInt(), 1);
        QCOMPARE(tapped.size(), 0);
        QTest::mouseClick(chips.at(0), Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(tapped.size(), 1);
        QCOMPARE(tapped.at(0).at(0).toInt(), 0);
    }

    // The mark decides which child a chip carries: a signed-in chip has no close button and shows
    // its attendance widget instead, and an absent one has a widget of a different name.
    void finishedChipsShowTheAttendanceInsteadOfTheCloseMark()
    {
        LessonStudentChip in(u"小明"_s, Qt::red, LessonStudentChip::Mark::signedIn);
        QVERIFY(!in.findChild<QToolButton *>());
        QVERIFY(in.findChild<QWidget *>(u"studentSignedIn"_s));
        LessonStudentChip out(u"小红"_s, Qt::red, LessonStudentChip::Mark::notSignedIn);
        QVERIFY(out.findChild<QWidget *>(u"studentNotSignedIn"_s));
        QCOMPARE(in.findChild<QLabel *>(u"studentName"_s)->text(), u"小明"_s);
    }
};

KESTROVA_TEST_MAIN(TestLessonDetailWidgets)
#include "tst_lesson_detail_widgets.moc"

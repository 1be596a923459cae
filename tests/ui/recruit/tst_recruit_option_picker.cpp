// The category and audience choosers, opened from the activity editor's selection rows: what
// they open with, single and multiple choice, the own value, clearing, the length limits and
// leaving without a choice.
#include "test_registry.h"
#include "recruit_fixture.h"
#include "ui/recruit/recruit_activity_editor_form.h"
#include "ui/recruit/recruit_activity_editor_page.h"
#include "ui/recruit/recruit_option_picker.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QPushButton>

// Drives the option sheet as a user would and compares what it shows with what reaches the editor
// form. Each test builds an editor page from JSON with open(), brings up the sheet with
// openPicker(), and finds its chips, buttons and own-text field by object name. The choice stays
// inside the sheet until done() is clicked; after that the tests read it back through the page's
// form. init() gives each test and data row a new fixture, and cleanup() checks that the page went
// with it.
class TestRecruitOptionPicker : public QObject {
    Q_OBJECT

    std::unique_ptr<RecruitFixture> fx;
    // Goes null by itself when the page is destroyed, which is what cleanup() checks after the
    // fixture is gone.
    QPointer<RecruitActivityEditorPage> page;

    void open(const QString &category, const QString &audience)
    {
        page = new RecruitActivityEditorPage(RecruitActivity::fromJson(
            {{QStringLiteral("category"), category}, {QStringLiteral("targetAudience"), audience}}));
        fx->navigator->pushPage(page);
        QTRY_VERIFY(page->isVisible());
    }
    void openPicker(const char *selector)
    {
        recruitClick(page->findChild<QWidget *>(QString::fromLatin1(selector)));
        QTRY_VERIFY(picker());
    }
    // Looked up anew on each call because the sheet goes away when a choice ends. It is null
    // without a sheet, and chip(), custom() and button() use the result directly, so openPicker()
    // has to come first.
    RecruitOptionPicker *picker() const
    {
        return fx->sheet() ? fx->sheet()->findChild<RecruitOptionPicker *>() : nullptr;
    }
    QPushButton *chip(const QString &text) const
    {
        return picker()->findChild<QPushButton *>(QStringLiteral("recruitOption_") + text);
    }
    // The underscore in the prefix keeps recruitOptionDone and recruitOptionClear out, so just the
    // value chips are asked for their "selected" property.
    QStringList selectedChips() const
    {
        QStringList chosen;
        for (QPushButton *button : picker()->findChildren<QPushButton *>())
            if (button->objectName().startsWith(QLatin1String("recruitOption_")) && button->property("selected").toBool())
                chosen << button->text();
        return chosen;
    }
    // Matched by the end of the object name, so one lookup serves both the category and the
    // audience sheet. value(0) gives null if no field matches.
    QLineEdit *custom() const
    {
        const QList<QLineEdit *> fields = picker()->findChildren<QLineEdit *>(QRegularExpression(QStringLiteral("_custom_field$")));
        return fields.value(0);
    }
    QPushButton *button(const char *name) const { return picker()->findChild<QPushButton *>(QString::fromLatin1(name)); }
    void done()
    {
        recruitClick(button("recruitOptionDone"));
    }
    QString category() const { return page->form()->values().category; }
    QString audience() const { return page->form()->values().audience; }
    QString shown(const char *selector) const
    {
        return page->findChild<QLabel *>(QString::fromLatin1(selector) + QStringLiteral("_text"))->text();
    }

private Q_SLOTS:
    void init() { fx = std::make_unique<RecruitFixture>(); }
    void cleanup()
    {
        fx.reset();
        QVERIFY(!page);
    }

    // In the mixed row "少儿" is a preset and becomes a chip, while the other two parts are joined
    // in the own field. The space before "备考学员" is dropped on the way.
    void opensWithTheStoredValues_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("audience");
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QStringList>("chips");
        QTest::addColumn<QString>("own");
        QTest::newRow("a preset") << "体验课" << "" << "recruit_category_selector" << QStringList{QStringLiteral("体验课")} << "";
        QTest::newRow("an own category") << "考级冲刺班" << "" << "recruit_category_selector" << QStringList() << "考级冲刺班";
        QTest::newRow("no category") << "" << "" << "recruit_category_selector" << QStringList() << "";
        QTest::newRow("audience mixed") << "" << "少儿、5-10岁、 备考学员" << "recruit_audience_selector"
                                        << QStringList{QStringLiteral("少儿")} << "5-10岁、备考学员";
    }
    void opensWithTheStoredValues()
    {
        QFETCH(QString, category);
        QFETCH(QString, audience);
        QFETCH(QString, selector);
        QFETCH(QStringList, chips);
        QFETCH(QString, own);
        open(category, audience);
        openPicker(selector.toLatin1().constData());
        QCOMPARE(selectedChips(), chips);
        QCOMPARE(custom()->text(), own);
        // isVisibleTo() asks about the button relative to the picker, so the sheet's own
        // visibility plays no part. Clear is expected as soon as a chip or an own text is there,
        // and hidden when both are empty.
        QCOMPARE(button("recruitOptionClear")->isVisibleTo(picker()), !chips.isEmpty() || !own.isEmpty());
        // Done without a change gives the same values back.
        done();
        QTRY_VERIFY(!fx->sheet());
        // A category must come back exactly as stored. The audience comes back tidied: "少儿、5-10岁、
        // 备考学员" loses its space, so the row's input cannot serve as the expected value.
        const QString expected = selector.startsWith(QLatin1String("recruit_category")) ? category : QStringLiteral("少儿、5-10岁、备考学员");
        // The fetched locals category and audience hide the methods of the same name, so this-> is
        // needed to reach the form's values.
        QTRY_COMPARE(selector.startsWith(QLatin1String("recruit_category")) ? this->category() : this->audience(), expected);
    }

    void aCategoryIsOneValue()
    {
        open(QStringLiteral("体验课"), {});
        QCOMPARE(shown("recruit_category_selector"), QStringLiteral("体验课"));
        openPicker("recruit_category_selector");
        // Spaces keep the chip; an own text replaces it; a chip empties the own text.
        recruitType(custom(), QStringLiteral("  "));
        QCOMPARE(selectedChips(), QStringList{QStringLiteral("体验课")});
        recruitType(custom(), QStringLiteral("考级班"));
        QCOMPARE(selectedChips(), QStringList());
        recruitClick(chip(QStringLiteral("训练营")));
        QCOMPARE(custom()->text(), QString());
        recruitClick(chip(QStringLiteral("训练营")));
        // The second click on the same chip leaves it selected: in single choice a chip does not
        // toggle off, and Clear is the way back to no value.
        QCOMPARE(selectedChips(), QStringList{QStringLiteral("训练营")});
        recruitClick(chip(QStringLiteral("公开课")));
        QCOMPARE(selectedChips(), QStringList{QStringLiteral("公开课")});
        done();
        QTRY_VERIFY(!fx->sheet());
        QTRY_COMPARE(category(), QStringLiteral("公开课"));

        // Cleared, then done: no category.
        openPicker("recruit_category_selector");
        recruitClick(button("recruitOptionClear"));
        QCOMPARE(selectedChips(), QStringList());
        QVERIFY(!button("recruitOptionClear")->isVisibleTo(picker()));
        done();
        QTRY_VERIFY(!fx->sheet());
        QTRY_COMPARE(category(), QString());
        QCOMPARE(shown("recruit_category_selector"), QStringLiteral("请选择"));
    }

    // Chips toggle here: "少儿" is clicked twice and ends up unselected, which leaves two. "成人" was
    // clicked before "幼儿" but comes after it in the result, so the order of clicks does not
    // matter.
    void audienceFollowsTheOptionsOrderWithoutRepeats()
    {
        open({}, {});
        openPicker("recruit_audience_selector");
        recruitClick(chip(QStringLiteral("成人")));
        recruitClick(chip(QStringLiteral("幼儿")));
        recruitClick(chip(QStringLiteral("少儿")));
        recruitClick(chip(QStringLiteral("少儿")));
        // An own value equal to a chosen preset is not added twice; typing keeps the chips.
        recruitType(custom(), QStringLiteral("成人"));
        QCOMPARE(selectedChips().size(), 2);
        done();
        QTRY_VERIFY(!fx->sheet());
        QTRY_COMPARE(audience(), QStringLiteral("幼儿、成人"));
    }

    // The six presets have 2+2+3+2+3+5 = 17 characters, and seven values need six separators,
    // which makes 23. An own text of 105 therefore gives exactly 128, and 106 gives 129. The
    // category row tests the other limit, 33 against 32, and does not use its own length.
    void theLimitCountsTheJoinedResult_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("own");
        QTest::addColumn<QString>("error");
        QTest::newRow("128 in all") << "" << 105 << "";
        QTest::newRow("129 in all") << "" << 106 << "内容最多128个字";
        QTest::newRow("a stored category of 33") << QString(33, u'班') << 0 << "内容最多32个字";
    }
    void theLimitCountsTheJoinedResult()
    {
        QFETCH(QString, category);
        QFETCH(int, own);
        QFETCH(QString, error);
        open(category, {});
        if (!category.isEmpty()) {
            openPicker("recruit_category_selector");
            // The stored category is over the limit, yet it is shown uncut; the length is judged
            // when Done is clicked.
            QCOMPARE(custom()->text(), category);
        } else {
            openPicker("recruit_audience_selector");
            for (const char *preset : {"幼儿", "少儿", "青少年", "成人", "零基础", "有基础学员"})
                recruitClick(chip(QString::fromUtf8(preset)));
            custom()->setFocus();
            recruitType(custom(), QString(own, u'学'));
        }
        done();
        if (error.isEmpty()) {
            QTRY_VERIFY(!fx->sheet());
            QTRY_COMPARE(audience().size(), 128);
            return;
        }
        // The picker is still there to be asked, so a refused Done keeps the sheet open.
        QCOMPARE(picker()->errorText(), error);
        QTRY_VERIFY(picker()->findChild<QLabel *>(QStringLiteral("recruitOptionError"))->isVisible());
        // The next change takes the message away; nothing reached the editor.
        QTest::keyClick(custom(), Qt::Key_Backspace);
        QCOMPARE(picker()->errorText(), QString());
        // The form still holds what the page was opened with: the 33 characters in the category
        // row, nothing in the audience row.
        QCOMPARE(page->form()->values().category, category);
        QCOMPARE(audience(), QString());
    }

    void leavingWithoutDoneChangesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << "cancel";
        QTest::newRow("outside") << "outside";
        QTest::newRow("escape") << "escape";
    }
    void leavingWithoutDoneChangesNothing()
    {
        QFETCH(QString, how);
        open(QStringLiteral("体验课"), {});
        openPicker("recruit_category_selector");
        // A chip other than the stored one is chosen first, so a choice that slipped through on
        // leaving would show up in the form.
        recruitClick(chip(QStringLiteral("训练营")));
        if (how == QLatin1String("cancel"))
            recruitClick(button("recruitOptionCancel"));
        else if (how == QLatin1String("outside"))
            QTest::mouseClick(fx->sheet(), Qt::LeftButton, {}, QPoint(5, 5));
        else
            QTest::keyClick(fx->sheet(), Qt::Key_Escape);
        QTRY_VERIFY(!fx->sheet());
        // The category is already right before anything could go wrong, so a short wait gives a
        // late change time to arrive before the check.
        QTest::qWait(50);
        QCOMPARE(category(), QStringLiteral("体验课"));
    }
};

KESTROVA_TEST_MAIN(TestRecruitOptionPicker)
#include "tst_recruit_option_picker.moc"

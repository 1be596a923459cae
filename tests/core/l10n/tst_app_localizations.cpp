/*
 * Follows the path from a preferred locale to a text set: the locale is resolved to a supported
 * one, looked up, and read either from the returned set or through the global set behind L(). That
 * global set is state the tests share, so it is cleared after each test function and data row. The
 * per-language tests are pairs that differ in the GivenTextSample column they compare and the
 * locale they look up. Calendar labels and Qt's own translations are checked against the same
 * kinds of locale.
 */
#include "test_registry.h"
#include "given_text_samples.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/sf_localizations_app_delegate.h"
#include "core/l10n/qt_translations.h"

#include <QCoreApplication>
#include <QTest>
#include <stdexcept>

// Test data columns are handled by metatype, so the optional has to be declared as one before
// resolution_data() can use it as a column. The macro has to stay outside any namespace.
Q_DECLARE_METATYPE(std::optional<QLocale>)

namespace {
// A null name stands for having no preferred locale, which resolution has to handle as an input of
// its own, apart from a QLocale for some language without a set.
std::optional<QLocale> parsed(const char *name)
{
    if (!name)
        return std::nullopt;
    return QLocale(QString::fromLatin1(name));
}
} // namespace

class TestAppLocalizations : public QObject {
    Q_OBJECT

    void addSampleRows(const char16_t *GivenTextSample::*column)
    {
        // A row carries the position in givenTextSamples() instead of the read function, which
        // would need a metatype of its own. checkSample() uses the position to find the sample
        // again, so the list must have the same order on both calls.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("expected");
        const auto &samples = givenTextSamples();
        for (size_t i = 0; i < samples.size(); ++i)
            QTest::newRow(samples[i].name) << int(i) << QString::fromUtf16(samples[i].*column);
    }

    void checkSample(const char *language)
    {
        QFETCH(int, index);
        QFETCH(QString, expected);
        // Reading through L() makes each sample cover the global set as well as the lookup. No
        // resolution step runs here, so the language must be one the lookup accepts; an
        // unsupported one throws.
        updateGlobalL(lookupAppLocalizations(QLocale(QString::fromLatin1(language))));
        QCOMPARE(givenTextSamples()[size_t(index)].read(*L()), expected);
    }

private Q_SLOTS:
    // QtTest calls this after each test function and each data row, so a language installed by one
    // test does not reach the next. With null installed, L() is back to its simplified Chinese
    // fallback.
    void cleanup() { updateGlobalL(nullptr); }

    void resolution_data()
    {
        QTest::addColumn<std::optional<QLocale>>("preferred");
        QTest::addColumn<QString>("localeName");
        struct Case {
            const char *preferred;
            const char *localeName;
        };
        // For Chinese the region outweighs the script: zh_Hans_HK names simplified script and
        // still gives zh_Hant, as TW, HK and MO do. Languages without a set end at en, and yue_HK
        // does so too in spite of its region.
        const Case cases[] = {
            {nullptr, "en"},      {"fr", "en"},          {"de_DE", "en"},         {"en_US", "en"},
            {"ja_JP", "ja"},      {"ko_KR", "ko"},       {"zh", "zh"},            {"zh_CN", "zh"},
            {"zh_SG", "zh"},      {"zh_TW", "zh_Hant"},  {"zh_HK", "zh_Hant"},    {"zh_MO", "zh_Hant"},
            {"zh_Hant", "zh_Hant"}, {"zh_Hant_TW", "zh_Hant"}, {"zh_Hans_HK", "zh_Hant"}, {"iw", "en"},
            {"yue_HK", "en"},
        };
        // The locale name doubles as the row name. A row needs a name even when there is no
        // locale, hence "none".
        for (const Case &c : cases)
            QTest::newRow(c.preferred ? c.preferred : "none") << parsed(c.preferred)
                                                              << QString::fromLatin1(c.localeName);
    }
    void resolution()
    {
        QFETCH(std::optional<QLocale>, preferred);
        QFETCH(QString, localeName);
        const QLocale resolved = localeResolution(preferred);
        // Comparing the name of the set found, not the QLocale, lets zh_SG and zh_CN count as the
        // same result. The global flavour must reach the same set as plain resolution.
        QCOMPARE(lookupAppLocalizations(resolved)->localeName(), localeName);
        QCOMPARE(lookupAppLocalizations(appLocale(AppFlavor::global, preferred))->localeName(), localeName);
        // The china flavour never leaves simplified Chinese.
        QCOMPARE(lookupAppLocalizations(appLocale(AppFlavor::china, preferred))->localeName(),
                 QStringLiteral("zh"));
    }

    void resolvedSimplifiedChineseHasRegionChina()
    {
        // The set name alone would not show this: zh_SG must come out with China as its territory,
        // not Singapore, and zh_TW must carry the traditional script explicitly.
        const QLocale resolved = localeResolution(QLocale(QStringLiteral("zh_SG")));
        QCOMPARE(resolved.territory(), QLocale::China);
        QCOMPARE(localeResolution(QLocale(QStringLiteral("zh_TW"))).script(), QLocale::TraditionalChineseScript);
    }

    void unsupportedLookupFails()
    {
        try {
            lookupAppLocalizations(QLocale(QStringLiteral("fr_FR")));
            // Reached when the lookup returns normally; QFAIL records the failure and leaves the
            // function. The handler then compares the whole message, including the locale name set
            // between the quotes.
            QFAIL("no failure");
        } catch (const std::invalid_argument &error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"fr_FR\". This is likely an issue with the localizations generation tool. Please file an issue on GitHub with a reproducible sample app and the gen-l10n configuration that was used."));
        }
    }

    void globalSetFallsBackToFreshSimplifiedChinese()
    {
        // Needs no global set to be installed, which cleanup() provides. Each call then gives a
        // new object, so the two pointers differ while their texts agree.
        const auto first = L();
        const auto second = L();
        QVERIFY(first != second);
        QCOMPARE(first->localeName(), QStringLiteral("zh"));
        QCOMPARE(first->commonLoading(), second->commonLoading());
        QCOMPARE(first->commonLoading(), QStringLiteral("加载中..."));

        const auto english = lookupAppLocalizations(QLocale(QLocale::English));
        updateGlobalL(english);
        // Once a set is installed, L() hands back that same object, so here identity is compared
        // and not just text.
        QCOMPARE(L(), english);
        QCOMPARE(L()->commonLoading(), QStringLiteral("Loading..."));
    }

    void traditionalInheritsSharedTexts()
    {
        const auto zh = lookupAppLocalizations(QLocale(QStringLiteral("zh_CN")));
        const auto hant = lookupAppLocalizations(localeResolution(QLocale(QStringLiteral("zh_TW"))));
        QCOMPARE(hant->localeName(), QStringLiteral("zh_Hant"));
        // These two texts read the same in both Chinese sets, while commonLessonHour() below has
        // its own traditional wording.
        QCOMPARE(hant->commonDateRangeTo(), zh->commonDateRangeTo());
        QCOMPARE(hant->appName(), zh->appName());
        QCOMPARE(hant->commonLessonHour(), QStringLiteral("課時"));
    }

    void argumentsAreFilledOnce()
    {
        const auto en = lookupAppLocalizations(QLocale(QLocale::English));
        // An argument that looks like a placeholder is inserted as it is.
        QCOMPARE(en->commonShareFailed(QStringLiteral("{error}")), QStringLiteral("Share failed: {error}"));
        // An empty argument leaves the text around it whole, down to the space after the colon.
        QCOMPARE(en->settingDarkModeCurrent(QString()), QStringLiteral("Current: "));
    }

    void monthTitleFollowsPluralRules_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        // English changes the noun for 1 alone, so 0, 2 and 1200 all take "lessons". The 1200 row
        // also shows that the count is written without a thousands separator.
        const QString en = QStringLiteral("en");
        QTest::newRow("en 0") << en << 0 << QStringLiteral("D · 0 lessons");
        QTest::newRow("en 1") << en << 1 << QStringLiteral("D · 1 lesson");
        QTest::newRow("en 2") << en << 2 << QStringLiteral("D · 2 lessons");
        QTest::newRow("en 1200") << en << 1200 << QStringLiteral("D · 1200 lessons");
        QTest::newRow("zh 1") << QStringLiteral("zh_CN") << 1 << QStringLiteral("D 1节课");
        QTest::newRow("zh_Hant 2") << QStringLiteral("zh_TW") << 2 << QStringLiteral("D 2節課");
        QTest::newRow("ja 1") << QStringLiteral("ja") << 1 << QStringLiteral("D · 1件のレッスン");
        QTest::newRow("ko 3") << QStringLiteral("ko") << 3 << QStringLiteral("D · 수업 3개");
    }
    void monthTitleFollowsPluralRules()
    {
        QFETCH(QString, locale);
        QFETCH(int, count);
        QFETCH(QString, expected);
        // The row's locale is resolved first, which is how zh_TW reaches the zh_Hant set.
        const auto set = lookupAppLocalizations(localeResolution(QLocale(locale)));
        QCOMPARE(set->monthLessonListTitle(QStringLiteral("D"), count), expected);
    }

    void wholeNumbersAreNeverGrouped()
    {
        const auto en = lookupAppLocalizations(QLocale(QLocale::English));
        // Locale-aware formatting would turn 1200 into 1,200. The negative value keeps its sign
        // and is not raised to zero.
        QCOMPARE(en->loginResendCountdown(1200), QStringLiteral("1200s to resend"));
        QCOMPARE(en->loginResendCountdown(-5), QStringLiteral("-5s to resend"));
        const auto zh = lookupAppLocalizations(QLocale(QLocale::Chinese, QLocale::China));
        QCOMPARE(zh->exportRecordsCount(1234567), QStringLiteral("共 1234567 条"));
    }

    void spacesAndLineBreaksAreKept()
    {
        for (const char *name : {"zh_CN", "zh_TW", "en", "ja", "ko"}) {
            const auto set = lookupAppLocalizations(localeResolution(QLocale(QString::fromLatin1(name))));
            const QString body = set->agreementPrivacyBody();
            // The loop has no data rows, so the locale name is passed as the failure message to
            // tell the languages apart.
            QVERIFY2(body.startsWith(QStringLiteral("\n\n")), name);
            QVERIFY2(body.endsWith(QStringLiteral("\n\n ")), name);
        }
        const auto ja = lookupAppLocalizations(QLocale(QLocale::Japanese));
        // An empty text is a valid value for a language, while the text below must keep the space
        // on both of its sides.
        QCOMPARE(ja->settingCancelFinalHintSuffix(), QString());
        QCOMPARE(ja->loginAgreementAnd(), QStringLiteral(" と "));
    }

    void calendarLabelsFollowTheGlobalSetInChinese()
    {
        // For a Chinese locale the label comes from the global set, not from the locale passed in.
        // With nothing installed that is simplified Chinese; after English is installed the same
        // locale yields English text. Japanese and English locales get no label at all.
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        QCOMPARE(SfLocalizationsAppDelegate::noSelectedDateLabel(chinese), QStringLiteral("无选中的日期"));
        updateGlobalL(lookupAppLocalizations(QLocale(QLocale::English)));
        QCOMPARE(SfLocalizationsAppDelegate::noEventsLabel(chinese), QStringLiteral("No lessons today"));
        QCOMPARE(SfLocalizationsAppDelegate::noEventsLabel(QLocale(QLocale::Japanese)), std::nullopt);
        QCOMPARE(SfLocalizationsAppDelegate::noSelectedDateLabel(QLocale(QLocale::English)), std::nullopt);
    }

    void qtTranslationsFollowTheLanguage()
    {
        // The steps build on each other, each call taking over from the language before, so their
        // order matters.
        QVERIFY(installQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::Chinese, QLocale::China)));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
        QVERIFY(installQtTranslations(*QCoreApplication::instance(),
                                      localeResolution(QLocale(QStringLiteral("zh_HK")))));
        // "Cancel" is 取消 in both Chinese forms, so it is "Save", as 儲存, that shows the traditional
        // texts have taken over.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Save"), QStringLiteral("儲存"));
        QVERIFY(installQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::Japanese)));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Save"), QStringLiteral("保存"));
        // Getting the source text back shows that the Japanese translation from the step before no
        // longer answers.
        installQtTranslations(*QCoreApplication::instance(), QLocale(QLocale::English));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Save"), QStringLiteral("Save"));
    }

    // QtTest pairs each _data function with the test of the same name. The member pointer picks
    // the expected column, and it has to match the language passed to checkSample() in the partner
    // function.
    void simplifiedChinese_data() { addSampleRows(&GivenTextSample::zh); }
    void simplifiedChinese() { checkSample("zh_CN"); }
    void traditionalChinese_data() { addSampleRows(&GivenTextSample::zhHant); }
    void traditionalChinese() { checkSample("zh_Hant"); }
    void english_data() { addSampleRows(&GivenTextSample::en); }
    void english() { checkSample("en"); }
    void japanese_data() { addSampleRows(&GivenTextSample::ja); }
    void japanese() { checkSample("ja"); }
    void korean_data() { addSampleRows(&GivenTextSample::ko); }
    void korean() { checkSample("ko"); }
};

KESTROVA_TEST_GUILESS_MAIN(TestAppLocalizations)
#include "tst_app_localizations.moc"

#include "test_registry.h"
#include "core/bean/member/member_tag_color.h"
#include "ui/theme/color_contrast.h"
#include "ui/theme/student_colors.h"

#include <QTest>

// The colours made from a student's colour or a tag's: each text on its ground, in both looks.
class TestStudentColors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void contrastFormula()
    {
        QCOMPARE(qRound(ColorContrast::ratio(Qt::black, Qt::white) * 100), 2100);
        QCOMPARE(ColorContrast::ratio(Qt::white, Qt::white), 1.0);
        QVERIFY(qAbs(ColorContrast::ratio(QColor(0x76, 0x76, 0x76), Qt::white) - 4.54) < 0.01);
    }

    void namedColoursReadInBothLooks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("dark");
        // The default, the grey of a missing colour, and the colours the editor offers
        // from the deepest to the palest.
        const QList<QRgb> students{0xFF01A1EF, 0xFF94A3B8, 0xFF0F172A, 0xFF1E3A8A, 0xFF7C3AED,
                                   0xFFE47C73, 0xFFFFEB3B, 0xFFFFFFFF};
        for (bool dark : {false, true}) {
            const char *look = dark ? "dark" : "light";
            for (QRgb student : students) {
                const QByteArray name = QColor::fromRgba(student).name().toLatin1();
                QTest::addRow("%s avatar %s", look, name.constData()) << QStringLiteral("avatar") << QColor::fromRgba(student) << dark;
                QTest::addRow("%s letter on tint %s", look, name.constData())
                    << QStringLiteral("tint") << QColor::fromRgba(student) << dark;
            }
            for (const MemberTagColor &tag : memberTagColors())
                QTest::addRow("%s tag %s", look, qPrintable(tag.key)) << QString(QStringLiteral("tag:") + tag.key) << tag.ink << dark;
        }
    }
    void namedColoursReadInBothLooks()
    {
        QFETCH(QString, kind);
        QFETCH(QColor, colour);
        QFETCH(bool, dark);
        InkOnGround shown;
        if (kind == u"avatar") {
            shown = StudentColors::avatar(colour, dark);
        } else if (kind == u"tint") {
            shown.ink = StudentColors::letterOnTint(colour, dark);
            shown.ground = StudentColors::avatar(colour, dark).ground;
        } else {
            for (const MemberTagColor &tag : memberTagColors())
                if (QString(QStringLiteral("tag:") + tag.key) == kind)
                    shown = StudentColors::tagChip(tag, dark);
        }
        if (!dark) {
            // The light look keeps the colours as designed, whatever they measure.
            if (kind == u"tint")
                QCOMPARE(shown.ink, colour);
            if (kind.startsWith(u"tag:"))
                QCOMPARE(shown.ink, colour);
            if (kind == u"avatar") {
                const QColor hsl = colour.toHsl();
                QCOMPARE(shown.ink, QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF() * 0.85f,
                                                     hsl.lightnessF() * 0.6f).toRgb());
            }
            return;
        }
        const double ratio = ColorContrast::ratio(shown.ink, shown.ground);
        QVERIFY2(ratio >= StudentColors::minimumContrast,
                 qPrintable(QStringLiteral("%1 on %2: %3:1").arg(shown.ink.name(), shown.ground.name()).arg(ratio, 0, 'f', 2)));
        // A chip or an avatar stays a dark patch on a dark card, never a white one.
        QVERIFY2(ColorContrast::luminance(shown.ground) < 0.1, qPrintable(shown.ground.name()));
    }
};

KESTROVA_TEST_GUILESS_MAIN(TestStudentColors)
#include "tst_student_colors.moc"

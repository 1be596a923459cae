/*
 * Puts a WrappedTextLabel and a plain QLabel through the same settings and compares the heights
 * they give for a width. The expected numbers come from QLabel as the test runs, so they hold with
 * whatever font is installed. Each change must go to both labels before the next comparison. After
 * a change the height is asked again at a width measured earlier, where a height kept from before
 * the change would show.
 */
#include "test_registry.h"
#include "ui/widgets/wrapped_text_label.h"

#include <QTest>

namespace {
const QString richText = QStringLiteral(
    "<span>欢迎使用，我们非常重视用户的隐私和个人信息保护，请你在使用服务前仔细阅读</span>"
    "<a href=\"service\">《用户服务协议》</a>和<a href=\"privacy\">《隐私政策》</a>"
    "<span><br><br>Agreeing only means you understand the app's features and the personal "
    "information they need. 非必要个人信息会单独征求您的同意。</span>");
} // namespace

// Its heights must be QLabel's own: it only saves layouts, never changes what shows.
class TestWrappedTextLabel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void heightsMatchQLabel()
    {
        WrappedTextLabel label(400);
        QLabel reference;
        for (QLabel *each : {static_cast<QLabel *>(&label), &reference}) {
            each->setWordWrap(true);
            each->setTextFormat(Qt::RichText);
            each->setContentsMargins(3, 2, 5, 1);
            each->setText(richText);
        }
        // 680 and 670 come back after other widths, so a repeated width is checked as well as a
        // new one. The side margins take 3 + 5 = 8, so 31 leaves at most 23 pixels for the text.
        const QList<int> widths{680, 670, 680, 120, 31, 1000, 670};
        for (int width : widths)
            QCOMPARE(label.heightForWidth(width), reference.heightForWidth(width));
        // The constructor's 400 is the hint's width, and the hint's height is QLabel's at that
        // width.
        QCOMPARE(label.sizeHint(), QSize(400, reference.heightForWidth(400)));

        // A new text, font or indent is measured afresh.
        const QString shorter = QStringLiteral("<b>短</b> text");
        label.setText(shorter);
        reference.setText(shorter);
        QCOMPARE(label.heightForWidth(680), reference.heightForWidth(680));
        label.setText(richText);
        reference.setText(richText);
        QCOMPARE(label.heightForWidth(670), reference.heightForWidth(670));
        // Text and width stay as they were, so only the font can account for a new height.
        QFont larger = label.font();
        larger.setPixelSize(28);
        label.setFont(larger);
        reference.setFont(larger);
        QCOMPARE(label.heightForWidth(670), reference.heightForWidth(670));
        label.setIndent(30);
        reference.setIndent(30);
        QCOMPARE(label.heightForWidth(670), reference.heightForWidth(670));
        label.setMargin(6);
        reference.setMargin(6);
        QCOMPARE(label.heightForWidth(670), reference.heightForWidth(670));
        // The same markup as plain text shows its tags and wraps differently.
        label.setTextFormat(Qt::PlainText);
        reference.setTextFormat(Qt::PlainText);
        QCOMPARE(label.heightForWidth(670), reference.heightForWidth(670));
    }
};

KESTROVA_TEST_MAIN(TestWrappedTextLabel)
#include "tst_wrapped_text_label.moc"

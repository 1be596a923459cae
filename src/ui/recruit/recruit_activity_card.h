#pragma once

#include "core/bean/recruit/recruit_activity.h"
#include "ui/widgets/tap_area.h"

#include <QLabel>

class QPushButton;

// Plain text wrapped to at most maxLines lines, the last one cut with an ellipsis; the whole
// text shows in a tooltip when cut.
class RecruitClampedLabel : public QLabel {
    Q_OBJECT
public:
    RecruitClampedLabel(const QString &text, int maxLines, QWidget *parent = nullptr);

    QString fullText() const { return m_full; }
    void setFullText(const QString &text);
    bool isCut() const { return m_cut; }
    // The lines of the text at that width in that font, the last one cut when it goes on.
    static QStringList clampLines(const QString &full, const QFont &font, int width, int maxLines, bool *cut = nullptr);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The lines shown at that width, the last one elided when the text goes on.
    QStringList linesFor(int width, bool *cut = nullptr) const;
    void relayout();

    QString m_full;
    int m_maxLines;
    bool m_cut = false;
};

// One activity of the list: the cover with its status, title, subtitle, date and price, the
// headline figures, the funnel details while expanded, and its actions. A click anywhere
// outside its buttons asks for the lead list.
class RecruitActivityCard : public TapArea {
    Q_OBJECT
public:
    RecruitActivityCard(const RecruitActivitySummary &summary, bool expanded, QWidget *parent = nullptr);

    const RecruitActivitySummary &summary() const { return m_summary; }
    // "结束 2026-03-05", "截止 …", or empty without a date (the card then shows no date line).
    static QString dateText(const RecruitActivity &activity);

Q_SIGNALS:
    void leadsRequested();
    void actionsRequested();
    void posterRequested();
    void detailsToggled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildStats();
    QWidget *buildFunnel();
    QWidget *buildFooter();

    RecruitActivitySummary m_summary;
    bool m_expanded;
};

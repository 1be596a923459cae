#pragma once

#include "ui/widgets/tap_area.h"

class QVariantAnimation;

// Lesson hours (0) or subscription (1): two equal halves with a title and a subtitle, under a
// raised thumb that slides to the chosen half. Choosing the selected half does nothing.
class MemberBillingSwitch : public TapArea {
    Q_OBJECT
public:
    static constexpr int slideMs = 220;
    explicit MemberBillingSwitch(QWidget *parent = nullptr);

    void setSegment(int segment);
    int segment() const { return m_segment; }
    void setSubtitles(const QString &hours, const QString &subscription);
    QString subtitle(int segment) const { return m_subtitles[segment == 1 ? 1 : 0]; }
    QRectF halfRect(int segment) const;
    QSize sizeHint() const override;

Q_SIGNALS:
    void chosen(int segment);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void choose(int segment);

    int m_segment = 0;
    QString m_subtitles[2];
    qreal m_thumb = 0; // 0 the hours half, 1 the subscription half
    QVariantAnimation *m_slide;
};

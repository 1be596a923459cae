#pragma once

#include "core/bean/recruit/recruit_activity.h"

#include <QImage>
#include <QWidget>

// An activity's cover at a fixed height, as wide as it is given, clipped to its corners: the
// uploaded picture when there is one and it loads, else the activity's template, optionally
// with the title over it.
class RecruitActivityCover : public QWidget {
    Q_OBJECT
public:
    RecruitActivityCover(const RecruitActivity &activity, int height, qreal radius, bool showTitle,
                         QWidget *parent = nullptr);

    void setActivity(const RecruitActivity &activity);
    // What shows now: the picture, or the template's identifier.
    bool showsPicture() const { return !m_picture.isNull(); }
    QString templateId() const;
    // The title drawn over a template; empty when none is.
    QString shownTitle() const;

    QSize sizeHint() const override { return QSize(320, m_height); }

Q_SIGNALS:
    // The picture arrived, or failed and the template stays.
    void pictureSettled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void loadPicture();

    RecruitActivity m_activity;
    int m_height;
    qreal m_radius;
    bool m_showTitle;
    QImage m_picture;
    int m_loadGeneration = 0;
};

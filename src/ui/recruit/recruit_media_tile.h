#pragma once

#include "core/bean/recruit/recruit_teacher_profile.h"
#include "ui/widgets/tap_area.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QWidget>

class QLabel;
class QPushButton;

// One teaching picture or video of the teacher page: the picture cropped to the square (or a
// dark placeholder for a video or a picture that did not load), the audit badge and a delete
// button. Tiles are square at the width the grid gives them.
class RecruitMediaTile : public QWidget {
    Q_OBJECT
public:
    explicit RecruitMediaTile(const RecruitTeacherMedia &media, QWidget *parent = nullptr);

    const RecruitTeacherMedia &media() const { return m_media; }
    bool hasImage() const { return !m_image.isNull(); }
    QString placeholderText() const;

Q_SIGNALS:
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<void> loadImage();
    void showPlaceholder(const QString &icon, const QString &text);

    RecruitTeacherMedia m_media;
    QImage m_image;
    QWidget *m_placeholder;
    QLabel *m_placeholderIcon;
    QLabel *m_placeholderText;
    QLabel *m_badge;
    QPushButton *m_delete;
};

// The "添加图片" / "添加视频" tile: an icon and its text in a dashed square.
class RecruitMediaAddTile : public TapArea {
    Q_OBJECT
public:
    RecruitMediaAddTile(const QString &icon, const QString &text, QWidget *parent = nullptr);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    QString m_text;
};

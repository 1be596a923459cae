#pragma once

#include "ui/lesson/lesson_detail/lesson_detail_glyph.h"

#include <QWidget>

class QLabel;
class QHBoxLayout;

// One row of the lesson card: icon, title, an optional subtitle of up to two lines, an
// optional part at the end and a chevron. The whole row is one tap target.
class LessonSectionTile : public QWidget {
    Q_OBJECT
public:
    LessonSectionTile(LessonDetailGlyph::Shape icon, const QString &title,
                      const QString &subtitle, QWidget *trailing = nullptr,
                      QWidget *parent = nullptr);

    QString subtitle() const { return m_subtitleText; }
    bool hasSubtitle() const;

Q_SIGNALS:
    void clicked();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void elideSubtitle();

    QLabel *m_subtitle = nullptr;
    QString m_subtitleText;
};

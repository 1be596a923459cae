#pragma once

#include "core/bean/note/lesson_tag.h"

#include <QWidget>

// One tag of the lesson detail: its icon, or else its first character, in the tag's colour
// on a pale tint of it.
class LessonTagBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr int badgeHeight = 24;

    explicit LessonTagBadge(const LessonTag &tag, QWidget *parent = nullptr);

    const LessonTag &tag() const { return m_tag; }
    // The first character shown when the tag has no known icon; empty for a glyph.
    QString shownText() const;
    bool showsGlyph() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    LessonTag m_tag;
};

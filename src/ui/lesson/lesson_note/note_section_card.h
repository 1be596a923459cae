#pragma once

#include <QWidget>

class NoteMediaStrip;
class NoteTextField;

// One text of the note as a card: an emoji and a title, the field with its counter, the
// "将同步给已绑定学员" line for texts the students see, and the text's media. The private
// memo has a stripe along its left edge and the "仅自己可见" badge instead.
class NoteSectionCard : public QWidget {
    Q_OBJECT
public:
    struct Content {
        QString key; // the media section key
        QString icon;
        QString title;
        QString hint;
        int limit = 0;
        bool isPrivate = false;
    };

    NoteSectionCard(const Content &content, QWidget *parent = nullptr);

    NoteTextField *field() const { return m_field; }
    NoteMediaStrip *mediaStrip() const { return m_strip; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_private;
    NoteTextField *m_field;
    NoteMediaStrip *m_strip;
};

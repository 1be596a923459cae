#pragma once

#include <QAbstractButton>
#include <optional>

class AvatarView;
class ElidedLabel;
class QLabel;

// The tutor at the top of the drawer: avatar, name and the number of students.
class DrawerTutorCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int avatarSize = 52;

    explicit DrawerTutorCard(QWidget *parent = nullptr);

    // An empty name shows the general word for a teacher; an empty address the initial.
    // Without a count the number of students is not known; a count updating is being read
    // again, and says so.
    void setTutor(const QString &userName, const QString &avatarAddress, std::optional<int> studentCount,
                  bool updating = false);
    // No account: no name, picture or figure of one.
    void setSignedOut();

    AvatarView *avatar() const { return m_avatar; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AvatarView *m_avatar;
    ElidedLabel *m_name;
    QLabel *m_subtitle;
};

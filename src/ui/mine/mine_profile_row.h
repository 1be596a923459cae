#pragma once

#include "ui/widgets/tap_area.h"

class AvatarView;

// The account row of the mine tab: avatar, name, "个人教师" and a chevron.
class MineProfileRow : public TapArea {
    Q_OBJECT
public:
    static constexpr int avatarDiameter = 64;

    explicit MineProfileRow(QWidget *parent = nullptr);

    // An empty name shows the sign-in text; the initial is the empty name's "?". Signed out, the
    // avatar is the neutral figure rather than a letter of the sign-in text.
    void setAccount(const QString &name, const QString &avatarUrl, bool signedIn);
    QString displayName() const { return m_displayName; }
    AvatarView *avatar() const { return m_avatar; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect textArea() const;
    QFont nameFont() const;
    void updateToolTip();

    AvatarView *m_avatar;
    QString m_displayName;
    QString m_subtitle;
};

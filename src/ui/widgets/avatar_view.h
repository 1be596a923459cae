#pragma once

#include <QColor>
#include <QFont>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>
#include <QWidget>

class QVariantAnimation;

// A round avatar: the image at an address (through the avatar cache), a small ring while it
// loads, and the name's first character on the accent colour without one.
class AvatarView : public QWidget {
    Q_OBJECT
public:
    // How the circle is drawn; the default is the initial on the accent colour with a shadow.
    struct Look {
        QColor fill;          // invalid: the accent colour
        QColor ink;           // of the initial; invalid: white
        QColor ring;          // drawn around the circle when ringWidth > 0
        qreal ringWidth = 0;
        bool shadow = true;
        // The initial instead of a spinner while the picture loads.
        bool initialWhileLoading = false;
        QFont::Weight initialWeight = QFont::DemiBold;
        // 0: in proportion to the diameter.
        int initialPixelSize = 0;
    };

    explicit AvatarView(int diameter, QWidget *parent = nullptr);
    void setLook(const Look &look);

    // An empty address shows the initial at once; a failed load falls back to it. An empty
    // initial shows a neutral figure.
    void setSource(const QString &address, const QString &initial);

    bool isLoading() const { return m_loading; }
    bool hasImage() const { return !m_image.isNull(); }
    QString initial() const { return m_initial; }

    // The first user-perceived character of a name, or "?" for an empty one.
    static QString initialOf(const QString &name);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void startLoad(const QString &address);
    QCoro::Task<void> fetch(QString address, quint64 generation);

    int m_diameter;
    Look m_look;
    QString m_address;
    QString m_initial;
    QImage m_image;
    bool m_loading = false;
    quint64 m_generation = 0;
    QVariantAnimation *m_spin;
    int m_angle = 0;
};

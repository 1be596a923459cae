#pragma once

#include <QStringList>
#include <QWidget>

class QPushButton;
class QVariantAnimation;

// Equal segments on a tinted track; the chosen one is a raised pill that slides to a new
// choice. Each segment is a button named namePrefix + its index.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    SegmentedControl(const QStringList &labels, const QString &namePrefix, int height,
                     QWidget *parent = nullptr);

    int currentIndex() const { return m_current; }
    void setCurrentIndex(int index, bool animated = true);
    QPushButton *segment(int index) const { return m_segments.value(index); }

Q_SIGNALS:
    void segmentClicked(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRectF pillRect(qreal position) const;
    void restyle();

    QList<QPushButton *> m_segments;
    int m_current = 0;
    qreal m_position = 0;
    QVariantAnimation *m_slide;
};

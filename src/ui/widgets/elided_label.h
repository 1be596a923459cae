#pragma once

#include <QLabel>

// Plain text cut with an ellipsis to whatever room the layout leaves it; the whole text
// shows in a tooltip.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    QString fullText() const { return m_full; }
    void setFullText(const QString &text);

    // As wide as the whole text when there is room, down to nothing when there is not.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void elide();

    QString m_full;
};

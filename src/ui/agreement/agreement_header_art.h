#pragma once

#include <QWidget>

// The agreement page's header picture, stretched over the page's width: a tint fading
// downwards and two waves at its foot, all translucent over the page's own ground.
class AgreementHeaderArt : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

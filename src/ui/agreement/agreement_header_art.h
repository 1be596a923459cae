#pragma once

#include <QLinearGradient>
#include <QWidget>

// The agreement page's header picture, stretched over the page's width at its top: a tint
// fading downwards and two waves at its foot, over the page's own gradient.
class AgreementHeaderArt : public QWidget {
public:
    explicit AgreementHeaderArt(QWidget *page);

    // The page's ground, from the surface at its top to the background at its foot.
    static QLinearGradient pageGradient(int pageHeight);

protected:
    void paintEvent(QPaintEvent *event) override;
};

#pragma once

#include "ui/widgets/tap_area.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;

// The pieces of the recruiting home: its tool cards, main card, figures and step row.
namespace RecruitHomeParts {
// A blue gradient from the top-left corner to the bottom-right one.
void paintRecruitGradient(QWidget *widget, qreal radius, const QColor &first, const QColor &second);
// A path of the recruiting icons.
QString recruitIconPath(const QString &name);
// An outlined button with a leading icon, as wide as it is given.
QPushButton *outlinedButton(const QString &text, const QString &icon, QWidget *parent = nullptr);
} // namespace RecruitHomeParts

// A white, bordered card that acts as one button: an icon on a tinted square, the title with
// an optional badge, a grey description and a chevron.
class RecruitToolCard : public TapArea {
    Q_OBJECT
public:
    RecruitToolCard(const QString &icon, const QColor &tint, const QString &title,
                    const QString &description, QWidget *parent = nullptr);
    // Shown only when not empty, in amber.
    void setBadge(const QString &badge);
    QString badge() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_title;
    QLabel *m_badge;
    QColor m_tint;
};

// A gradient card holding its own layout: the main card, the tutorial's hero.
class RecruitGradientCard : public QWidget {
    Q_OBJECT
public:
    RecruitGradientCard(qreal radius, const QColor &first, const QColor &second, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_radius;
    QColor m_first;
    QColor m_second;
};

// The four numbered steps in a row with chevrons between, each label on one line and shrunk
// to fit its share of the width.
class RecruitStepRow : public QWidget {
    Q_OBJECT
public:
    explicit RecruitStepRow(const QStringList &labels, QWidget *parent = nullptr);
    QStringList labels() const { return m_labels; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(160, sizeHint().height()); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList m_labels;
};

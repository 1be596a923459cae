#pragma once

#include "ui/widgets/tap_area.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QHBoxLayout;

// The small drawn pieces of the finish page's student cards.
namespace FinishLessonPieces {
enum class Glyph { none, check, minus, plus, info, event, chevron };

void paintGlyph(QPainter &painter, Glyph glyph, const QRectF &square, const QColor &ink);

// One glyph as a fixed-size widget that lets clicks through.
class GlyphView : public QWidget {
    Q_OBJECT
public:
    GlyphView(Glyph glyph, const QColor &ink, int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Glyph m_glyph;
    QColor m_ink;
};

// A short rounded label: an optional glyph and a text in one colour on a pale ground of it.
class Badge : public QWidget {
    Q_OBJECT
public:
    Badge(const QString &text, Glyph glyph, const QColor &ink, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    Glyph m_glyph;
    QColor m_ink;
};

// The student's initial in the student's colour on a pale ground of it.
class Initial : public QWidget {
    Q_OBJECT
public:
    Initial(const QString &name, const QColor &color, int diameter, QWidget *parent = nullptr);
    QString text() const { return m_initial; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_initial;
    QColor m_color;
};

// A row on a pale ground of one colour, with a glyph in that colour at its left; the caller
// fills its layout. Inert unless made interactive.
class Band : public TapArea {
    Q_OBJECT
public:
    Band(Glyph glyph, const QColor &tone, QWidget *parent = nullptr);
    QHBoxLayout *row() const { return m_row; }
    void setInteractive(bool interactive);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Glyph m_glyph;
    QColor m_tone;
    bool m_interactive = false;
    QHBoxLayout *m_row;
};

// One half of the billing toggle: filled in the primary colour while chosen, muted and inert
// while disabled.
class BillingSegment : public TapArea {
    Q_OBJECT
public:
    BillingSegment(const QString &text, bool chosen, bool enabled, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    bool isChosen() const { return m_chosen; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    bool m_chosen;
};

// A round button with a minus or plus.
class StepperButton : public TapArea {
    Q_OBJECT
public:
    StepperButton(Glyph glyph, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {32, 32}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Glyph m_glyph;
};

// The hours between the stepper's buttons; a tap opens the input dialog.
class HoursBox : public TapArea {
    Q_OBJECT
public:
    explicit HoursBox(const QString &text, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};
} // namespace FinishLessonPieces

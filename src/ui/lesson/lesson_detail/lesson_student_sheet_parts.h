#pragma once

#include "ui/widgets/tap_area.h"

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// The drawn pieces of the per-student sheet.
namespace LessonStudentSheetParts {

// A rounded band in a colour at a given opacity, under whatever it holds.
class TintBand : public QWidget {
    Q_OBJECT
public:
    explicit TintBand(QWidget *parent = nullptr);
    void setTint(const QColor &color, qreal opacity, qreal radius = 12);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    qreal m_radius = 12;
};

// A filled disc with a white glyph: the status of the attendance banner.
class StatusDisc : public QWidget {
    Q_OBJECT
public:
    explicit StatusDisc(QWidget *parent = nullptr);
    void setState(const QColor &color, bool signedIn);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    bool m_signedIn = true;
};

// Two segments (signed in, absent); the one matching the state is filled with the accent.
class SignSwitch : public TapArea {
    Q_OBJECT
public:
    SignSwitch(QString signedInText, QString absentText, QWidget *parent = nullptr);
    void setState(bool signedIn, const QColor &accent);
    bool signedIn() const { return m_signedIn; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void chosen(bool signedIn);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QRectF segment(int index) const;
    QString m_texts[2];
    bool m_signedIn = true;
    QColor m_accent;
};

// Subscription or lesson hours: two equal segments under a raised thumb that slides to the
// choice. The subscription side can be disabled.
class BillingToggle : public TapArea {
    Q_OBJECT
public:
    static constexpr int slideMs = 220;
    explicit BillingToggle(QWidget *parent = nullptr);
    // value 1: subscription (left), 0: lesson hours (right).
    void setState(int value, bool subscriptionEnabled, const QString &hoursSubtitle);
    int value() const { return m_value; }
    QSize sizeHint() const override;
    QRectF segmentRect(int value) const;

Q_SIGNALS:
    void chosen(int value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_value = 0;
    bool m_subscriptionEnabled = true;
    QString m_hoursSubtitle;
    qreal m_thumb = 1; // 0 left, 1 right
    QVariantAnimation *m_slide;
};

// One absence reason: emoji and label; selected in the warn colour with a check.
class ReasonChip : public TapArea {
    Q_OBJECT
public:
    ReasonChip(QString emoji, QString label, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_emoji;
    QString m_label;
    bool m_selected = false;
};

// A round stepper button: outlined minus, or a filled primary plus.
class StepperButton : public TapArea {
    Q_OBJECT
public:
    enum class Kind { minus, plus };
    explicit StepperButton(Kind kind, QWidget *parent = nullptr);
    void setOffered(bool offered);
    bool isOffered() const { return m_offered; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
    bool m_offered = true;
};

// The limit's thin bar on the subscription card.
class LimitBar : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb amber = 0xFFFCD34D;
    explicit LimitBar(QWidget *parent = nullptr);
    void setUse(qint64 used, qint64 limit);
    qreal share() const { return m_share; }
    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_share = 0;
    QColor m_fill;
};

// The primary subscription card with a faint disc over its top-right corner.
class PrimaryCard : public QWidget {
    Q_OBJECT
public:
    explicit PrimaryCard(bool withDisc, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_withDisc;
};

// The round avatar of the sheet's header: the name's initial in a deep shade of the student's
// colour on a pale disc of it.
class InitialDisc : public QWidget {
    Q_OBJECT
public:
    InitialDisc(const QString &initial, const QColor &base, int diameter, QWidget *parent = nullptr);
    QString initial() const { return m_initial; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_initial;
    QColor m_base;
};

// The profile area of the header: the whole of it is one button.
class ProfileArea : public TapArea {
    Q_OBJECT
public:
    explicit ProfileArea(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The round remove button of the header.
class RemoveButton : public TapArea {
    Q_OBJECT
public:
    explicit RemoveButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
} // namespace LessonStudentSheetParts

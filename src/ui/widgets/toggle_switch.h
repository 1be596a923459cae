#pragma once

#include "ui/theme/app_theme_colors.h"

#include <QAbstractButton>
#include <optional>

// An on/off switch: a track in the primary colour when on, a round knob; Space toggles it.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    // Colours a design gives by theme role: the knob on and off, the track off, and on the
    // track the primary colour at onTrackAlpha.
    struct Colors {
        QColor AppThemeColors::*onKnob = &AppThemeColors::primary;
        double onTrackAlpha = 0.3;
        QColor AppThemeColors::*offKnob = &AppThemeColors::textMute;
        QColor AppThemeColors::*offTrack = &AppThemeColors::border;
    };

    explicit ToggleSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override;
    void setColors(const Colors &colors);
    // Colours a design fixes for both themes, with an outline around the track.
    struct FixedColors {
        QColor onTrack, offTrack, knob, onOutline, offOutline;
    };
    void setFixedColors(const FixedColors &colors);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_hovered = false;
    std::optional<Colors> m_colors;
    std::optional<FixedColors> m_fixed;
};

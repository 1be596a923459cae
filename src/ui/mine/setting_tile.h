#pragma once

#include "ui/widgets/tap_area.h"

#include <QColor>
#include <QString>
#include <optional>

class ToggleSwitch;

// One row of a settings card: a tinted icon square, the title with an optional subtitle, then
// an optional trailing text and a chevron, or a switch. A row with a chevron acts as one
// button; a switch row hands clicks to its switch.
class SettingTile : public TapArea {
    Q_OBJECT
public:
    struct Icon {
        QString path;
        QColor ink;
        // The ink at this strength is the square's ground.
        double groundAlpha = 0.1;
    };

    SettingTile(const QString &name, const Icon &icon, const QString &title, QWidget *parent = nullptr);

    void setSubtitle(const QString &subtitle);
    void setTrailingText(const QString &text, std::optional<QColor> color = std::nullopt);
    void setTitleColor(std::optional<QColor> color);
    // Replaces the chevron with a switch the row owns.
    ToggleSwitch *addSwitch();

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    QString trailingText() const { return m_trailing; }
    ToggleSwitch *toggle() const { return m_switch; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSwitch();

    Icon m_icon;
    QString m_title;
    QString m_subtitle;
    QString m_trailing;
    std::optional<QColor> m_trailingColor;
    std::optional<QColor> m_titleColor;
    ToggleSwitch *m_switch = nullptr;
};

#pragma once

#include "ui/widgets/tap_area.h"

#include <QColor>
#include <QString>
#include <functional>

// One row of a mine-tab menu card: a tinted icon tile, the title, an optional badge and a
// chevron; the whole row runs its action.
class MineMenuRow : public TapArea {
    Q_OBJECT
public:
    // primary: the icon in the dark accent on a pale accent tile; muted: the secondary text
    // colour on the second surface.
    enum class Tone { primary, muted };

    struct Config {
        QString objectName;
        QString icon; // resource path of the line icon
        QString title;
        QString badge; // empty: none
        bool highlightBadge = false;
        Tone tone = Tone::primary;
        std::function<void()> action;
        // A badge in a fixed colour of its own, 12 px; invalid: as the highlight says.
        QColor badgeColor;
    };

    explicit MineMenuRow(Config config, QWidget *parent = nullptr);

    QString title() const { return m_config.title; }
    QString badge() const { return m_config.badge; }
    void setBadge(const QString &badge);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Config m_config;
};

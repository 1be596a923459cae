#pragma once

#include "ui/theme/app_typography.h"
#include "ui/widgets/hover_button.h"

class QLabel;

// One choice of a list of exclusive choices: a round mark, a label over an optional
// description, and at the right an optional warning mark or a widget of the caller's. Plain
// rows sit in a shared box; tinted rows too, tinted and with the label in the accent colour
// when chosen; card rows have their own border and are tinted when chosen.
class ChoiceRow : public HoverButton {
    Q_OBJECT
public:
    enum class Look { plain, tinted, card };
    struct Style {
        Look look = Look::plain;
        int mark = 18;       // diameter of the round mark
        TextRole labelRole = TextRole::bodyMedium;
        TextRole descriptionRole = TextRole::caption;
        bool warning = false;
    };

    ChoiceRow(const QString &label, const QString &description, const Style &style,
              QWidget *parent = nullptr);

    void setDescription(const QString &description);
    QString description() const;
    // A widget at the right end of the row, such as a field or a chip.
    void addTrailing(QWidget *widget);

protected:
    void checkStateSet() override;
    void nextCheckState() override;
    void paintEvent(QPaintEvent *event) override;

private:
    void recolour();

    Style m_style;
    QLabel *m_label;
    QLabel *m_description;
    class QHBoxLayout *m_row;
};

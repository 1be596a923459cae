#pragma once

#include "ui/dialog/dialog_card.h"
#include "ui/lesson_table/table_setting_glyph.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

class QLabel;
class QSlider;

// A dialog of exclusive choices, each a title over a subtitle. A choice other than the current
// one closes it with that choice; the current one does nothing.
class TableSettingChoiceDialog : public DialogCard {
    Q_OBJECT
public:
    struct Option {
        QString title;
        QString subtitle;
    };

    TableSettingChoiceDialog(TableSettingGlyph::Shape icon, const QString &title, const QString &name,
                             const QList<Option> &options, int current, QWidget *parent = nullptr);

    // The index chosen, or nothing when dismissed.
    static QCoro::Task<std::optional<int>> ask(QWidget *context, TableSettingGlyph::Shape icon,
                                               QString title, QString name, QList<Option> options,
                                               int current);

Q_SIGNALS:
    void chosen(int index);
};

// The preview of the divider lines: two upright lines at the thirds and one across the middle.
class DividerPreview : public QWidget {
public:
    explicit DividerPreview(QWidget *parent = nullptr);
    void setLineColor(const QColor &color);
    QColor lineColor() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

// The opacity of the timetable's divider lines, 0 to 1 in steps of 0.05, with a live preview.
class DividerOpacityDialog : public DialogCard {
    Q_OBJECT
public:
    explicit DividerOpacityDialog(double opacity, QWidget *parent = nullptr);

    double opacity() const { return m_opacity; }
    QSlider *slider() const { return m_slider; }
    DividerPreview *preview() const { return m_preview; }

    // The confirmed value, or nothing when cancelled or dismissed.
    static QCoro::Task<std::optional<double>> ask(QWidget *context, double opacity);

Q_SIGNALS:
    void confirmed(double opacity);
    void cancelled();

private:
    void sync();

    double m_opacity;
    QLabel *m_value;
    DividerPreview *m_preview;
    QSlider *m_slider;
};

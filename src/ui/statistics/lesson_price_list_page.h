#pragma once

#include "ui/routers/page.h"

#include <QColor>
#include <memory>
#include <optional>

class LazyRowColumn;
class LessonPriceListLogic;
class LoadStateLayout;
class QPushButton;

// "/statisticsLessonPriceList": the renewals and refunds of a period by type, with the
// workbook export in the bar. Cards are not tappable.
class LessonPriceListPage : public Page {
    Q_OBJECT
public:
    explicit LessonPriceListPage(const QVariant &arguments, QWidget *parent = nullptr);

    LessonPriceListLogic *logic() const { return m_logic.get(); }
    LoadStateLayout *body() const { return m_body; }
    QPushButton *exportButton() const { return m_export; }

    // The type word of a record's hours: renew above 0, refund at 0 or below, empty when absent.
    static QString getTypeText(std::optional<double> lessonHour);
    static QColor getTypeColor(std::optional<double> lessonHour, const QWidget *themed);

private:
    void rebuild();

    std::shared_ptr<LessonPriceListLogic> m_logic;
    LoadStateLayout *m_body = nullptr;
    LazyRowColumn *m_list = nullptr;
    QPushButton *m_export = nullptr;
};

#pragma once

#include "ui/routers/page.h"

#include <memory>

class ConsumeIncomeDetailLogic;
class LazyRowColumn;
class LoadStateLayout;
class QPushButton;

// "/StatisticsConsumeIncomeDetail": the consumed income of one period, hour-billed lessons only,
// with its totals and the workbook export in the bar.
class ConsumeIncomeDetailPage : public Page {
    Q_OBJECT
public:
    explicit ConsumeIncomeDetailPage(const QVariant &arguments, QWidget *parent = nullptr);
    ~ConsumeIncomeDetailPage() override;

    ConsumeIncomeDetailLogic *logic() const { return m_logic.get(); }
    QPushButton *exportButton() const { return m_export; }

private:
    void rebuild();
    void release();

    std::shared_ptr<ConsumeIncomeDetailLogic> m_logic;
    LoadStateLayout *m_body = nullptr;
    LazyRowColumn *m_list = nullptr;
    QPushButton *m_export = nullptr;
    QMetaObject::Connection m_onClosed;
};

#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>
#include <optional>

// The two bottom sheets of the timetable's share page.
namespace ShareSheets {
enum class Output { share, save, print, excel };
enum class ExcelRange { week, month };

// "选择分享方式": the four outputs in a row; nothing when dismissed.
QCoro::Task<std::optional<Output>> chooseOutput(QWidget *context);
// "导出范围": this week or this month; nothing when dismissed.
QCoro::Task<std::optional<ExcelRange>> chooseRange(QWidget *context);
} // namespace ShareSheets

// A bottom sheet's card: surface, 20-pixel rounded top corners, at most 560 wide.
class ShareSheetPanel : public QWidget {
    Q_OBJECT
public:
    explicit ShareSheetPanel(const QString &objectName, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

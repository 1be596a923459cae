#pragma once

#include <QList>
#include <QWidget>

class SingleCellWidget;

// The code input's six cells in a row, the first at the left edge and the last at the right
// with equal gaps. The cell at the code's length is the current one and shows the cursor; a
// complete code has none.
class InputRowWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int codeLength = 6;

    explicit InputRowWidget(QWidget *parent = nullptr);

    QString code() const { return m_code; }
    void setCode(const QString &code);
    SingleCellWidget *cell(int index) const { return m_cells.value(index); }
    QRect cellRect(int index) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_code;
    QList<SingleCellWidget *> m_cells;
};

#pragma once

#include "ui/widgets/input_row_widget.h"
#include "ui/widgets/single_cell_widget.h"

#include <QWidget>

class QLineEdit;

// Six cells for an SMS code. The typing goes into a hidden field over the row of cells
// (`InputRowWidget`), so deleting, selecting and pasting work as in any text field; the cells
// only display.
class VerifyCodeInput : public QWidget {
    Q_OBJECT
public:
    static constexpr int codeLength = InputRowWidget::codeLength;
    static constexpr int cellWidth = SingleCellWidget::cellWidth;
    static constexpr int cellHeight = SingleCellWidget::cellHeight;

    explicit VerifyCodeInput(QWidget *parent = nullptr);

    QString code() const { return m_code; }
    QLineEdit *field() const { return m_field; }
    // -1 when the code is complete.
    int currentCell() const { return m_code.size() < codeLength ? int(m_code.size()) : -1; }
    bool isCursorVisible() const;
    QRect cellRect(int index) const { return m_row->cellRect(index); }
    InputRowWidget *row() const { return m_row; }
    // Gives the keyboard to the cells, so typing and Backspace work at once.
    void focusCode();
    QSize sizeHint() const override { return QSize(6 * cellWidth + 5 * 16, cellHeight); }

Q_SIGNALS:
    void changed(const QString &code);
    // Once per completion: again only after the code went below six digits.
    void completed(const QString &code);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void handleChanged(const QString &text);

    InputRowWidget *m_row;
    QLineEdit *m_field;
    QString m_code;
    int m_completions = 0;
};

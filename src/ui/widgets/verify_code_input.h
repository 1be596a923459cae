#pragma once

#include <QTimer>
#include <QWidget>

class QLineEdit;

// Six cells for an SMS code. The typing goes into a hidden field over the row, so deleting,
// selecting and pasting work as in any text field; the cells only display.
class VerifyCodeInput : public QWidget {
    Q_OBJECT
public:
    static constexpr int codeLength = 6;
    static constexpr int cellWidth = 40;
    static constexpr int cellHeight = 45;
    static constexpr int blinkMs = 500;

    explicit VerifyCodeInput(QWidget *parent = nullptr);

    QString code() const { return m_code; }
    QLineEdit *field() const { return m_field; }
    // -1 when the code is complete.
    int currentCell() const { return m_code.size() < codeLength ? int(m_code.size()) : -1; }
    bool isCursorVisible() const { return currentCell() >= 0 && !m_cursorHidden; }
    QRect cellRect(int index) const;
    // Gives the keyboard to the cells, so typing and Backspace work at once.
    void focusCode();
    QSize sizeHint() const override { return QSize(6 * cellWidth + 5 * 16, cellHeight); }

Q_SIGNALS:
    void changed(const QString &code);
    // Once per completion: again only after the code went below six digits.
    void completed(const QString &code);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void handleChanged(const QString &text);

    QLineEdit *m_field;
    QString m_code;
    int m_completions = 0;
    bool m_cursorHidden = false;
    QTimer m_blink;
};

#pragma once

#include <QMainWindow>
#include <QTimer>

class QStackedWidget;
class StorageService;

// The one application window: remembers its size, hosts the page stack.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int resizeSaveDelayMs = 500;

    explicit MainWindow(QWidget *parent = nullptr);

    // The name in the title bar, in the language the look was prepared in.
    static QString title();

    // Starts saving the size once the store exists; sizes before that are not saved.
    void setStorage(StorageService *storage) { m_storage = storage; }
    QStackedWidget *pageStack() const { return m_stack; }
    // A plain page with a spinner after a short pause, until the first route replaces it.
    void showStarting();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void saveSize();

    QStackedWidget *m_stack;
    QTimer m_resizeTimer;
    StorageService *m_storage = nullptr;
};

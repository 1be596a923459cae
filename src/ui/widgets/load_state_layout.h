#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QStackedLayout;

enum class LoadState { State_Success = 0, State_Error = 1, State_Loading = 2, State_Empty = 3 };

// The body of a screen whose content comes from the server: content, error, spinner or
// empty view by the state its owner sets. It never changes the state itself.
class LoadStateLayout : public QWidget {
    Q_OBJECT
public:
    LoadStateLayout(QWidget *successWidget, QWidget *emptyWidget = nullptr,
                    QWidget *parent = nullptr);

    void setState(LoadState state);
    // The error view offers a retry button that emits retryRequested.
    void setRetryable(bool retryable);
    // What the error view says; the shared "load failed" text when empty.
    void setErrorText(const QString &text);
    LoadState state() const { return m_state; }
    QWidget *currentView() const;

Q_SIGNALS:
    void retryRequested();

private:
    struct PendingPicture {
        QWidget *view;
        QLabel *picture;
        QString resource;
        QSize size;
    };

    QWidget *messageView(const QString &image, QSize imageSize, const QString &text,
                         const QString &name);
    void drawPicture(QWidget *view);

    QStackedLayout *m_stack;
    QWidget *m_success;
    QWidget *m_error;
    QWidget *m_loading;
    QWidget *m_empty;
    QWidget *m_retry = nullptr;
    QLabel *m_errorText = nullptr;
    LoadState m_state = LoadState::State_Success;
    QList<PendingPicture> m_pendingPictures;
};

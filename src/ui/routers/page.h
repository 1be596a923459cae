#pragma once

#include <QVariant>
#include <QWidget>

// A screen shown by the navigator; it closes itself with a result for whoever opened it.
class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(QWidget *parent = nullptr);

    void close(const QVariant &result = {});

Q_SIGNALS:
    void closed(const QVariant &result);

private:
    bool m_closed = false;
};

#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <optional>

// A radio list of options; picking another option closes it with that option.
class SelectItemDialog : public QWidget {
    Q_OBJECT
public:
    SelectItemDialog(const QStringList &texts, int currentIndex, QWidget *parent = nullptr);
    QSize sizeHint() const override;

    // The picked row, or nothing when dismissed.
    static QCoro::Task<std::optional<int>> pick(QWidget *context, QStringList texts,
                                                int currentIndex);

Q_SIGNALS:
    void picked(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Options shown by their display text; currentIndex -1 marks none as chosen.
template <class T>
QCoro::Task<std::optional<T>> showSelectItemDialog(QWidget *context, QList<T> items,
                                                   int currentIndex)
{
    QStringList texts;
    for (const T &item : items)
        texts << item.getValueStr();
    const std::optional<int> index = co_await SelectItemDialog::pick(context, texts, currentIndex);
    if (!index)
        co_return std::nullopt;
    co_return items.at(*index);
}

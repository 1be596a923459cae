#pragma once

#include <QList>
#include <QStackedWidget>
#include <functional>

// The home page's tab pages: shows one and keeps every page it built, so each tab keeps its
// scroll position, input and controller across switches. A page is built when first asked
// for; until then an empty widget holds its place.
class HomeTabStack : public QStackedWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(int index, QWidget *parent)>;

    // Builds only the page at shownIndex now.
    HomeTabStack(int count, int shownIndex, Builder builder, QWidget *parent = nullptr);

    int shownIndex() const { return currentIndex(); }
    void setShownIndex(int index);
    // The page at index, built now if it was not yet; null outside the tabs.
    QWidget *page(int index);
    bool isBuilt(int index) const { return m_built.value(index); }

private:
    void ensureBuilt(int index);

    Builder m_builder;
    QList<bool> m_built;
};

#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

class QStackedLayout;

// Shows the child registered for the experiment's variant in force, or the fallback, and
// reports the exposure once per widget when asked to.
class AbTestWidget : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of the children and the fallback.
    AbTestWidget(QString experimentKey, QHash<QString, QWidget *> children, QWidget *fallback,
                 bool reportsExposure, QWidget *parent = nullptr);

    // Picks the child again for the variant in force now.
    void rebuild();

    QString experimentKey() const { return m_key; }
    QWidget *currentChild() const;

private:
    QString m_key;
    QHash<QString, QWidget *> m_children;
    QWidget *m_fallback;
    bool m_exposureReported;
    QStackedLayout *m_stack;
};

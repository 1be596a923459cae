#pragma once

#include "core/bean/lesson/scope.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

class ScopeChip;

// The edit page's three scope chips: this occurrence, this and the following, all. The one of
// the current scope is highlighted.
class LessonScopeChips : public QWidget {
    Q_OBJECT
public:
    // occurrence: the start of the occurrence being edited, shown under the first two.
    LessonScopeChips(const QDateTime &occurrence, QWidget *parent = nullptr);
    void setScope(Scope scope);

Q_SIGNALS:
    void scopeChosen(Scope scope);

private:
    QList<ScopeChip *> m_chips;
};

#pragma once

#include <QString>
#include <QStringList>

class AppTextAccessors;

// The three example requests of an empty chat, about real students where there are some.
// The names come newest first, as the selectable students are listed.
QStringList buildAiScheduleSuggestions(const QStringList &memberNames, const AppTextAccessors &texts);

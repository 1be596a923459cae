#pragma once

#include <QObject>
#include <functional>

// Says that the look was switched while running. A widget that keeps a colour of its own (an
// icon tinted once, a style sheet with colours in it, a colour handed to a painter) restyles
// itself here; what reads the theme at paint time needs nothing.
class ThemeChange : public QObject {
    Q_OBJECT
public:
    static ThemeChange &instance();

    // Runs restyle after each switch for as long as context lives.
    static QMetaObject::Connection follow(QObject *context, std::function<void()> restyle);

Q_SIGNALS:
    void changed(bool dark);

private:
    ThemeChange() = default;
};

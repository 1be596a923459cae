#pragma once

#include <QObject>

// For a std::unique_ptr to a network manager or reply: deletes on a later turn, as the reply's
// own finished signal may still be on the stack.
struct LaterDeleter {
    void operator()(QObject *object) const { object->deleteLater(); }
};

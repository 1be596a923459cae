/*
 * Loads the library on construction and looks up its functions, turning either failure into an
 * exception that carries QLibrary's own message.
 */
#include "core/util/runtime_library.h"

#include <stdexcept>

RuntimeLibrary::RuntimeLibrary(const QString &fileName)
    : m_library(fileName)
{
    if (!m_library.load())
        throw std::runtime_error(m_library.errorString().toStdString());
}

QFunctionPointer RuntimeLibrary::resolve(const char *name)
{
    if (QFunctionPointer function = m_library.resolve(name))
        return function;
    throw std::runtime_error(m_library.errorString().toStdString());
}

#pragma once

#include <QLibrary>
#include <QString>

// A C library opened when first needed rather than with the program: a library linked in is
// loaded and relocated at every start, though few sessions use it. Its functions are looked up
// by name with the types of its own header, through `RUNTIME_FUNCTION`, or gathered in a table
// whose members are `RUNTIME_MEMBER`s after the library itself.
class RuntimeLibrary {
public:
    // `fileName` is the library's run-time name, as "libxlsxwriter.so.4".
    explicit RuntimeLibrary(const QString &fileName);

    // Throws std::runtime_error, naming the library, when it or the function cannot be found.
    template <typename Function>
    Function *function(const char *name)
    {
        return reinterpret_cast<Function *>(resolve(name));
    }

private:
    QFunctionPointer resolve(const char *name);

    QLibrary m_library;
};

// The library's function `name`, typed as its header declares it.
#define RUNTIME_FUNCTION(library, name) (library).function<decltype(::name)>(#name)
// A member `name` of a table of functions, looked up when the table is made from its member
// `library`, declared before it.
#define RUNTIME_MEMBER(library, name) decltype(&::name) name = RUNTIME_FUNCTION(library, name)

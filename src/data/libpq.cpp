/*
 * Defines one function pointer for each libpq function in the header's list and fills them all
 * from the shared library on request. The pointers are null until load() has succeeded, so it must
 * come before any call through them.
 */
#include "data/libpq.h"

#include "data/dataerror.h"

#include <QMutex>
#include <dlfcn.h>

namespace pq {

#define VORN_LIBPQ_DEFINE(name) decltype(&::name) name = nullptr;
VORN_LIBPQ_FUNCTIONS(VORN_LIBPQ_DEFINE)
#undef VORN_LIBPQ_DEFINE

void load()
{
    static QMutex lock;
    static bool loaded = false;
    // Held for the whole load, so a second thread waits until every pointer is set. After a throw,
    // loaded is still false and the next call tries again.
    const QMutexLocker locked(&lock);
    if (loaded)
        return;
    // The library's ABI name: the one Debian's libpq5 installs.
    void* library = dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw dataError(ErrNoClientLibrary, {QString::fromLocal8Bit(dlerror())});
    const auto resolve = [library](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        if (!function)
            throw dataError(ErrNoClientLibrary, {QStringLiteral("it has no %1").arg(QLatin1String(name))});
    };
#define VORN_LIBPQ_RESOLVE(name) resolve(name, #name);
    VORN_LIBPQ_FUNCTIONS(VORN_LIBPQ_RESOLVE)
#undef VORN_LIBPQ_RESOLVE
    loaded = true; // the library stays loaded for the process's life
}

} // namespace pq

/*
 * Opens libmpv at run time and fills a table of pointers to its functions, looked up by name.
 * loadLibmpv() does the opening once, under a mutex. After a load has succeeded, later calls
 * return at once. A failed load leaves the library unset, so the next call tries again. The
 * pointers start null and are meant to be called only after loadLibmpv() has returned without
 * throwing.
 */
#include "platform/engine/mpvlibrary.h"

#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>

#include <dlfcn.h>

namespace libmpv {

namespace {

// libmpv is opened when the first engine is made rather than linked: linked,
// it and the two hundred libraries it needs would be loaded and relocated
// before main(), and every later symbol lookup would search them too.
constexpr char libmpvName[] = "libmpv.so.2";

} // namespace

// Each pointer has the type of libmpv's own declaration, so calls through it are type-checked as
// if libmpv were linked.
decltype(&::mpv_create) mpv_create = nullptr;
decltype(&::mpv_set_option_string) mpv_set_option_string = nullptr;
decltype(&::mpv_initialize) mpv_initialize = nullptr;
decltype(&::mpv_terminate_destroy) mpv_terminate_destroy = nullptr;
decltype(&::mpv_observe_property) mpv_observe_property = nullptr;
decltype(&::mpv_set_wakeup_callback) mpv_set_wakeup_callback = nullptr;
decltype(&::mpv_wait_event) mpv_wait_event = nullptr;
decltype(&::mpv_command_async) mpv_command_async = nullptr;
decltype(&::mpv_set_property_async) mpv_set_property_async = nullptr;
decltype(&::mpv_get_property_async) mpv_get_property_async = nullptr;
decltype(&::mpv_render_context_create) mpv_render_context_create = nullptr;
decltype(&::mpv_render_context_set_update_callback) mpv_render_context_set_update_callback = nullptr;
decltype(&::mpv_render_context_render) mpv_render_context_render = nullptr;
decltype(&::mpv_render_context_free) mpv_render_context_free = nullptr;

void loadLibmpv()
{
    // Static and guarded by the mutex, so callers on different threads (the background preload and
    // an engine being made) take turns here.
    static std::mutex mutex;
    static void *library = nullptr;
    const std::lock_guard lock(mutex);
    if (library)
        return;
    // RTLD_NOW resolves libmpv's own dependencies at once, so a missing one fails here rather than
    // at a later call. RTLD_LOCAL keeps libmpv's symbols out of later lookups.
    void *opened = dlopen(libmpvName, RTLD_NOW | RTLD_LOCAL);
    if (!opened)
        throw std::runtime_error(std::string("Не удалось загрузить библиотеку медиадвижка ") + libmpvName + ".");
    // Only the first missing name is kept, so the error names a single function.
    const char *missing = nullptr;
    auto resolve = [&](auto &function, const char *symbol) {
        // remove_reference_t turns the lambda's reference parameter into the function pointer type
        // that dlsym's void pointer is cast to.
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(opened, symbol));
        if (!function && !missing)
            missing = symbol;
    };
    resolve(mpv_create, "mpv_create");
    resolve(mpv_set_option_string, "mpv_set_option_string");
    resolve(mpv_initialize, "mpv_initialize");
    resolve(mpv_terminate_destroy, "mpv_terminate_destroy");
    resolve(mpv_observe_property, "mpv_observe_property");
    resolve(mpv_set_wakeup_callback, "mpv_set_wakeup_callback");
    resolve(mpv_wait_event, "mpv_wait_event");
    resolve(mpv_command_async, "mpv_command_async");
    resolve(mpv_set_property_async, "mpv_set_property_async");
    resolve(mpv_get_property_async, "mpv_get_property_async");
    resolve(mpv_render_context_create, "mpv_render_context_create");
    resolve(mpv_render_context_set_update_callback, "mpv_render_context_set_update_callback");
    resolve(mpv_render_context_render, "mpv_render_context_render");
    resolve(mpv_render_context_free, "mpv_render_context_free");
    // The library is closed and stays unset, so a later call starts over.
    if (missing) {
        dlclose(opened);
        throw std::runtime_error(std::string("В библиотеке медиадвижка ") + libmpvName + " нет функции " + missing
                                 + ".");
    }
    library = opened;
}


} // namespace libmpv

#pragma once

#include <mpv/client.h>
#include <mpv/render_gl.h>

// libmpv's functions, opened at run time. The engine's code lives in this
// namespace, so that its calls name the library's functions as the library
// does and reach them through this table.
namespace libmpv {

extern decltype(&::mpv_create) mpv_create;
extern decltype(&::mpv_set_option_string) mpv_set_option_string;
extern decltype(&::mpv_initialize) mpv_initialize;
extern decltype(&::mpv_terminate_destroy) mpv_terminate_destroy;
extern decltype(&::mpv_observe_property) mpv_observe_property;
extern decltype(&::mpv_set_wakeup_callback) mpv_set_wakeup_callback;
extern decltype(&::mpv_wait_event) mpv_wait_event;
extern decltype(&::mpv_command_async) mpv_command_async;
extern decltype(&::mpv_set_property_async) mpv_set_property_async;
extern decltype(&::mpv_get_property_async) mpv_get_property_async;
extern decltype(&::mpv_render_context_create) mpv_render_context_create;
extern decltype(&::mpv_render_context_set_update_callback) mpv_render_context_set_update_callback;
extern decltype(&::mpv_render_context_render) mpv_render_context_render;
extern decltype(&::mpv_render_context_free) mpv_render_context_free;

// Opens libmpv and resolves its functions, the first time it succeeds. Safe
// to call from any thread. Throws std::runtime_error when libmpv or one of
// its functions is missing.
void loadLibmpv();

} // namespace libmpv

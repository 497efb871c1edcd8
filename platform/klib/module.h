// Loadable modules and their parameters.
//
// A module's sources are built with KBUILD_MODNAME set to the module's name. module_init
// and module_exit define the module's entry points `<name>_init_module` and
// `<name>_cleanup_module` (C linkage, so the loadable twin is found with dlsym); a
// loader names a built-in module with KLIB_MODULE(name) after KLIB_DECLARE_MODULE(name).
#pragma once

#include "platform/klib/kernel.h"

struct module {
    const char* name;
};

namespace klib {
struct ParamRegistrar {
    ParamRegistrar(const char* module, const char* name, int* value);
    ParamRegistrar(const char* module, const char* name, unsigned int* value);
    ParamRegistrar(const char* module, const char* name, long* value);
    ParamRegistrar(const char* module, const char* name, unsigned long* value);
    ParamRegistrar(const char* module, const char* name, bool* value);
    ParamRegistrar(const char* module, const char* name, char** value);
};
}  // namespace klib


#ifdef KBUILD_MODNAME
#define THIS_MODULE (&KLIB_PASTE(__this_module_, KBUILD_MODNAME))
extern struct module KLIB_PASTE(__this_module_, KBUILD_MODNAME);

#define module_init(fn)                                                                        \
    struct module KLIB_PASTE(__this_module_, KBUILD_MODNAME) = {KLIB_STR(KBUILD_MODNAME)};     \
    extern "C" __attribute__((visibility("default"))) int KLIB_PASTE(KBUILD_MODNAME, _init_module)(void) { \
        return fn();                                                                           \
    }                                                                                          \
    static_assert(true, "module_init")
#define module_exit(fn)                                                                        \
    extern "C" __attribute__((visibility("default"))) void KLIB_PASTE(KBUILD_MODNAME, _cleanup_module)(void) { \
        fn();                                                                                  \
    }                                                                                          \
    static_assert(true, "module_exit")

// The type word is implied by the variable's own type.
#define module_param(name, type, perm) \
    static klib::ParamRegistrar KLIB_PASTE(klib_param_, name)(KLIB_STR(KBUILD_MODNAME), #name, &(name))
#endif

// A module's drivers, brought up in row order by its init; a failing row unwinds the rows
// before it in reverse order (its own exit is not called) and its error is returned.
struct module_driver {
    int (*init)(void);
    void (*exit)(void);
};
int module_drivers_init(const struct module_driver* rows, int count);
// All exits, last row first.
void module_drivers_exit(const struct module_driver* rows, int count);

#define MODULE_LICENSE(text) static_assert(sizeof(text) > 0, "license")
#define MODULE_AUTHOR(text) static_assert(sizeof(text) > 0, "author")
#define MODULE_DESCRIPTION(text) static_assert(sizeof(text) > 0, "description")
#define MODULE_ALIAS(text) static_assert(sizeof(text) > 0, "alias")
#define MODULE_PARM_DESC(name, text) static_assert(sizeof(text) > 0, "parameter")

#define KLIB_DECLARE_MODULE(name)                        \
    extern "C" int KLIB_PASTE(name, _init_module)(void); \
    extern "C" void KLIB_PASTE(name, _cleanup_module)(void)
#define KLIB_MODULE(name) \
    (klib::ModuleRef{#name, &KLIB_PASTE(name, _init_module), &KLIB_PASTE(name, _cleanup_module)})

namespace klib {
struct ModuleRef {
    const char* name;
    int (*init)(void);
    void (*exit)(void);
};
}  // namespace klib

#include "support/qt/PrivateDesktop.h"

#include <gio/gio.h>

std::string PrivateDesktop::defaultFor(const std::string &type)
{
    GAppInfo *program = g_app_info_get_default_for_type(type.c_str(), FALSE);
    if (!program)
        return std::string();
    const char *id = g_app_info_get_id(program);
    std::string named = id ? id : "";
    g_object_unref(program);
    return named;
}

#include "ui/app/ToolkitEnvironment.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace {

bool Unset(const char* name) {
    const char* value = std::getenv(name);
    return !value || !*value;
}

// The bus GLib looks for before it tries to start one: $XDG_RUNTIME_DIR/bus, a socket.
bool SessionBusSocketExists() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat status {};
    return stat((std::string(runtime) + "/bus").c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

}  // namespace

void PrepareToolkitEnvironment() {
    if (Unset("GDK_GL")) setenv("GDK_GL", "disable", 1);
    if (Unset("DBUS_SESSION_BUS_ADDRESS") && !SessionBusSocketExists()) {
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    }
}

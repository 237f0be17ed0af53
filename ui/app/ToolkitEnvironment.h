#pragma once
// The environment the toolkit starts in, set before it initialises and only where the user's
// own environment says nothing:
// - GDK_GL=disable: the toolkit would probe OpenGL when it opens the display, loading a GL
//   driver (a software one where there is no graphics card: tens of megabytes and tens of
//   milliseconds). The windows draw with Cairo and the web views fall back to drawing without
//   the toolkit's GL. A user who sets GDK_GL keeps it.
// - Without a session bus (no DBUS_SESSION_BUS_ADDRESS, no bus socket in XDG_RUNTIME_DIR),
//   DBUS_SESSION_BUS_ADDRESS=disabled: instead of GLib trying to start dbus-launch, along the
//   whole PATH, each time the toolkit or WebKit asks for the session bus. Nothing the program
//   does needs that bus.

void PrepareToolkitEnvironment();

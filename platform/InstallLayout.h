#pragma once
// Where an installed game keeps its parts, relative to the install prefix. The build passes in the
// layout it installs (cmake/Install.cmake); a file compiled on its own gets the usual one.

#ifndef FROSTWHEEL_INSTALL_BINDIR
#define FROSTWHEEL_INSTALL_BINDIR "bin"
#endif
#ifndef FROSTWHEEL_INSTALL_LIBEXECDIR
#define FROSTWHEEL_INSTALL_LIBEXECDIR "libexec/frostwheel"
#endif
#ifndef FROSTWHEEL_INSTALL_ASSETSDIR
#define FROSTWHEEL_INSTALL_ASSETSDIR "share/frostwheel/assets"
#endif

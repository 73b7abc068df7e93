#!/bin/sh
# Makes the three packages into build/packages: the Debian package and the
# .tar.gz of the static Linux program, and the .zip of mxp.exe (cross-built
# with mingw-w64). Each comes from its own release build and CPack.
set -eu
cd "$(dirname "$0")/.."
cmake --workflow --preset package-linux
cmake --workflow --preset package-windows
echo
echo "Packages in build/packages:"
ls -1 build/packages/*.deb build/packages/*.tar.gz build/packages/*.zip

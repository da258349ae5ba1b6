# The Debian package: cpack --config <build>/CPackConfig.cmake (scripts/package) makes
# vorlan_<version>_amd64.deb from what cmake --install puts into /usr.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorlan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VORLAN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
# The summary, and the long description below it (CPack indents it; an empty line parts paragraphs).
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "CAD/CAM for small CNC machines, from pictures and drawings")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Vorlan prepares work for small CNC routers, engravers and lasers. It traces
photos and scans (BMP, JPEG) into outlines or centre lines, opens DXF and SVG
drawings, turns text into vectors with outline or single-line fonts, and edits
the drawing (trim, extend, fillet, offset, join, undo).

Connected entities become chains that are machined as contours, pockets and
drilled holes. G-code is written through editable post-processor definitions
(GRBL, GRBL laser, LinuxCNC, ISO, Heidenhain-style, Xilog, ShopBot) and can be
edited and played in a 2D and 3D simulation before it goes to the machine.

The package holds the desktop program vorlan, the command-line tool
vorlan-cli for the same steps without a window, and the tracer qztr.")

# The libraries the programs link come from dpkg-shlibdeps. What they load at run time it cannot see
# is named here, each with its reason:
#  libqt6svg6     Qt's SVG icon engine and SVG image plugins: every toolbar and menu icon is an SVG
#                 file, and the linker drops the QtSvg library the program does not call directly.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(vorlan_runtime_depends)
if(VORLAN_WITH_QT)
  list(APPEND vorlan_runtime_depends "libqt6svg6")
endif()
list(JOIN vorlan_runtime_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
#  fonts-dejavu-core  an outline font for text and for vorlan-cli text --font; any other font serves.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")

# Package files belong to root, and the folders dpkg creates are 0755 whatever the umask of the build.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

include(CPack)

# Installation and the Debian package (cpack -G DEB in the build folder).
# Only the program and its desktop files are installed, all in the component
# "program"; the package takes nothing else, so test and benchmark targets
# add nothing to it. Installed in /usr/bin, the program keeps its database
# and logs in the user's data folder (common/ProgramFolder.h).
include(GNUInstallDirs)

install(TARGETS moxautoresponder RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
add_subdirectory(${PROJECT_SOURCE_DIR}/packaging ${PROJECT_BINARY_DIR}/packaging)

set(CPACK_PACKAGE_NAME moxautoresponder)
set(CPACK_PACKAGE_VENDOR "Mox Auto Responder")
set(CPACK_PACKAGE_CONTACT "Mox Auto Responder maintainers <maintainers@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "E-mail auto-responder for small businesses")
set(CPACK_PACKAGE_DESCRIPTION
  "Reads the mailboxes of auto-responders, keeps their subscriber lists, answers\
 subscriptions and sends timed follow-up messages and one-off mailings.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${CPACK_PACKAGE_NAME})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Only the program's component, as one package.
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};program;/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The embedded database engine (libEngine12 and its character sets) is
# loaded at run time, so the library scan cannot find it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server-core")

include(CPack)

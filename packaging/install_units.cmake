# Runs inside cmake --install (see CMakeLists.txt): writes the systemd units with the paths under
# this install's prefix, and the settings file unless one is there already, since it holds the
# site's own settings.
set(prefix "${CMAKE_INSTALL_PREFIX}")
# The FHS keeps the settings of /usr in /etc; any other prefix keeps its own etc.
if(prefix STREQUAL "/usr")
  set(sysconfdir /etc)
else()
  set(sysconfdir "${prefix}/etc")
endif()
set(BINDIR "${prefix}/${ENCOMENDA_BINDIR}")
# Written apart for each destination, so that installs to several prefixes may run at once.
string(MD5 destination "$ENV{DESTDIR}${prefix}")
set(staging "${ENCOMENDA_STAGING}/${destination}")

# One instance with encomenda-server.env; instances NAME of encomenda-server@NAME with NAME.env.
set(ENV_FILE "${sysconfdir}/encomenda/encomenda-server.env")
set(DESCRIPTION_SUFFIX "")
configure_file("${ENCOMENDA_PACKAGING}/encomenda-server.service.in" "${staging}/encomenda-server.service" @ONLY)
set(ENV_FILE "${sysconfdir}/encomenda/%i.env")
set(DESCRIPTION_SUFFIX " (%i)")
configure_file("${ENCOMENDA_PACKAGING}/encomenda-server.service.in" "${staging}/encomenda-server@.service" @ONLY)
file(INSTALL "${staging}/encomenda-server.service" "${staging}/encomenda-server@.service"
     DESTINATION "${prefix}/lib/systemd/system")

if(EXISTS "$ENV{DESTDIR}${sysconfdir}/encomenda/encomenda-server.env")
  message(STATUS "Kept: $ENV{DESTDIR}${sysconfdir}/encomenda/encomenda-server.env")
else()
  file(INSTALL "${ENCOMENDA_PACKAGING}/encomenda-server.env" DESTINATION "${sysconfdir}/encomenda")
endif()

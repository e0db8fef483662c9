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

# One instance with encomenda-server.env; instances NAME of encomenda-server@NAME with NAME.env.
set(ENV_FILE "${sysconfdir}/encomenda/encomenda-server.env")
set(DESCRIPTION_SUFFIX "")
configure_file("${ENCOMENDA_PACKAGING}/encomenda-server.service.in" "${ENCOMENDA_STAGING}/encomenda-server.service" @ONLY)
set(ENV_FILE "${sysconfdir}/encomenda/%i.env")
set(DESCRIPTION_SUFFIX " (%i)")
configure_file("${ENCOMENDA_PACKAGING}/encomenda-server.service.in" "${ENCOMENDA_STAGING}/encomenda-server@.service" @ONLY)
file(INSTALL "${ENCOMENDA_STAGING}/encomenda-server.service" "${ENCOMENDA_STAGING}/encomenda-server@.service"
     DESTINATION "${prefix}/lib/systemd/system")

if(EXISTS "$ENV{DESTDIR}${sysconfdir}/encomenda/encomenda-server.env")
  message(STATUS "Kept: $ENV{DESTDIR}${sysconfdir}/encomenda/encomenda-server.env")
else()
  file(INSTALL "${ENCOMENDA_PACKAGING}/encomenda-server.env" DESTINATION "${sysconfdir}/encomenda")
endif()
